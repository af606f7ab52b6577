#pragma once
// brobs-backend in a child process on 127.0.0.1 (a free port, developer mode, quiet), with a
// throw-away data folder: both end with the object, and with the test process however it
// ends (see ChildProcess and TestFolders). What the backend prints goes to `backend.out` in
// its data folder.
#include <memory>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestFolders.h"

namespace testsupport {

class LocalBackend {
public:
    // `config`, when given, is written as the backend's configuration (server-config.json)
    // before it starts. Waits until the backend has written its client settings (at most
    // 15 seconds, less when it ends first).
    explicit LocalBackend(const std::string& exe, const std::string& config = {});
    ~LocalBackend();

    bool ready() const { return !url.empty(); }
    // What the backend printed, for a failure's message.
    std::string output() const;
    pid_t pid() const { return vProcess ? vProcess->pid() : 0; }
    // SIGTERM, then SIGKILL; the data folder stays until the object ends.
    void stop();

    TempFolder dir{"brobs-backend-test"};
    // From its client settings: the address of its WebSocket, the CA that signed its
    // certificate, the app secret, its host and port.
    std::string url, caFile, secret, host, port;

private:
    std::unique_ptr<ChildProcess> vProcess;
};

}  // namespace testsupport
