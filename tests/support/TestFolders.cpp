#include "support/TestFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <vector>

// Present in sanitizer builds only: called when a sanitizer ends the process after a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace testsupport {
namespace fs = std::filesystem;

namespace {

// The lists that the last moments read. A signal handler may only read plain memory, so the
// folders are fixed-size texts and each entry carries the pid of the process that made it:
// a forked child that inherits the lists never acts on its parent's entries.
struct FolderEntry {
    std::atomic<pid_t> owner{0};
    char path[512];
};
struct ChildEntry {
    std::atomic<pid_t> owner{0};
    std::atomic<pid_t> child{0};
};
FolderEntry gFolders[256];
ChildEntry gChildren[64];
std::mutex gMutex;

// Folders of the running test, removed when it ends.
std::vector<fs::path> gTestFolders;

int listFolder(const fs::path& path) {
    std::string text = path.string();
    if (text.size() >= sizeof gFolders[0].path) return -1;
    std::lock_guard<std::mutex> lock(gMutex);
    for (int i = 0; i < static_cast<int>(std::size(gFolders)); ++i) {
        if (gFolders[i].owner.load() != 0) continue;
        std::memcpy(gFolders[i].path, text.c_str(), text.size() + 1);
        gFolders[i].owner.store(::getpid());
        return i;
    }
    return -1;
}

void unlistFolder(const fs::path& path) {
    std::lock_guard<std::mutex> lock(gMutex);
    pid_t self = ::getpid();
    for (FolderEntry& e : gFolders) {
        if (e.owner.load() == self && path == e.path) e.owner.store(0);
    }
}

void removeFolder(const fs::path& path) {
    unlistFolder(path);
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Removes `name` in the folder `parent` with its contents, by system calls alone (they are
// safe in a signal handler, where the C++ library is not).
void removeTree(int parent, const char* name, int depth) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return;
    if (depth > 8) return;
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    // Entries removed while the folder is read may hide others: read it again until empty.
    for (int pass = 0; pass < 4; ++pass) {
        alignas(8) char buf[2048];
        for (;;) {
            long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buf + at);
                at += entry->d_reclen;
                const char* child = entry->d_name;
                if (std::strcmp(child, ".") == 0 || std::strcmp(child, "..") == 0) continue;
                removeTree(fd, child, depth + 1);
            }
        }
        if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) break;
        ::lseek(fd, 0, SEEK_SET);
    }
    ::close(fd);
}

// The process ends: its children are killed and its folders removed. Safe in a signal handler.
void cleanUpNow() {
    pid_t self = ::getpid();
    for (ChildEntry& e : gChildren) {
        if (e.owner.load() != self) continue;
        pid_t child = e.child.exchange(0);
        e.owner.store(0);
        if (child > 0) ::kill(child, SIGKILL);
    }
    for (FolderEntry& e : gFolders) {
        if (e.owner.load() != self) continue;
        removeTree(AT_FDCWD, e.path, 0);
        e.owner.store(0);
    }
}

void onFatalSignal(int sig) {
    cleanUpNow();
    // The handler was reset on entry: the signal now ends the process as it would have.
    ::raise(sig);
}

// What is still listed when the process exits normally (folders made outside a test, or
// held by objects that outlive main) goes too.
struct AtExit {
    ~AtExit() { cleanUpNow(); }
} gAtExit;

void prepareLastMoments() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only where nobody handles the signal yet: a sanitizer's own handler (of the faults)
        // reports first and then calls the death callback.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction now {};
            now.sa_handler = onFatalSignal;
            sigemptyset(&now.sa_mask);
            now.sa_flags = SA_RESETHAND;
            ::sigaction(sig, &now, nullptr);
        }
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(cleanUpNow);
    });
}

fs::path makeFolder(const std::string& prefix) {
    if (prefix.rfind("brobs-", 0) != 0 || prefix.size() < 4 || prefix.compare(prefix.size() - 4, 4, "test") != 0) {
        throw std::invalid_argument("test folder prefix must be brobs-...test: " + prefix);
    }
    prepareLastMoments();
    sweepLeftFolders();
    std::string pattern =
        (fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    listFolder(pattern);
    return pattern;
}

class TestFolderOwner : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<fs::path> folders;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            folders.swap(gTestFolders);
        }
        for (const fs::path& f : folders) removeFolder(f);
    }
};

}  // namespace

TempFolder::TempFolder(const std::string& prefix) : vPath(makeFolder(prefix)) {}

TempFolder::~TempFolder() { removeFolder(vPath); }

fs::path testFolder(const std::string& prefix) {
    fs::path folder = makeFolder(prefix);
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) return folder;  // removed at exit
    static std::once_flag once;
    std::call_once(once, [] { ::testing::UnitTest::GetInstance()->listeners().Append(new TestFolderOwner); });
    std::lock_guard<std::mutex> lock(gMutex);
    gTestFolders.push_back(folder);
    return folder;
}

void watchChild(pid_t pid) {
    prepareLastMoments();
    std::lock_guard<std::mutex> lock(gMutex);
    for (ChildEntry& e : gChildren) {
        if (e.owner.load() != 0) continue;
        e.child.store(pid);
        e.owner.store(::getpid());
        return;
    }
}

void forgetChild(pid_t pid) {
    std::lock_guard<std::mutex> lock(gMutex);
    pid_t self = ::getpid();
    for (ChildEntry& e : gChildren) {
        if (e.owner.load() == self && e.child.load() == pid) {
            e.child.store(0);
            e.owner.store(0);
        }
    }
}

void sweepLeftFolders() {
    static std::once_flag once;
    std::call_once(once, [] {
        static const std::regex name("brobs-[a-z0-9-]*test-([0-9]+)-[A-Za-z0-9]{6}");
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) return;
        for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
            std::string leaf = it->path().filename().string();
            std::smatch m;
            if (!std::regex_match(leaf, m, name)) continue;
            long pid = std::strtol(m[1].str().c_str(), nullptr, 10);
            if (pid <= 0 || pid == ::getpid()) continue;
            // Alive, or not ours to ask: left alone.
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    });
}

}  // namespace testsupport
