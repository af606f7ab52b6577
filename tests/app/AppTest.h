#pragma once
// The common ground of the shell's tests: a headless host, a throw-away data folder (the
// store and the analytics log), the game's art and sounds, and the shell's registry put back
// to its defaults after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/Global.h"
#include "app/Main.h"
#include "app/OnlineLink.h"
#include "runtime/TempDir.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/AnalyticsLog.h"
#include "support/TraceLog.h"

namespace apptest {

// The account the shell reads and animates, with the calls it received.
struct FakeAccount : AccountLink {
    int level = 1, xp = 0, trophy = 0, gold = 0;
    std::string shirt = "S1";
    std::string chars[3] = {"C1", "C2", "C3"};
    std::vector<std::pair<std::string, int>> credited;
    int figures = 0;
    int getLevel() const override { return level; }
    void setLevel(int v) override { level = v; }
    int getXP() const override { return xp; }
    void setXP(int v) override { xp = v; }
    int getTrophy() const override { return trophy; }
    void setTrophy(int v) override { trophy = v; }
    int getHardCurrency() const override { return gold; }
    void setHardCurrency(int v) override { gold = v; }
    std::string getCurShirt() const override { return shirt; }
    std::string getCharIdAtPosition(int position) const override {
        return position >= 1 && position <= 3 ? chars[position - 1] : "";
    }
    std::shared_ptr<rt::DisplayObject> getPersoGraf(int, bool) override;
    void addCards(const std::string& code, int count) override { credited.emplace_back(code, count); }
};

}  // namespace apptest

// The test program's online session: records what the shell asks and answers as told.
class Online : public SessionLink {
public:
    apptest::FakeAccount user;
    bool hasUser = true;
    bool logged = false;
    int initCalls = 0, disconnects = 0;
    std::vector<std::string> langs;
    std::map<int, int> xpForLevel;  // level -> experience; missing levels read 0
    std::function<void(bool)> onConnect;
    std::function<void()> onDisconnect;

    void init(std::function<void(bool)> connect, std::function<void()> disconnect) override {
        ++initCalls;
        onConnect = std::move(connect);
        onDisconnect = std::move(disconnect);
    }
    bool isLogged() const override { return logged; }
    void forceDisconnect() override { ++disconnects; }
    void setCurrentLang(const std::string& code) override { langs.push_back(code); }
    int getXPForLevel(int level) const override {
        auto it = xpForLevel.find(level);
        return it == xpForLevel.end() ? 0 : it->second;
    }
    AccountLink* account() override { return hasUser ? &user : nullptr; }
};

namespace apptest {

// Binds the registry to a new test session (Global::vServer) and returns it.
std::shared_ptr<Online> bindSession();

// Records what the analytics wrapper reports.
struct FakeAnalytics : rt::Analytics {
    std::vector<std::string> lines;
    void screenView(const std::string& name) override { lines.push_back("view " + name); }
    void event(const std::string& c, const std::string& a, const std::string& l, double v) override {
        lines.push_back("event " + c + "|" + a + "|" + l + "|" + std::to_string(static_cast<int>(v)));
    }
    void exception(const std::string& d, bool) override { lines.push_back("error " + d); }
};

std::filesystem::path sourceAssets();
// Loads the game's art library and registers its sounds (once per test program).
void loadGameAssets();
// Puts every field of the registry back to its start value.
void resetGlobal();

struct AppTest : ::testing::Test {
    TempDir data;
    std::unique_ptr<rt::HeadlessHost> host;
    testsupport::TraceLog traces;

    void SetUp() override;
    void TearDown() override;
    // Runs frames on the virtual clock for the given milliseconds.
    void advance(double ms) { host->advance(ms); }
    // The traces that mention the text.
    std::vector<std::string> tracesWith(const std::string& text) const;
};

// A root on a stage with its four layers and the sound table, without the start-up chain.
struct ShellTest : AppTest {
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<Main> root;
    void SetUp() override;
    void TearDown() override;
    // A press, a move and a release at a stage point, as the mouse of the desktop gives them.
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    // The stage point of a point of the design area (the layers' coordinates).
    rt::Point stagePoint(double x, double y) const;
};

}  // namespace apptest
