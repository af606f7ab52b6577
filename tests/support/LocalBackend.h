#pragma once
// brobs-backend in a child process on 127.0.0.1 (a free port, developer mode, quiet), with a
// throw-away data folder: both end with the object, and with the test process however it
// ends (see ChildProcess and TestFolders). What the backend prints goes to `backend.out` in
// its data folder. The one way the tests start the backend's executable; the backend's own
// tests also run it in their process (tests/server/ServerHarness).
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestFolders.h"

namespace testsupport {

class LocalBackend {
public:
    struct Options {
        // Written as the backend's configuration (server-config.json) before it starts.
        std::string config;
        // Its data folder when not its own (a throw-away one made with the object).
        std::filesystem::path dataDir;
        bool dev = true;    // --dev
        bool quiet = true;  // --quiet
        // Flags after those (--data-dir, --port 0, --dev, --quiet).
        std::vector<std::string> flags;
        // Its limit of open files when above 0.
        int openFiles = 0;
    };

    // Starts the backend built with the tests and waits until it has written its client
    // settings (at most 15 seconds, less when it ends first).
    LocalBackend();
    explicit LocalBackend(const Options& options);
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // The executable: the one built with the tests, or BROBS_BACKEND_EXE from the environment.
    static std::string executable();

    struct Ended {
        int status = -1;  // its wait status (-1: it did not end in time, and was killed)
        std::string output;
    };
    // Runs the executable with these arguments alone until it ends by itself (--help, a start
    // that is refused), at most `timeout`.
    static Ended run(const std::vector<std::string>& args,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15));

    bool ready() const { return !url.empty(); }
    // What the backend printed, for a failure's message.
    std::string output() const;
    // Waits until what it printed holds `text` (false when it ends or the time is up first).
    bool printed(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    pid_t pid() const { return vProcess ? vProcess->pid() : 0; }
    // SIGTERM, then SIGKILL; the data folder stays until the object ends.
    void stop();

    TempFolder dir{"brobs-backend-test"};
    // Its data folder: `dir`, or the one given in the options.
    std::filesystem::path dataDir;
    // From its client settings: the address of its WebSocket, the CA that signed its
    // certificate, the app secret, its host and port.
    std::string url, caFile, secret, host, port;

private:
    std::unique_ptr<ChildProcess> vProcess;
};

}  // namespace testsupport
