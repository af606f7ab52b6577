/*
 * Builds the new content in a hidden temporary, then sets its mode, flushes, closes and renames
 * it, in that order, so the target's name points at either the old content or the whole new one.
 * Once the temporary exists, a failure up to and including the rename unlinks it and reports the
 * errno of the step that failed. Tests can make a step fail through a hook held in a
 * function-local static.
 */
#include "runtime/store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace rt {

namespace {
AtomicFile::FaultHook& hook() {
    static AtomicFile::FaultHook h;
    return h;
}
bool fault(std::string_view step, const std::string& path) {
    // An empty hook is tested first, because calling an empty std::function throws. errno is set
    // because the caller builds its message from it.
    if (hook() && hook()(step, path)) {
        errno = EIO;
        return true;
    }
    return false;
}
}  // namespace

std::string AtomicFile::moveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".damaged-" + std::to_string(n);
        // With damaged-1 taken, the file becomes damaged-2. Only the first free number is tried:
        // if that rename fails, the result is empty.
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

void AtomicFile::setFaultHookForTests(FaultHook h) { hook() = std::move(h); }

bool AtomicFile::write(const std::string& path, std::string_view content, mode_t mode, std::string* error) {
    namespace fs = std::filesystem;
    auto failed = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    fs::path target(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // ec keeps create_directories from throwing; a folder that could not be made shows up as the
    // mkstemp failure below.
    std::error_code ec;
    // A folder made here is private; an existing one keeps its mode.
    if (fs::create_directories(dir, ec)) ::chmod(dir.c_str(), 0700);

    // The temporary shares the target's folder because rename cannot cross file systems. mkstemp
    // writes the real name over the X's in tmp.
    std::string tmp = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = fault("open", path) ? -1 : ::mkstemp(tmp.data());
    if (fd < 0) return failed("cannot create a temporary file in " + dir.string());
    auto abandon = [&](const std::string& what) {
        // close and unlink may change errno, which failed() still has to read.
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return failed(what);
    };
    if (::fchmod(fd, mode) != 0) return abandon("cannot set the mode of " + tmp);
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = fault("write", path) ? -1 : ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            // An interrupted write is tried again with the same range; a short one advances done
            // and the loop writes the rest.
            if (errno == EINTR) continue;
            return abandon("cannot write " + tmp);
        }
        done += static_cast<size_t>(n);
    }
    if (fault("sync", path) || ::fsync(fd) != 0) return abandon("cannot flush " + tmp);
    // From here on abandon() must not be used, as it would close fd a second time.
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failed("cannot close " + tmp);
    }
    if (fault("rename", path) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failed("cannot replace " + path);
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace rt
