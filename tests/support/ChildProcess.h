#pragma once
// A program that a test starts and that must end with it: killed by the kernel if the test
// process ends first (its parent-death signal, set before the program starts; it fires when
// the thread that started it ends, which is the main thread for GoogleTest's tests), listed
// for the test process's fatal signals and sanitizer reports, and stopped by pid when the
// object ends.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Starts `args[0]` with `args`, its standard output and error going to `output`, with the
    // given environment ("NAME=value" texts; this process's own when empty) and, when
    // `openFiles` is above 0, that limit of open files. `ok()` tells whether it started.
    ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& output,
                 const std::vector<std::string>& environment = {}, int openFiles = 0);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool ok() const { return vPid > 0 || vEnded; }
    pid_t pid() const { return vPid; }
    // Whether it still runs (reaps it once it has ended).
    bool running();
    // Waits until it ends or the time is up; true when it has ended.
    bool wait(std::chrono::milliseconds timeout);
    // Its wait status once it has ended (-1 before).
    int status() const { return vStatus; }
    // SIGTERM, then SIGKILL when it has not ended after `grace`; returns once it has ended.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(2));

private:
    void reaped(int status);

    pid_t vPid = 0;
    bool vEnded = false;
    int vStatus = -1;
};

}  // namespace testsupport
