#pragma once
// Holds a folder for this process: an exclusive lock (flock) on the file "lock" inside it,
// kept while the object lives. The system drops the lock with the process however it ends,
// so a folder whose game crashed is free again at once.
#include <memory>
#include <string>

namespace rt {

class FolderLock {
public:
    enum class Outcome { Held, InUse, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::unique_ptr<FolderLock> lock;  // set when held
        std::string error;                 // why it failed
    };

    // Makes the folder (and its parents, 0700) when missing, then takes its lock without
    // waiting: InUse when another process holds it.
    static Result hold(const std::string& dir);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    const std::string& dir() const { return dir_; }

private:
    FolderLock(std::string dir, int fd) : dir_(std::move(dir)), fd_(fd) {}
    std::string dir_;
    int fd_;
};

}  // namespace rt
