// The game from its start against the local backend, started by the test on 127.0.0.1 with
// a throw-away data directory: the start-up chain shows the loading screen, connects, opens
// the account choice (the tutorial is done), a new guest signs in by a touch on the guest
// button and reaches the hub; the settings switches, the name entry, the profile and the
// leaderboards work against the backend. Frames run on the real clock, as the network does.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/Lang.h"
#include "app/MsgBox.h"
#include "app/OnlineLink.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "art/ArtClasses.h"
#include "backend/BackendSettings.h"
#include "online/MyFacebook.h"
#include "online/Online.h"
#include "online/OnlineStartup.h"
#include "online/Online_User.h"
#include "online/SocialSignIn.h"
#include "runtime/input/InputRouter.h"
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

using testsupport::LocalBackend;

// The account as the device shows it, to be compared with the one the backend holds.
struct AccountView {
    std::string userId;
    int level = 0, xp = 0, gold = 0, trophies = 0;
    std::map<std::string, int> cards;
    bool operator==(const AccountView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AccountView& a) {
    out << a.userId << " level " << a.level << " xp " << a.xp << " gold " << a.gold << " trophies " << a.trophies
        << " cards";
    for (const auto& [code, n] : a.cards) out << " " << code << ":" << n;
    return out;
}

AccountView viewOf(const Online_User& user) {
    AccountView v{user.vUserId, user.vLevel, user.vXP, user.vHardCurrency, user.vTrophy, {}};
    for (const auto& [code, n] : user.vCards.value_or(std::map<std::string, int>{}))
        if (n != 0) v.cards[code] = n;
    return v;
}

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
    // The account as the backend holds it now (read again through the game's session).
    AccountView backendView();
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

// What the backend holds now: the account read again (which replaces the device's record).
AccountView AccountEndToEnd::backendView() {
    std::optional<bool> loaded;
    Global::vServer->loadUserDetails([&](bool ok) { loaded = ok; });
    EXPECT_TRUE(pump([&] { return loaded.has_value(); }) && *loaded) << trail();
    return viewOf(*Global::vServer->vUser);
}

// A new guest: after the hub's welcome the device shows level 2 and the welcome card, and
// that is what the backend holds (the profile and the boards read it there).
TEST_F(AccountEndToEnd, TheWelcomeShowsWhatTheBackendHolds) {
    startAsNewGuest();
    if (HasFatalFailure()) return;
    settle(1500);
    AccountView shown = viewOf(*Global::vServer->vUser);
    EXPECT_EQ(shown.level, 2);
    EXPECT_EQ(Global::vTopBar->vNewGivenCard, std::nullopt) << "the gift was revealed";
    EXPECT_EQ(backendView(), shown);
}

// A stored guest that the backend refuses (its identifier is damaged): the sign-ins go out
// 1 s and 2 s apart, not in a loop; after the third the player is told and gets the account
// choice, where a new guest can start.
TEST_F(AccountEndToEnd, ARefusedStoredGuestBacksOffThenOffersTheAccountChoice) {
    store::write("login_type", "guest");
    store::write("login_id", "damaged id!");
    store::write("login_os", "IOS");
    root = Main::start(*stage);
    std::vector<std::chrono::steady_clock::time_point> sent;
    auto count = [&] {
        while (static_cast<int>(sent.size()) < traced("createDeviceAuthenticationRequest"))
            sent.push_back(std::chrono::steady_clock::now());
    };
    ASSERT_TRUE(pump([&] {
        count();
        return popup<MsgBox>() != nullptr;
    })) << "no error after the failures: "
        << trail();
    EXPECT_EQ(boxText(), Global::getText("txtLoginError"));
    ASSERT_EQ(sent.size(), 3u) << trail();
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // Taken when the test sees each request's trace, up to a frame after it went out: a frame
    // late on the first and on time on the second shortens a gap by that frame.
    EXPECT_GE(ms(sent[1] - sent[0]), 900);
    EXPECT_GE(ms(sent[2] - sent[1]), 1900);
    settle(5000);
    count();
    EXPECT_EQ(sent.size(), 3u) << "nothing more by itself";

    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(pump([&] {
        auto login = screen<account::Login>();
        return login && login->vScreen;
    })) << "no account choice: "
        << trail();
    settle(500);
    ASSERT_TRUE(press("btChoiceGuest"));
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }))
        << "the new guest did not reach the hub: " << trail();
    EXPECT_EQ(store::value("login_id").toString().rfind("UI_", 0), 0u) << "a damaged id is replaced";
}

