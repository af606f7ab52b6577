// `make play` (scripts/play.sh) with a backend that dies under a running game: the next run
// starts a new backend (it never joins the dead one, however it looks) and its game reaches the
// hub, and the log of the backend that died is kept beside the new one's; the game that lost
// its backend shows that it cannot reach the game server, and its "try again" reaches the new
// backend, signed in as the same player. The first run's game is a
// stand-in that only holds its place, and this process's game (a real window on the test's
// Xvfb) plays against the backend that run started; the second run's game is the real one, in
// a window of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MsgBox.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "screens/account/Home.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"
#include "support/WindowGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using windowgame::WindowGame;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A returning player of the game in this data folder: the stored guest signs in again.
void seedPlayer(const fs::path& folder, const std::string& deviceId) {
    fs::create_directories(folder / "store");
    std::ofstream(folder / "store" / "VX_SO_1_0_0.json")
        << R"({"lang2":"en","tuto_step":5,"login_type":"guest","login_id":")" << deviceId << R"(","login_os":"IOS"})";
}

int hubsShown(const fs::path& folder) {
    int n = 0;
    for (const auto& line : lines(readFile(folder / "analytics.log")))
        if (line.find("\"name\":\"Home\"") != std::string::npos) ++n;
    return n;
}

struct PlayScript : ::testing::Test {
    testsupport::TempFolder root{"brobs-play-script-test"};
    fs::path backendData = root.path() / "backend";
    fs::path xdg = root.path() / "xdg";
    std::vector<std::unique_ptr<testsupport::ChildProcess>> runs;
    WindowGame game;

    // One `make play` run, its game `gameExe` (the real one when empty); its output in `log`.
    testsupport::ChildProcess& play(const std::string& gameExe, const fs::path& log) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        vars.push_back("BROBS_BACKEND_DATA_DIR=" + backendData.string());
        vars.push_back("XDG_DATA_HOME=" + xdg.string());
        vars.push_back("SDL_AUDIODRIVER=dummy");
        if (!gameExe.empty()) vars.push_back("BROBS_PLAY_GAME=" + gameExe);
        runs.push_back(std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{"/bin/bash", std::string(BROBS_SOURCE_DIR) + "/scripts/play.sh", BROBS_BINARY_DIR},
            log, vars));
        return *runs.back();
    }
    std::vector<std::string> session() { return lines(readFile(backendData / "play-session")); }

    void TearDown() override {
        game.stop();
        for (auto& run : runs) run->stop();
        // The watcher stops the backend once no game of the runs is left; the folder goes after.
        for (int i = 0; i < 150 && fs::exists(backendData / "play-session"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
};

TEST_F(PlayScript, ABackendThatDiedIsStartedAgainAndTheGameThatLostItReachesTheNewOne) {
    ASSERT_TRUE(windowgame::useVirtualDisplay()) << "Xvfb did not start";
    // The first run, its game a stand-in that holds its place for long.
    const fs::path holder = root.path() / "holder";
    std::ofstream(holder) << "#!/bin/sh\nexec sleep 600\n";
    fs::permissions(holder, fs::perms::owner_all);
    testsupport::ChildProcess& first = play(holder.string(), root.path() / "first.log");
    ASSERT_TRUE(first.ok());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (session().size() < 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::string> started = session();
    ASSERT_EQ(started.size(), 5u) << readFile(root.path() / "first.log");
    const pid_t backend = std::stoi(started[0]);
    const std::string& url = started[1];

    // This process's game against that backend, on the hub.
    game.store({{"lang2", "en"},
                {"tuto_step", 5},
                {"login_type", "guest"},
                {"login_id", "play-script-guest-one"},
                {"login_os", "IOS"}});
    std::string secret = readFile(started[3]);
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    ASSERT_EQ(game.start(url, started[2], secret), "");
    auto signedIn = [&] { return game.screen<Home>() && Global::vServer && Global::vServer->isLogged(); };
    ASSERT_TRUE(game.runUntil(signedIn, 60)) << "the game did not reach the hub";
    const std::string player = Global::vServer->vUser->vUserId;

    // The backend dies; the game says it cannot reach the game server.
    ASSERT_EQ(kill(backend, SIGKILL), 0);
    ASSERT_TRUE(game.runUntil([&] { return game.topOf<MsgBox>() != nullptr; }, 60))
        << "the game did not say that it lost its backend";
    const std::string diedLog = readFile(backendData / "backend.log");
    ASSERT_NE(diedLog.find("listening on " + url), std::string::npos) << diedLog;

    // The next run starts a backend of its own at the same address; its game reaches the hub.
    seedPlayer(xdg / "brobs", "play-script-guest-two");
    testsupport::ChildProcess& second = play("", root.path() / "second.log");
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(game.runUntil([&] { return hubsShown(xdg / "brobs") >= 1 || !second.running(); }, 60));
    const std::string log = readFile(root.path() / "second.log");
    EXPECT_NE(log.find("play: started the backend at " + url), std::string::npos)
        << "the second run did not start a backend at the same address:\n"
        << log;
    EXPECT_GE(hubsShown(xdg / "brobs"), 1) << "the second run's game did not reach the hub:\n" << log;
    // The dead backend's log is kept whole, and the run says where; the new backend writes its own.
    EXPECT_EQ(readFile(backendData / "backend.log.1"), diedLog);
    EXPECT_NE(log.find("ended without being stopped; its log is kept as " + (backendData / "backend.log.1").string()),
              std::string::npos)
        << log;
    EXPECT_NE(readFile(backendData / "backend.log").find("listening on " + url), std::string::npos);

    // "Try again": the game that lost its backend reaches the new one, the same player.
    ASSERT_TRUE(game.closeBox());
    ASSERT_TRUE(game.runUntil([&] { return signedIn() && !game.topOf<MsgBox>(); }, 60))
        << "the game did not reach the new backend";
    EXPECT_EQ(Global::vServer->vUser->vUserId, player);
}

}  // namespace
