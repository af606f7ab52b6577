// The game from its start against the local backend, started by the test on 127.0.0.1 with
// a throw-away data directory: the start-up chain shows the loading screen, connects, opens
// the account choice (the tutorial is done), a new guest signs in by a touch on the guest
// button and reaches the hub; the settings switches, the name entry, the profile and the
// leaderboards work against the backend. Frames run on the real clock, as the network does.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Lang.h"
#include "app/MsgBox.h"
#include "app/OnlineLink.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "art/ArtClasses.h"
#include "backend/BackendSettings.h"
#include "online/OnlineStartup.h"
#include "online/Online_User.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/settings/Settings.h"
#include "runtime/text/TextField.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Leaderboard.h"
#include "screens/account/Loading.h"
#include "screens/account/Login.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"
#include "screens/team/CardManager.h"
#include "screens/team/ShirtManager.h"
#include "screens/team/Shop.h"
#include "screens/team/TeamManager.h"
#include "screens/team/TeamScreens.h"
#include "support/LocalBackend.h"

namespace accounttest {
namespace {

namespace fs = std::filesystem;

// brobs-backend in a child process with a throw-away data folder, both ending with the object.
struct LocalBackend : testsupport::LocalBackend {
    LocalBackend() : testsupport::LocalBackend(BROBS_BACKEND_EXE) {}
};

struct AccountEndToEnd : AccountTest {
    LocalBackend backend;
    std::unique_ptr<rt::Settings> settings;

    void SetUp() override {
        ASSERT_FALSE(backend.url.empty()) << "the local backend did not start";
        resetGlobals();
        // The game's own version, which the backend's version gate compares with its own.
        rt::setProgramInfo({"brobs", BROBS_VERSION});
        rig = std::make_unique<onlinetest::Rig>();
        rig->online.reset();
        settings = std::make_unique<rt::Settings>();
        backend::defineSettings(*settings);
        defineAccountSettings(*settings);
        settings->set("backend-url", backend.url);
        settings->set("ca-file", backend.caFile);
        settings->set("app-secret", backend.secret);
        host().setSettings(settings.get());
        loadGameAssets();
        OnlineStartup::bind();
        registerAccountScreens();
        registerTeamScreens();
        Lang::vDeviceLanguage = [] { return "en"; };
        Main::vAnalytics = analytics;
        stage = rt::make<rt::Stage>();
    }
    void TearDown() override {
        Main::vAnalytics = nullptr;
        AccountTest::TearDown();
        settings.reset();
    }
    // Runs frames on the real clock until `done` holds (at most 20 seconds).
    bool pump(const std::function<bool()>& done) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::seconds(20)) return false;
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            if (ms < 1000.0 / rt::Host::DEFAULT_FRAME_RATE) continue;
            host().advance(ms);
            last = now;
        }
        return true;
    }
    // The log lines so far, for a failure's message.
    std::string trail() const {
        std::string t;
        for (const auto& l : rig->traces) t += l + "\n";
        return t.size() > 6000 ? t.substr(t.size() - 6000) : t;
    }
    void startAsNewGuest();
    // Runs the real clock for a while (tweens, conversions).
    void settle(double ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(ms));
        pump([until] { return std::chrono::steady_clock::now() >= until; });
    }
};

// From the start to the hub: the loading screen, the account choice, a touch on the guest
// button, the welcome played and its boxes closed.
void AccountEndToEnd::startAsNewGuest() {
    store::write("login_type", "tutorialdone");
    root = Main::start(*stage);
    bool loadingShown = false;
    ASSERT_TRUE(pump([&] {
        loadingShown = loadingShown || Global::vLoading != nullptr;
        auto login = screen<account::Login>();
        return login && login->vScreen;
    })) << "the account choice did not open: "
        << trail();
    EXPECT_TRUE(loadingShown);
    EXPECT_EQ(Global::vLoading, nullptr) << "the account choice takes the loading screen away";
    settle(500);
    ASSERT_TRUE(press("btChoiceGuest"));
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }))
        << "the hub did not open: " << trail();
    settle(2500);  // the welcome level-up plays: congratulations, then the gift card revealed
    for (int i = 0; i < 4 && popup<MsgBox>(); ++i) {
        answerBox();
        settle(300);
    }
}

