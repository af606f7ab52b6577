/*
 * Takes a non-blocking lock on a file in the folder and ties it to an open descriptor owned by the
 * returned object.
 */
#include "runtime/files/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace rt {

// The lock belongs to the open descriptor, so a second hold() on the same folder within this
// process also reports InUse.
FolderLock::Result FolderLock::hold(const std::string& dir) {
    namespace fs = std::filesystem;
    Result r;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        r.error = "cannot make the folder " + dir + ": " + ec.message();
        return r;
    }
    // Only the user's (the folder holds the player's secrets); an existing folder keeps its mode.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string file = dir + "/lock";
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the
    // lock on.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        r.error = "cannot open " + file + ": " + std::strerror(errno);
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            r.outcome = Outcome::InUse;
            return r;
        }
        r.error = "cannot lock " + file + ": " + std::strerror(e);
        return r;
    }
    r.outcome = Outcome::Held;
    r.lock.reset(new FolderLock(dir, fd));
    return r;
}

// Closing releases the lock; the file itself stays.
FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace rt
