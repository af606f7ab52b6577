/*
 * Maps a name to a file and gives out an object whose data callers change directly; only flush
 * writes those changes. load runs once, before getLocal returns the object, and sets data and
 * status_ from the file. After that status_ decides what is allowed: Unusable makes flush fail and
 * clear leave the disk alone, while the other states permit both.
 */
#include "runtime/store/SharedObject.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "runtime/host/Host.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/platform/Trace.h"
#include "runtime/store/AtomicFile.h"

namespace rt {

namespace fs = std::filesystem;

namespace {
// The open store objects of one host, by file.
struct OpenObjects {
    // Weak, so the map does not keep an object alive; an expired entry stays until its path is
    // asked for again.
    std::map<std::string, std::weak_ptr<SharedObject>> byPath;
};
}  // namespace

bool SharedObject::validName(const std::string& name) {
    // With no slash allowed and no leading dot, a name such as ".." or "a/b" cannot lead out of
    // the store folder. At 200 bytes the temporary name of a flush has 1 + 200 + 5 + 11 = 217,
    // within the usual limit of 255.
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string SharedObject::fileFor(const std::string& name) {
    if (!validName(name)) return {};
    return dataDirectory() + "/store/" + name + ".json";
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
    std::string path = fileFor(name);
    if (path.empty()) {
        trace("SharedObject: invalid store name \"" + name + "\"; its data will not be kept");
        // This object is not entered in the host's map, so each call with an invalid name gives a
        // separate one.
        auto so = std::make_shared<SharedObject>(name, "");
        so->status_ = Status::Unusable;
        return so;
    }
    Host* host = Host::current();
    if (!host) {
        // Without a host nothing shares the object: it is read now and used alone.
        auto so = std::make_shared<SharedObject>(name, path);
        so->load();
        return so;
    }
    auto& c = host->state<OpenObjects>().byPath;
    // c[path] adds an empty entry when there is none. Its lock() gives null just as an expired one
    // does, so both cases go on to load the file.
    if (auto existing = c[path].lock()) return existing;
    auto so = std::make_shared<SharedObject>(name, path);
    so->load();
    c[path] = so;
    return so;
}

SharedObject::SharedObject(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

void SharedObject::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        status_ = Status::New;
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        status_ = Status::Unusable;
        lastError_ = "cannot read " + path_;
        trace("SharedObject: " + lastError_);
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        data = std::move(j);
        status_ = Status::Loaded;
        return;
    }
    // Keep the damaged file beside the store under a name of its own.
    if (std::string aside = AtomicFile::moveAside(path_); !aside.empty()) {
        // The move has freed path_, so an object in this state can be flushed and then writes a
        // new file.
        damagedPath_ = aside;
        status_ = Status::Damaged;
        trace("SharedObject: the store \"" + name_ + "\" was damaged; kept as " + aside + " and started empty");
        return;
    }
    // It could not be moved: use memory only, so that no flush overwrites it.
    status_ = Status::Unusable;
    lastError_ = "the damaged store " + path_ + " could not be moved aside";
    trace("SharedObject: " + lastError_ + "; its data will not be kept");
}

SharedObject::FlushStatus SharedObject::flush() {
    if (status_ == Status::Unusable) {
        lastError_ = "the store \"" + name_ + "\" cannot be written";
        return FlushStatus::Failed;
    }
    // data is public and may have been assigned an array or null. Such a value is replaced by an
    // empty object, because the next load would treat the file as damaged.
    if (!data.is_object()) data = nlohmann::json::object();
    std::string text = data.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    std::string err;
    if (!AtomicFile::write(path_, text, 0600, &err)) {
        // data and status_ stay as they were, so a later flush can still succeed.
        lastError_ = err;
        trace("SharedObject: flush of \"" + name_ + "\" failed: " + err);
        return FlushStatus::Failed;
    }
    lastError_.clear();
    return FlushStatus::Flushed;
}

void SharedObject::clear() {
    data = nlohmann::json::object();
    // An Unusable object may stand for a damaged file that could not be moved, and that file must
    // survive.
    if (status_ == Status::Unusable || path_.empty()) return;
    std::error_code ec;
    fs::remove(path_, ec);
}

}  // namespace rt