TEST_F(AccountEndToEnd, ANewGuestSignsInFromTheAccountChoiceAndUsesTheHub) {
    startAsNewGuest();
    if (HasFatalFailure()) return;
    std::string id = store::value("login_id").toString();
    EXPECT_EQ(store::value("login_type").toString(), "guest");
    EXPECT_EQ(id.rfind("UI_", 0), 0u);
    EXPECT_TRUE(Global::vServer->vUser->isTeamComplete()) << "a new account comes with a squad";
    EXPECT_EQ(popup<MsgBox>(), nullptr);
    EXPECT_EQ(Global::vServer->vUser->vLevel, 2);
    EXPECT_NE(find("btPlay"), nullptr);

    // The settings: the sound switch is stored; the popup closes.
    ASSERT_TRUE(press("bSettings"));
    settle(600);
    ASSERT_NE(popup<Settings>(), nullptr);
    ASSERT_TRUE(press("btSound"));
    EXPECT_EQ(store::value("sound").toNumber(), 0);
    ASSERT_TRUE(press("btQuit"));
    settle(600);
    EXPECT_EQ(popup<Settings>(), nullptr);

    // A new name through the name entry, kept by the backend.
    Settings::vAskPseudo = true;
    root->launchMenu("Settings");
    ASSERT_TRUE(pump([&] { return screen<Settings>() && screen<Settings>()->vScreen; }));
    settle(500);
    screen<Settings>()->vScreen->txtPseudo->setText("  Striker99 ");
    ASSERT_TRUE(press("btOk"));
    ASSERT_TRUE(pump([&] { return screen<Home>() != nullptr; })) << trail();
    EXPECT_EQ(Global::vServer->vDisplayName, "Striker99");
}

TEST_F(AccountEndToEnd, TheProfileAndTheLeaderboardsComeFromTheBackend) {
    startAsNewGuest();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press("bProfile"));
    ASSERT_TRUE(pump([&] { return (popup<Profile>() && popup<Profile>()->vScreen) || popup<MsgBox>(); }));
    ASSERT_NE(popup<Profile>()->vScreen, nullptr) << "the backend answers the profile: " << trail();
    settle(800);
    EXPECT_NE(find("mcForm1"), nullptr);
    EXPECT_NE(find("mcForm3"), nullptr);
    ASSERT_TRUE(press("btQuit"));
    settle(600);

    // The player is on the world board; the friends tab invites a guest.
    ASSERT_TRUE(press("bLeaderboard"));
    ASSERT_TRUE(pump([&] { return find("mcList") != nullptr; }));
    settle(800);
    bool listed = false;
    for (int i = 0; i < 50 && !listed; ++i)
        if (auto* line = find("mcLine" + std::to_string(i)))
            listed = line->getProperty("vId").toString() == Global::vServer->vUser->vUserId;
    EXPECT_TRUE(listed) << "the new player is on the world board";
    EXPECT_NE(find("mcOwnLine"), nullptr);
    ASSERT_TRUE(tap("btTab2"));
    ASSERT_TRUE(pump([&] { return find("btConnectFacebook") != nullptr; }));
}

// The bar under the hub leads to every screen of the squad and back to the hub.
TEST_F(AccountEndToEnd, TheHubsTabsOpenTheirScreensAndComeBack) {
    startAsNewGuest();
    if (HasFatalFailure()) return;
    struct Tab {
        int number;
        std::function<bool()> shown;
    };
    const Tab tabs[] = {
        {1, [&] { return screen<Shop>() != nullptr; }},        {2, [&] { return screen<CardManager>() != nullptr; }},
        {4, [&] { return screen<TeamManager>() != nullptr; }}, {5, [&] { return screen<ShirtManager>() != nullptr; }},
        {3, [&] { return screen<Home>() != nullptr; }},
    };
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.number);
        ASSERT_NE(Global::vTopBar, nullptr);
        auto* button = find("mcButton" + std::to_string(tab.number), Global::vTopBar.get());
        ASSERT_NE(button, nullptr);
        press(*button);
        ASSERT_TRUE(pump(tab.shown)) << trail();
        settle(800);
        EXPECT_EQ(Global::vTopBar->vCurTab, tab.number);
    }
    EXPECT_NE(find("btPlay"), nullptr);
}

TEST_F(AccountEndToEnd, TheStoredGuestSignsInAgainWithoutAsking) {
    startAsNewGuest();
    if (HasFatalFailure()) return;
    std::string userId = Global::vServer->vUser->vUserId;
    settle(500);

    // A reconnection from scratch opens the login screen, which signs the stored guest in.
    root->reconnectServer();
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }));
    EXPECT_EQ(Global::vServer->vUser->vUserId, userId);
    EXPECT_EQ(analytics->countStarting("event Funnel|ChooseAccount goGuest|"), 1);
}

}  // namespace
}  // namespace accounttest
