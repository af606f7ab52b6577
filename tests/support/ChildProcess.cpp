/*
 * Forks and executes one program, then follows it by its pid until waitpid has collected its end.
 * The non-blocking check in running() is what wait() polls and what stop() asks before it signals,
 * so a pid that this object has already collected is not signalled again. Both places that collect
 * the child go through reaped(), which keeps the pid, the ended flag and the status in step.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/TestFolders.h"

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& output,
                           const std::vector<std::string>& environment, int openFiles) {
    if (args.empty()) return;
    // Everything the child needs is made before the fork: between fork and exec it may only
    // make system calls (another thread may hold the allocator's lock).
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char** env = environment.empty() ? environ : envp.data();
    std::string out = output.string();
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the signal was set.
        if (::getppid() != parent) ::_exit(127);
        // O_CLOEXEC closes this descriptor at exec, while the copies at 1 and 2 stay open because
        // dup2 does not carry the flag over.
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (openFiles > 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(openFiles);
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
        }
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    if (pid < 0) return;
    // A failed fork leaves the pid at 0, so ok() is false. A failed exec looks different: ok() is
    // true and the child ends with exit code 127.
    vPid = pid;
    watchChild(pid);
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::reaped(int status) {
    // Must come before the pid is cleared, since it needs the old value.
    forgetChild(vPid);
    vPid = 0;
    vEnded = true;
    vStatus = status;
}

bool ChildProcess::running() {
    if (vPid <= 0) return false;
    int status = 0;
    if (::waitpid(vPid, &status, WNOHANG) == vPid) {
        reaped(status);
        return false;
    }
    return true;
}

bool ChildProcess::wait(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Checked after running(), so even a timeout of zero looks at the child once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (!running()) return;
    ::kill(vPid, SIGTERM);
    if (wait(grace)) return;
    ::kill(vPid, SIGKILL);
    int status = 0;
    ::waitpid(vPid, &status, 0);
    reaped(status);
}

}  // namespace testsupport
