// The backend whose data folder cannot be written (a write fails as on a full disk): its start
// stops with the reason instead of a crash, and the next start finds its secrets whole.
#include <gtest/gtest.h>

#include "ServerHarness.h"
#include "server/Credentials.h"

namespace srvtest {
namespace {

namespace fs = std::filesystem;

// Writing the named file fails while the object lives.
struct FailedWrite {
    explicit FailedWrite(std::string name) {
        srv::Credentials::setWriteFaultForTests([name](const fs::path& p) { return p.filename() == name; });
    }
    ~FailedWrite() { srv::Credentials::setWriteFaultForTests({}); }
};

TEST(BackendDataFolder, AFailedWriteStopsTheStartWithItsReason) {
    fs::path dir = makeTempDir();
    {
        FailedWrite full("client-settings.json");
        try {
            ServerHarness server({}, dir);
            ADD_FAILURE() << "the backend started without its client settings";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("client-settings.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(dir / "client-settings.json.tmp"));
    std::string secret = srv::Credentials::readFile(dir / "app-secret");
    ServerHarness server({}, dir);
    EXPECT_EQ(server.secret() + "\n", secret) << "the secrets of the failed start are kept";
    EXPECT_TRUE(fs::exists(dir / "client-settings.json"));
    EXPECT_FALSE(server.guest("UI_AFTERFULL001")->userId.empty());
}

}  // namespace
}  // namespace srvtest