// Linking a social account that belongs to another player: the device and the backend stay
// on the current account while the player chooses, after a cancel (a tap beside the popup),
// and move together to the other account once the player chooses it.
TEST_F(AccountEndToEnd, LinkingAnotherPlayersSocialAccountMovesBothSidesOnlyWhenChosen) {
    startAsNewGuest();
    if (HasFatalFailure()) return;
    std::string guestId = Global::vServer->vUser->vUserId;

    // A social account with an account of its own: a token from the development provider,
    // then a sign-in with it (on the game's session), then the guest signs in again.
    std::string url = backend.url.substr(std::string("wss://").size());
    std::string hostPort = url.substr(0, url.find('/'));
    DevSocialSignIn provider(hostPort.substr(0, hostPort.rfind(':')), hostPort.substr(hostPort.rfind(':') + 1),
                             backend.caFile, "rival", "Rival");
    std::optional<std::string> token;
    provider.requestToken([&](bool ok, const std::string& t) { token = ok ? t : ""; });
    ASSERT_TRUE(pump([&] { return token.has_value(); }));
    ASSERT_FALSE(token->empty()) << "no development token";
    std::optional<bool> rival;
    Global::vServer->loginFacebook([&](bool ok) { rival = ok; }, *token);
    ASSERT_TRUE(pump([&] { return rival.has_value(); }) && *rival) << trail();
    std::string rivalId = Global::vServer->vUser->vUserId;
    ASSERT_NE(rivalId, guestId);
    root->reconnectServer();
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }));
    ASSERT_EQ(Global::vServer->vUser->vUserId, guestId);
    settle(1000);

    Global::vMyFacebook = std::make_shared<MyFacebook>(std::make_unique<FakeSignIn>(true, *token));
    auto offerChoice = [&] {
        ASSERT_TRUE(press("bSettings"));
        ASSERT_TRUE(pump([&] { return popup<Settings>() && find("btConnectFacebook"); }));
        settle(600);
        ASSERT_TRUE(press("btConnectFacebook"));
        ASSERT_TRUE(pump([&] { return find("btChooseFacebook") != nullptr; })) << trail();
        settle(600);
    };
    offerChoice();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Global::vServer->vUser->vUserId, guestId) << "the device waits for the choice";
    EXPECT_EQ(backendView().userId, guestId) << "so does the backend";

    // A tap beside the popup closes it: both sides keep the guest.
    auto panel = popup<Settings>()->vScreen;
    rt::Rectangle b = panel->getBounds(stage.get());
    rt::Point beside(std::max(2.0, b.x - 10), b.y + b.height / 2);
    if (b.x < 12) beside = rt::Point(b.x + b.width / 2, b.y + b.height + 10);
    stage->input().mouseDown(beside.x, beside.y);
    stage->input().mouseUp(beside.x, beside.y);
    ASSERT_TRUE(pump([&] { return popup<Settings>() == nullptr; })) << "the popup did not close";
    EXPECT_EQ(Global::vServer->vUser->vUserId, guestId);
    EXPECT_EQ(backendView().userId, guestId) << "requests still act on the guest";
    EXPECT_EQ(store::value("login_type").toString(), "guest");

    // Chosen: both move to the social account's player.
    settle(800);
    offerChoice();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press("btChooseFacebook"));
    ASSERT_TRUE(pump([&] {
        return screen<Home>() && Global::vServer->vUser && Global::vServer->vUser->vUserId == rivalId;
    })) << trail();
    EXPECT_EQ(backendView().userId, rivalId);
    EXPECT_EQ(store::value("login_type").toString(), "facebook");
}

}  // namespace
}  // namespace accounttest
