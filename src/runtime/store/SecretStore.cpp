/*
 * Reads a JSON object into memory once, at construction, answers get from memory and rewrites the
 * whole file on every set and remove. A file that holds anything else is moved aside and the store
 * begins empty; if the move fails, broken_ makes each later save return false, so changes then
 * live in memory only.
 */
#include "runtime/store/SecretStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "runtime/platform/DataDirectory.h"
#include "runtime/platform/Trace.h"
#include "runtime/store/AtomicFile.h"

namespace rt {

std::string SecretStore::defaultPath() { return dataDirectory() + "/secrets.json"; }

SecretStore::SecretStore() : SecretStore(defaultPath()) {}

SecretStore::SecretStore(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    // The false turns off parse exceptions: bad input gives a discarded value. An array or a bare
    // number parses, but fails the object test and counts as damaged too.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        data_ = std::move(j);
        // Tighten a file that someone made readable to others.
        ::chmod(path_.c_str(), 0600);
        return;
    }
    std::string aside = AtomicFile::moveAside(path_);
    if (aside.empty()) {
        // Not moved: keep it, and never overwrite it from here.
        broken_ = true;
        trace("SecretStore: the secrets file " + path_ + " is damaged and could not be moved aside");
        return;
    }
    trace("SecretStore: the secrets file was damaged; kept as " + aside);
}

std::optional<std::string> SecretStore::get(const std::string& key) const {
    auto it = data_.find(key);
    // A value of another JSON type reads as absent, where get<std::string>() would throw.
    if (it == data_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool SecretStore::set(const std::string& key, const std::string& value) {
    data_[key] = value;
    return save();
}

bool SecretStore::remove(const std::string& key) {
    data_.erase(key);
    return save();
}

bool SecretStore::save() {
    if (broken_) return false;
    std::string err;
    // The replace handler writes U+FFFD for invalid UTF-8; the default one would throw out of set
    // or remove.
    std::string text = data_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (AtomicFile::write(path_, text, 0600, &err)) return true;
    trace("SecretStore: cannot write the secrets file: " + err);
    return false;
}

}  // namespace rt
