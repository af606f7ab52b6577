// Settings: defaults, file, environment and flags in that order; help and errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/TempDir.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/settings/Settings.h"

namespace {

using Source = rt::Settings::Source;

// A program named "brobs" with the kinds of settings a game defines.
struct Settings : ::testing::Test {
    void SetUp() override { rt::setProgramInfo({"brobs", "1.2.3"}); }
    void TearDown() override { rt::setProgramInfo({}); }
};

void defineGameSettings(rt::Settings& s) {
    s.define({"backend-host", "127.0.0.1", "Host name of the game backend"});
    s.define({"backend-port", "8443", "Port of the game backend"});
    s.define({"api-key", "local", "The game's API key"});
    s.define({"app-secret", "", "The game's secret", true});
    s.define({"ca-file", "", "Trusted authority"});
    s.define({"support-email", "", "Address the support mails go to"});
}

TEST_F(Settings, PrecedenceDefaultsFileEnvironmentFlags) {
    TempDir dir;
    dir.write("settings.json",
              R"({"backend-host": "file.example", "backend-port": 9000, "api-key": "file-key",
                  "support-email": "file@example.org", "data-dir": "/elsewhere", "nonsense": 1})");
    rt::Settings s;
    defineGameSettings(s);
    s.define({"window-scale", "1", "Scale of the window"});
    auto out = s.load({"brobs", "--data-dir", dir.str(), "--api-key=flag-key", "--headless", "--window-scale=2"},
                      {"BROBS_BACKEND_PORT=9100", "BROBS_API_KEY=env-key", "HOME=/home/nobody"});
    EXPECT_FALSE(out.exit) << out.error;
    EXPECT_EQ(s.dataDir(), dir.str());
    EXPECT_EQ(s.get("backend-host"), "file.example");
    EXPECT_EQ(s.source("backend-host"), Source::File);
    EXPECT_EQ(s.getNumber("backend-port"), 9100);
    EXPECT_EQ(s.source("backend-port"), Source::Environment);
    EXPECT_EQ(s.get("api-key"), "flag-key");
    EXPECT_EQ(s.get("support-email"), "file@example.org");
    EXPECT_EQ(s.get("ca-file"), "");
    EXPECT_EQ(s.source("ca-file"), Source::Default);
    EXPECT_TRUE(s.getBool("headless"));
    EXPECT_EQ(s.get("window-scale"), "2");
}

TEST_F(Settings, DataDirDefaultsAndDamagedFile) {
    rt::Settings a;
    EXPECT_FALSE(a.load({"brobs"}, {"XDG_DATA_HOME=/xdg", "HOME=/home/u"}).exit);
    EXPECT_EQ(a.dataDir(), "/xdg/brobs");
    rt::Settings b;
    EXPECT_FALSE(b.load({"brobs"}, {"HOME=/home/u"}).exit);
    EXPECT_EQ(b.dataDir(), "/home/u/.local/share/brobs");

    TempDir dir;
    dir.write("settings.json", "{ not json");
    rt::Settings c;
    defineGameSettings(c);
    auto out = c.load({"brobs"}, {"BROBS_DATA_DIR=" + dir.str()});
    EXPECT_FALSE(out.exit);
    EXPECT_EQ(c.get("backend-host"), "127.0.0.1");
    EXPECT_EQ(dir.read("settings.json"), "{ not json");  // left for the user to mend
}

TEST_F(Settings, HelpVersionAndErrors) {
    rt::Settings s;
    defineGameSettings(s);
    s.set("app-secret", "s3cr3t-value", Source::File);
    auto help = s.load({"brobs", "--help"}, {"BROBS_APP_SECRET=s3cr3t-value"});
    EXPECT_TRUE(help.exit);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* name :
         {"Usage: brobs", "--data-dir", "--assets-dir", "--backend-host", "--backend-port", "--api-key", "--app-secret",
          "--ca-file", "--support-email", "--headless", "BROBS_API_KEY"})
        EXPECT_NE(help.output.find(name), std::string::npos) << name;
    EXPECT_EQ(help.output.find("s3cr3t"), std::string::npos);

    // An unlisted setting is left out of --help and read all the same.
    rt::Settings u;
    u.define({"later-feature", "", "Not used yet"});
    u.setListed("later-feature", false);
    EXPECT_EQ(u.load({"brobs", "--help"}, {}).output.find("later-feature"), std::string::npos);
    EXPECT_FALSE(u.load({"brobs", "--later-feature=on"}, {}).exit);
    EXPECT_EQ(u.get("later-feature"), "on");

    rt::Settings v;
    EXPECT_EQ(v.load({"brobs", "--version"}, {}).output, "brobs 1.2.3\n");

    for (auto args : std::vector<std::vector<std::string>>{
             {"brobs", "--nope"}, {"brobs", "stray"}, {"brobs", "--backend-host"}, {"brobs", "--headless=maybe"}}) {
        rt::Settings e;
        auto out = e.load(args, {});
        EXPECT_TRUE(out.exit);
        EXPECT_EQ(out.exitCode, 2);
        EXPECT_EQ(out.error.rfind("brobs: ", 0), 0u) << out.error;
    }
}

}  // namespace

namespace {

// Loads a set that claims its data folder, with $XDG_DATA_HOME in `home`.
std::unique_ptr<rt::Settings> claiming(const std::string& home, std::vector<std::string> args = {"brobs"}) {
    auto s = std::make_unique<rt::Settings>();
    s->claimDataDirOnLoad();
    auto out = s->load(args, {"XDG_DATA_HOME=" + home});
    EXPECT_FALSE(out.exit) << out.error;
    return out.exit ? nullptr : std::move(s);
}

// A game holds its data folder while it runs: a second game of the same user (a second window)
// gets the first free folder beside it, made on first use and found again the next time; a
// folder that was let go is free again. A folder given by name that is held is refused.
TEST_F(Settings, AGameHoldsItsDataFolderAndASecondGamePlaysFromTheNextOne) {
    TempDir home;
    const std::string base = home.str() + "/brobs";
    auto first = claiming(home.str());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dataDir(), base);
    auto second = claiming(home.str());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dataDir(), base + "-2");
    EXPECT_TRUE(std::filesystem::is_directory(base + "-2"));
    auto third = claiming(home.str());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->dataDir(), base + "-3");

    // The second window closes and opens again: it finds its own folder (and its player).
    second.reset();
    second = claiming(home.str());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dataDir(), base + "-2");

    // The first game ends: the next game plays from the user's folder again.
    first.reset();
    EXPECT_EQ(claiming(home.str())->dataDir(), base);

    // A folder given by name is the game's or nothing.
    rt::Settings named;
    named.claimDataDirOnLoad();
    auto out = named.load({"brobs", "--data-dir", base + "-3"}, {});
    EXPECT_TRUE(out.exit);
    EXPECT_NE(out.error.find("in use"), std::string::npos) << out.error;

    // A set that does not claim (a tool, a test) reads the folder without holding it.
    rt::Settings reader;
    EXPECT_FALSE(reader.load({"brobs"}, {"XDG_DATA_HOME=" + home.str()}).exit);
    EXPECT_EQ(reader.dataDir(), base);
}

}  // namespace
