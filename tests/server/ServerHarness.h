#pragma once
// Starts the backend in this process on 127.0.0.1, on a free port, with a throw-away data
// directory (or a given one), and stops it at the end. Its game clock is the wall clock
// moved on by `advance`, so that tests can end jobs and periods without waiting.
#include "TestClient.h"

#include "server/ServerApp.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace srvtest {

// A fresh data directory that belongs to the running test: removed when the test ends,
// however it ends (see support/TestFolders.h).
std::filesystem::path makeTempDir();
// Polls `done` until it holds or the time is up; returns its last value.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);
// Writes a server configuration overlay into the data directory.
void writeConfig(const std::filesystem::path& dir, const Json& overlay);

class ServerHarness {
public:
    using Tweak = std::function<void(srv::ServerSettings&)>;
    // `config`, when given, is written as the server configuration before the start.
    explicit ServerHarness(Tweak tweak = {}, std::filesystem::path dataDir = {}, const Json& config = Json());
    ~ServerHarness();
    void stop();

    unsigned short port() const { return vPort; }
    const std::filesystem::path& dataDir() const { return vDir; }
    std::string secret() const;
    std::string apiKey() const;
    std::string caFile() const;
    srv::ServerStats stats() { return vApp->stats(); }
    // Moves the server's game clock on (thread-safe; shared by every harness of the test).
    static void advance(std::chrono::milliseconds by);
    static int64_t now();

    // A connection that has passed the challenge.
    std::unique_ptr<TestClient> connect(int receiveBuffer = 0);
    // A connection signed in as the guest of `deviceId`.
    std::unique_ptr<TestClient> guest(const std::string& deviceId, int receiveBuffer = 0);

private:
    std::filesystem::path vDir;
    std::unique_ptr<srv::ServerApp> vApp;
    std::thread vThread;
    unsigned short vPort = 0;
};

}  // namespace srvtest
