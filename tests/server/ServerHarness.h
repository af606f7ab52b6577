#pragma once
// Starts the backend in this process on 127.0.0.1, on a free port, with a throw-away data
// directory (or a given one), and stops it at the end.
#include "TestClient.h"

#include "server/ServerApp.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace srvtest {

std::filesystem::path makeTempDir();

class ServerHarness {
public:
    using Tweak = std::function<void(srv::ServerSettings&)>;
    explicit ServerHarness(Tweak tweak = {}, std::filesystem::path dataDir = {});
    ~ServerHarness();
    void stop();

    unsigned short port() const { return vPort; }
    const std::filesystem::path& dataDir() const { return vDir; }
    std::string secret() const;
    std::string apiKey() const;
    std::string caFile() const;

    // A connection that has passed the challenge.
    std::unique_ptr<TestClient> connect();
    // A connection signed in as the guest of `deviceId`.
    std::unique_ptr<TestClient> guest(const std::string& deviceId);

private:
    std::filesystem::path vDir;
    bool vOwnDir = false;
    std::unique_ptr<srv::ServerApp> vApp;
    std::thread vThread;
    unsigned short vPort = 0;
};

}  // namespace srvtest
