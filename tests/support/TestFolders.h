#pragma once
// Folders and child processes of a test that must not outlive it, however the test ends.
//
// A folder made here is removed by its owner (a TempFolder object, or the test that is
// running for testFolder) on every ordinary path: the test passed, an assertion failed, an
// exception ended it. While it exists it is also listed for the process's last moments: a
// fatal signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, and SIGSEGV and the other faults
// when no sanitizer handles them) or a sanitizer's report removes the listed folders and kills
// the listed child processes before the process ends. A process killed outright (SIGKILL, a
// time-out of the test runner) cannot clean up: its folders carry its pid in their names,
// and the next test process that makes a folder removes those of processes that are gone.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder `<temp>/<prefix>-<pid>-XXXXXX`, removed with its contents when the object
// ends. The prefix starts with "brobs-" and ends with "test" (so that a sweep recognises it).
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "brobs-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return vPath; }
    std::string str() const { return vPath.string(); }

private:
    std::filesystem::path vPath;
};

// A fresh folder like TempFolder's that belongs to the test running now: it is removed when
// that test ends, after its fixture (so a backend that still uses it has stopped). Made
// outside a test, it lives until the process ends.
std::filesystem::path testFolder(const std::string& prefix = "brobs-test");

// A child process of this process, killed (SIGKILL) if this process ends on a fatal signal
// or a sanitizer's report while it is listed. Its owner ends it on the ordinary paths.
void watchChild(pid_t pid);
void forgetChild(pid_t pid);

// Removes the folders of test processes that are gone (see above); done once a process by
// the first folder it makes.
void sweepLeftFolders();

}  // namespace testsupport
