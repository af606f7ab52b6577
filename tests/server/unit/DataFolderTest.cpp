// The backend's random texts and the files of its data folder: what it refuses, and writes
// that fail as on a full disk, which leave the old files whole and no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "server/Credentials.h"
#include "server/Crypto.h"
#include "support/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using srv::Credentials;
using srv::Crypto;

std::string all256() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    return text;
}

TEST(BackendCrypto, RandomTextsComeFromAlphabetsOfOneTo256Characters) {
    struct Case {
        const char* name;
        std::string alphabet;
        bool refused;
    };
    for (const Case& c : {Case{"empty", "", true}, Case{"one character", "x", false},
                          Case{"digits", std::string(Crypto::DIGITS), false}, Case{"every byte", all256(), false},
                          Case{"257 characters", all256() + "x", true}}) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            EXPECT_THROW(Crypto::randomText(8, c.alphabet), std::invalid_argument);
            continue;
        }
        std::string text = Crypto::randomText(64, c.alphabet);
        ASSERT_EQ(text.size(), 64u);
        for (char ch : text) EXPECT_NE(c.alphabet.find(ch), std::string::npos);
    }
}

struct DataFolder : ::testing::Test {
    testsupport::TempFolder folder{"brobs-backend-test"};
    fs::path dir = folder.path();

    void TearDown() override { Credentials::setWriteFaultForTests({}); }
    void failWriting(const std::string& name) {
        Credentials::setWriteFaultForTests([name](const fs::path& p) { return p.filename() == name; });
    }
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            all[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
};

// Each file that the first start writes fails in turn: the start reports which and why, and
// leaves no temporary file; the certificate files appear all four or not at all.
TEST_F(DataFolder, AFailedFirstWriteIsReportedAndLeavesNoPartOfIt) {
    for (const char* name :
         {"app-secret", "api-key", "social-secret", "ca-key.pem", "server-key.pem", "ca.pem", "server.pem"}) {
        SCOPED_TRACE(name);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        failWriting(name);
        try {
            Credentials::ensure(dir);
            ADD_FAILURE() << "the start went on";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
        }
        auto left = files();
        for (const auto& [file, content] : left) EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
        int certificates = 0;
        for (const char* cert : {"ca-key.pem", "server-key.pem", "ca.pem", "server.pem"})
            certificates += left.count(cert);
        EXPECT_EQ(certificates, 0);
        Credentials::setWriteFaultForTests({});
        EXPECT_NO_THROW(Credentials::ensure(dir)) << "the next start, with room on the disk";
    }
}

// A data folder in use: a certificate made again (its file was lost) fails half-way, and every
// old file keeps its content; so does a file replaced by writeFileAtomic.
TEST_F(DataFolder, AFailedReplacementKeepsTheOldFilesWhole) {
    Credentials first = Credentials::ensure(dir);
    fs::remove(dir / "server.pem");
    auto before = files();
    failWriting("ca.pem");
    EXPECT_THROW(Credentials::ensure(dir), std::runtime_error);
    EXPECT_EQ(files(), before);

    Credentials::setWriteFaultForTests({});
    Credentials::writeFileAtomic(dir / "client-settings.json", "{\"port\": 1}\n", 0644);
    failWriting("client-settings.json");
    EXPECT_THROW(Credentials::writeFileAtomic(dir / "client-settings.json", "{\"port\": 2}\n", 0644),
                 std::runtime_error);
    auto after = files();
    EXPECT_EQ(after["client-settings.json"], "{\"port\": 1}\n");
    EXPECT_EQ(after.count("client-settings.json.tmp"), 0u);

    Credentials::setWriteFaultForTests({});
    Credentials again = Credentials::ensure(dir);
    EXPECT_EQ(again.appSecret, first.appSecret);
    EXPECT_EQ(again.apiKey, first.apiKey);
    EXPECT_TRUE(fs::exists(dir / "server.pem"));
}

}  // namespace
