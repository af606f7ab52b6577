/*
 * Runs the server on a background thread of the test process and hands out clients connected to
 * it. The constructor prepares the data directory and settings, starts the server, then launches
 * the thread; guest builds on connect, which reads the port and credentials of the running server.
 * All harnesses share one clock offset.
 */
#include "ServerHarness.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TestFolders.h"

namespace srvtest {
namespace {
// Atomic because the server reads the clock while a test may advance it; stopping a harness does
// not reset it.
std::atomic<int64_t> gOffsetMs{0};
}  // namespace

void ServerHarness::advance(std::chrono::milliseconds by) { gOffsetMs += by.count(); }

int64_t ServerHarness::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() +
           gOffsetMs.load();
}

// The deadline uses the steady clock, so advance has no effect on it. The last call catches a
// condition that came true during the final sleep, and still checks once with a zero timeout.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

void writeConfig(const std::filesystem::path& dir, const Json& overlay) {
    std::ofstream out(dir / "server-config.json");
    out << overlay.dump(2);
}

std::filesystem::path makeTempDir() { return testsupport::testFolder("brobs-backend-test"); }

ServerHarness::ServerHarness(Tweak tweak, std::filesystem::path dataDir, const Json& config) {
    vDir = dataDir.empty() ? makeTempDir() : dataDir;
    if (!config.is_null()) writeConfig(vDir, config);
    srv::ServerSettings s;
    s.dataDir = vDir;
    s.host = "127.0.0.1";
    s.port = 0;
    s.dev = true;
    s.quiet = true;
    s.dropGraceSec = 0.2;
    // Runs after the defaults so that a test can override any of them.
    if (tweak) tweak(s);
    vApp = std::make_unique<srv::ServerApp>(s, [] { return ServerHarness::now(); });
    // Port 0 lets the system choose, so the real port is known only from start.
    vPort = vApp->start();
    vThread = std::thread([this] { vApp->run(false); });
}

ServerHarness::~ServerHarness() { stop(); }

void ServerHarness::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!vApp) return;
    vApp->stop();
    // The thread runs on the object vApp owns, so it must finish before the reset.
    if (vThread.joinable()) vThread.join();
    vApp.reset();
}

std::string ServerHarness::secret() const { return vApp->credentials().appSecret; }
std::string ServerHarness::apiKey() const { return vApp->credentials().apiKey; }
std::string ServerHarness::caFile() const { return vApp->credentials().caFile.string(); }

std::unique_ptr<TestClient> ServerHarness::connect(int receiveBuffer) {
    auto c = std::make_unique<TestClient>(vPort, caFile(), "/ws/" + apiKey(), receiveBuffer);
    EXPECT_TRUE(c->connected());
    EXPECT_TRUE(c->authenticate(secret()));
    return c;
}

std::unique_ptr<TestClient> ServerHarness::guest(const std::string& deviceId, int receiveBuffer) {
    auto c = connect(receiveBuffer);
    Json a = c->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", deviceId}, {"deviceOS", "linux"}});
    EXPECT_FALSE(a.contains("error")) << a.dump();
    c->userId = a.value("userId", "");
    c->deviceId = deviceId;
    return c;
}

}  // namespace srvtest
