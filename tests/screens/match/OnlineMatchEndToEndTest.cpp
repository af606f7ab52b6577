// Two games against one local backend, each in its own process (the shell's state is one per
// process), both driven by scripted touches that find the buttons by their instance names.
// The first starts as on a first run: the tutorial opens and its hidden skip ends it; the second
// has played the tutorial already. Both sign in as new guests from the account choice, press
// Play on the hub, wait on the matchmaking screen until the backend pairs them, and play a turn
// of the online match by pressing the launch button. Then the first clicks a quick-chat phrase,
// whose bubble both see, and forfeits through the quit button: it gets its rewards popup, the
// second is told that its opponent left and gets its own; closing the popups takes both back
// to the hub. After the welcome and after the match each hub shows the account the backend
// holds. Virtual time runs three times faster than
// the real clock, which the network keeps.
//
// And a found match that the backend does not create (the other player, a bare session of
// this process, dropped out before the creation): the game goes back to the hub, says so, and
// can search again. And an online match against such a session that the game loses on its
// time bank while in the background: the player who comes back is told so.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "app/Lang.h"
#include "app/MsgBox.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "art/ArtClasses.h"
#include "backend/BackendSettings.h"
#include "match/CoreLinksToGlobal.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/perso/PersoClasses.h"
#include "online/OnlineStartup.h"
#include "online/Online_User.h"
#include "runtime/input/InputRouter.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/render/Renderer.h"
#include "runtime/settings/Settings.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Login.h"
#include "screens/match/MatchScreens.h"
#include "screens/match/Matchmaking.h"
#include "screens/match/PlayOnline.h"
#include "screens/match/Tutorial.h"
#include "screens/team/TeamScreens.h"
#include "support/LocalBackend.h"
#include "support/StagePictures.h"

extern char** environ;

namespace accounttest {
namespace {

namespace fs = std::filesystem;

constexpr double SPEED = 3;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

using testsupport::LocalBackend;

// One player's game: the whole shell on a headless host, against the backend the parent
// started (its address in the environment). Not a test of this program: a player process
// runs it alone (see main below).
struct MatchPlayer : AccountTest {
    std::unique_ptr<rt::Settings> settings;
    int role = 0;

    void SetUp() override {
        role = std::atoi(env("BROBS_MATCH_ROLE").c_str());
        ASSERT_TRUE(role == 1 || role == 2) << "BROBS_MATCH_ROLE is 1 or 2";
        resetGlobals();
        rt::setProgramInfo({"brobs", BROBS_VERSION});
        rig = std::make_unique<onlinetest::Rig>();
        rig->online.reset();
        settings = std::make_unique<rt::Settings>();
        backend::defineSettings(*settings);
        defineAccountSettings(*settings);
        settings->set("backend-url", env("BROBS_MATCH_URL"));
        settings->set("ca-file", env("BROBS_MATCH_CA"));
        settings->set("app-secret", env("BROBS_MATCH_SECRET"));
        host().setSettings(settings.get());
        loadGameAssets();
        match::linkCoreToGlobal();
        match::registerPersoClasses();
        OnlineStartup::bind();
        registerAccountScreens();
        registerTeamScreens();
        registerMatchScreens();
        Lang::vDeviceLanguage = [] { return "en"; };
        Main::vAnalytics = analytics;
        stage = rt::make<rt::Stage>();
    }
    void TearDown() override {
        Main::vAnalytics = nullptr;
        AccountTest::TearDown();
        settings.reset();
    }
    // Runs frames until `done` holds (at most `seconds` of real time), virtual time running
    // SPEED times faster than the real clock.
    bool pump(const std::function<bool()>& done, double seconds = 40) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::duration<double>(seconds)) return false;
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            if (ms < 1000.0 / rt::Host::DEFAULT_FRAME_RATE) continue;
            host().advance(ms * SPEED);
            last = now;
        }
        return true;
    }
    void settle(double ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(ms / SPEED));
        pump([until] { return std::chrono::steady_clock::now() >= until; });
    }
    std::string trail() const {
        std::string t;
        for (const auto& l : rig->traces) t += l + "\n";
        return t.size() > 8000 ? t.substr(t.size() - 8000) : t;
    }
    void shoot(const std::string& name) {
        EXPECT_TRUE(testsupport::writeStageScreenshot(*stage, "matchscreens", name));
    }
    // A message box anywhere on the stage (null when none).
    std::shared_ptr<MsgBox> anyBox(rt::DisplayObject* from = nullptr) const {
        if (!from) from = stage.get();
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(from))
            for (const auto& child : c->children()) {
                if (auto box = std::dynamic_pointer_cast<MsgBox>(child)) return box;
                if (auto box = anyBox(child.get())) return box;
            }
        return nullptr;
    }
    // A tap on the launch button of the HUD, on its gauge.
    bool tapLaunch() {
        rt::DisplayObject* gauge = find("mcButtonLaunch");
        if (!gauge) return false;
        rt::Point p = gauge->localToGlobal(rt::Point(-62, 0));
        stage->input().mouseDown(p.x, p.y);
        step(1);
        stage->input().mouseUp(p.x, p.y);
        step(1);
        return true;
    }
    std::shared_ptr<PlayOnline> match() const { return screen<PlayOnline>(); }
    bool ordersOpen() const {
        auto m = match();
        return m && m->vGame && m->vGame->hasTouchControls() && find("mcButtonLaunch") != nullptr;
    }
    rt::DisplayObject* rewardPopup() const { return find("mcRewardPopup"); }
    // Once the hub's gains have played (their boxes closed), the account the hub shows is
    // the one the backend holds: level, experience, gold, trophies and cards.
    void expectTheBackendsAccount(const std::string& when);

    void play();
    void TestBody() override { play(); }
};

void MatchPlayer::expectTheBackendsAccount(const std::string& when) {
    SCOPED_TRACE(when);
    settle(3000);
    for (int i = 0; i < 6 && popup<MsgBox>(); ++i) {
        answerBox();
        settle(600);
    }
    settle(3000);
    auto view = [](const Online_User& u) {
        std::map<std::string, int> cards;
        for (const auto& [code, n] : u.vCards.value_or(std::map<std::string, int>{}))
            if (n != 0) cards[code] = n;
        return std::make_tuple(u.vUserId, u.vLevel, u.vXP, u.vHardCurrency, u.vTrophy, cards);
    };
    auto shown = view(*Global::vServer->vUser);
    std::optional<bool> loaded;
    Global::vServer->loadUserDetails([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(pump([&] { return loaded.has_value(); }) && *loaded) << trail();
    EXPECT_TRUE(view(*Global::vServer->vUser) == shown) << "the hub shows what the backend does not hold";
    EXPECT_GE(Global::vServer->vUser->vLevel, 2) << "a new account starts at the welcome's level";
}

void MatchPlayer::play() {
    if (role == 2) store::write("login_type", "tutorialdone");
    root = Main::start(*stage);
    if (role == 1) {
        // A first run: the tutorial opens; two quick taps on its hidden corner button end it.
        ASSERT_TRUE(pump([&] { return screen<Tutorial>() && find("btSkip"); })) << trail();
        settle(1500);
        shoot("tutorial_welcome");
        ASSERT_TRUE(press("btSkip"));
        ASSERT_TRUE(press("btSkip"));
        EXPECT_TRUE(::Login::isTutorialDone());
    }
    ASSERT_TRUE(pump([&] {
        auto login = screen<account::Login>();
        return login && login->vScreen;
    })) << "the account choice did not open: "
        << trail();
    settle(500);
    ASSERT_TRUE(press("btChoiceGuest"));
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }))
        << "the hub did not open: " << trail();
    settle(2500);
    for (int i = 0; i < 4 && popup<MsgBox>(); ++i) {
        answerBox();
        settle(300);
    }
    expectTheBackendsAccount("after the welcome");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press("btPlay")) << trail();
    ASSERT_TRUE(pump([&] { return screen<Matchmaking>() != nullptr; })) << trail();
    settle(1200);
    if (role == 1 && screen<Matchmaking>()) shoot("matchmaking");

    // The backend pairs the two players: the online match opens and the first turn asks for orders.
    ASSERT_TRUE(pump([&] { return ordersOpen(); }, 60)) << "no online match: " << trail();
    EXPECT_EQ(match()->vStatus, "Running");
    EXPECT_EQ(match()->vGame->vCurTeam, Global::vServer->vSeat);
    settle(600);
    if (role == 1) shoot("online_match");
    // First turn: the launch sends the orders; both sides' orders come back and the turn plays.
    ASSERT_TRUE(tapLaunch());
    ASSERT_TRUE(pump([&] { return match() && match()->vGame->vNbRound >= 2 && ordersOpen(); }, 60))
        << "the first turn did not come round: " << trail();
    EXPECT_EQ(match()->vWinner, 0);
    // Both players see the first turn come round before the first forfeits: the two processes
    // keep different paces (sanitizers, a loaded machine), and a forfeit seen first would end
    // the second's turn before it looked.
    fs::path sync = env("BROBS_MATCH_SYNC");
    std::ofstream marker(sync / ("round2-player" + std::to_string(role)));

    // Quick chat, as the mouse does it: the first player clicks the chat button, then a phrase
    // where it is written; both players see its bubble over the first player's pieces.
    if (role == 1) {
        ASSERT_TRUE(pump([&] { return fs::exists(sync / "round2-player2"); }, 60))
            << "the second player did not see the first turn come round";
        auto& hud = *match()->vGame->vInterface;
        ASSERT_TRUE(press("mcChatButton"));
        settle(400);
        ASSERT_NE(hud.vChatBox, nullptr) << "the chat button opens the window";
        press(*hud.vChatBox->txt3);
        EXPECT_EQ(hud.vBubbles.size(), 1u) << "the own bubble shows at once";
        settle(300);
        EXPECT_EQ(hud.vChatBox, nullptr) << "the window closes";
        shoot("chat_sent");
        ASSERT_TRUE(pump([&] { return fs::exists(sync / "chat-player2"); }, 30))
            << "the second player did not see the chat";
    } else {
        auto& hud = *match()->vGame->vInterface;
        ASSERT_TRUE(pump([&] { return !hud.vBubbles.empty(); }, 30)) << "no chat bubble: " << trail();
        settle(300);
        shoot("chat_received");
        std::ofstream seen(sync / "chat-player2");
    }

    if (role == 1) {
        // The forfeit: the quit button asks, "yes" gives the match away and shows the rewards.
        ASSERT_TRUE(press("mcQuitButton"));
        ASSERT_TRUE(pump([&] { return popup<MsgBox>() != nullptr; }));
        ASSERT_TRUE(answerBox(true));
        EXPECT_EQ(match()->vWinner, 3 - Global::vServer->vSeat);
    } else {
        // The opponent left: the notice, then the rewards of a won match.
        ASSERT_TRUE(pump(
            [&] {
                if (ordersOpen() && match()->vGame->vNbRound < 3) tapLaunch();
                return popup<MsgBox>() != nullptr;
            },
            60))
            << trail();
        ASSERT_TRUE(answerBox());
        EXPECT_EQ(match()->vWinner, Global::vServer->vSeat);
    }
    ASSERT_TRUE(pump([&] { return rewardPopup() != nullptr; }, 30)) << "no rewards: " << trail();
    settle(2500);
    shoot(role == 1 ? "rewards_lost" : "rewards_won");
    ASSERT_TRUE(press("mcRewardPopup"));
    ASSERT_TRUE(pump([&] { return screen<Home>() != nullptr; }, 30)) << "not back on the hub: " << trail();
    expectTheBackendsAccount(role == 1 ? "after the lost match" : "after the won match");
}

// The parent: the backend and the two players.
TEST(OnlineMatchEndToEnd, TwoPlayersMeetOnlineAndBothReachTheirRewards) {
    LocalBackend backend;
    ASSERT_FALSE(backend.url.empty()) << "the local backend did not start";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // Each player is a child process that ends with this test however it ends.
    std::unique_ptr<testsupport::ChildProcess> players[2];
    fs::path logs[2];
    for (int role = 1; role <= 2; ++role) {
        logs[role - 1] = backend.dir.path() / ("player" + std::to_string(role) + ".log");
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        vars.push_back("BROBS_MATCH_ROLE=" + std::to_string(role));
        vars.push_back("BROBS_MATCH_URL=" + backend.url);
        vars.push_back("BROBS_MATCH_CA=" + backend.caFile);
        vars.push_back("BROBS_MATCH_SECRET=" + backend.secret);
        vars.push_back("BROBS_MATCH_SYNC=" + backend.dir.str());
        players[role - 1] =
            std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{self}, logs[role - 1], vars);
        ASSERT_TRUE(players[role - 1]->ok()) << "player " << role << " did not start";
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    for (auto& player : players) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!player->wait(std::max(left, std::chrono::milliseconds(0)))) player->stop(std::chrono::milliseconds(0));
    }
    int status[2] = {players[0]->status(), players[1]->status()};
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(logs[i]);
        std::stringstream text;
        text << in.rdbuf();
        std::string out = text.str();
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0)
            << "player " << i + 1 << " failed:\n"
            << (out.size() > 12000 ? out.substr(out.size() - 12000) : out);
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << "player " << i + 1 << " did not play";
    }
}

// ---- a found match that the backend does not create --------------------------------------------

// The other player: a bare session on a host of its own (no screens), scripted by the test.
struct Opponent {
    TempDir data;
    rt::HeadlessHost host;
    std::shared_ptr<onlinetest::FakeShell> shell = std::make_shared<onlinetest::FakeShell>();
    std::shared_ptr<Online> online;
    bool connected = false;
    bool signedIn = false;
    bool matchFound = false;
    std::string deviceId;

    Opponent(const LocalBackend& backend, const rt::Settings& settings) {
        rt::Host::Scope scope(host);
        host.setSettings(&settings);
        rt::setDataDirectory(data.str());
        online = std::make_shared<Online>(shell);
        online->vServiceUrlLive = online->vServiceUrlPreview = backend.url;
        online->vApiSecret = backend.secret;
        shell->current = online.get();
        online->init([this](bool ok) { connected = ok; }, [] {});
    }
    ~Opponent() {
        rt::Host::Scope scope(host);
        online.reset();
    }
    void as(const std::function<void()>& fn) {
        rt::Host::Scope scope(host);
        fn();
    }
    std::string userId() const { return online->vUser ? online->vUser->vUserId : ""; }
};

// The game in this process against the local backend, its opponent a bare session. Frames run
// on the real clock, as the network does.
struct MatchmakingEndToEnd : AccountTest {
    LocalBackend backend;
    std::unique_ptr<rt::Settings> settings;
    std::unique_ptr<Opponent> other;

    void SetUp() override {
        ASSERT_FALSE(backend.url.empty()) << "the local backend did not start";
        resetGlobals();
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
        match::linkCoreToGlobal();
        match::registerPersoClasses();
        OnlineStartup::bind();
        registerAccountScreens();
        registerTeamScreens();
        registerMatchScreens();
        Lang::vDeviceLanguage = [] { return "en"; };
        Main::vAnalytics = analytics;
        stage = rt::make<rt::Stage>();
    }
    void TearDown() override {
        other.reset();
        Main::vAnalytics = nullptr;
        AccountTest::TearDown();
        settings.reset();
    }
    // Runs frames on the real clock until `done` holds (at most `seconds`); the game's own
    // clock only while `game` holds. A frame covers at most 50 ms, so that a step the game
    // makes 0.2 s after a message always comes in a later frame than the message.
    bool pump(const std::function<bool()>& done, double seconds = 20, bool game = true) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::duration<double>(seconds)) return false;
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            if (ms < 1000.0 / rt::Host::DEFAULT_FRAME_RATE) continue;
            ms = std::min(ms, 50.0);
            if (game) host().advance(ms);
            if (other) other->host.advance(ms);
            last = now;
        }
        return true;
    }
    void settle(double ms, bool game = true) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(ms));
        pump([until] { return std::chrono::steady_clock::now() >= until; }, 20, game);
    }
    std::string trail() const {
        std::string t;
        for (const auto& l : rig->traces) t += l + "\n";
        return t.size() > 8000 ? t.substr(t.size() - 8000) : t;
    }
    void shoot(const std::string& name) {
        EXPECT_TRUE(testsupport::writeStageScreenshot(*stage, "matchscreens", name));
    }
    // Another player, signed in as the guest of `deviceId` (a new guest when empty); the game's
    // host stays current.
    void newOpponent(std::string deviceId = "") {
        if (deviceId.empty()) deviceId = Online::getUniqueId();
        {
            rt::Host::Scope keep(host());
            other.reset();
            other = std::make_unique<Opponent>(backend, *settings);
        }
        ASSERT_TRUE(pump([&] { return other->connected; })) << "the other player did not connect";
        other->deviceId = deviceId;
        other->as([&] {
            other->online->loginGuestAccount([this](const std::string&, bool) { other->signedIn = true; }, "IOS",
                                             deviceId);
        });
        ASSERT_TRUE(pump([&] { return other->signedIn && !other->userId().empty(); }));
    }
};

TEST_F(MatchmakingEndToEnd, AFoundMatchThatTheBackendDoesNotCreateLeadsBackToTheHubWithTheErrorText) {
    // Two new guests: the game plays as the one whose id sorts first, so that it is seat 1, the
    // side that asks the backend to create the found game (seats follow the order of the ids);
    // the other is the bare session.
    newOpponent();
    if (HasFatalFailure()) return;
    const std::string firstDevice = other->deviceId, firstId = other->userId();
    newOpponent();
    if (HasFatalFailure()) return;
    std::string gameDevice = firstDevice;
    if (other->userId() < firstId) {
        gameDevice = other->deviceId;
        newOpponent(firstDevice);
        if (HasFatalFailure()) return;
    }
    // The game: that guest, stored as a returning player's, on the hub.
    store::write("tuto_step", 5);
    store::write("login_type", "guest");
    store::write("login_id", gameDevice);
    store::write("login_os", "IOS");
    root = Main::start(*stage);
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); })) << trail();
    settle(2500);
    for (int i = 0; i < 4 && popup<MsgBox>(); ++i) {
        answerBox();
        settle(300);
    }
    ASSERT_TRUE(other && other->userId() > Global::vServer->vUser->vUserId);
    other->as([&] {
        other->online->initMatch(Online::MatchEventCallback([this](const MatchEvent& e) {
            if (e.name == "MatchFound") other->matchFound = true;
        }));
        other->online->startMatchmake([](const std::string&) {});
    });
    ASSERT_TRUE(press("btPlay")) << trail();
    auto search = [&] { return screen<Matchmaking>(); };
    // The game is held on the frame in which the match is found: it creates the game 0.2 s later.
    ASSERT_TRUE(pump([&] { return search() && search()->vStatus == "MatchFound"; }, 30)) << trail();
    ASSERT_TRUE(pump([&] { return other->matchFound; }, 5, false));
    // Meanwhile the other player drops out; the backend sees its connection close.
    other->as([&] { other->online->forceDisconnect(); });
    settle(400, false);
    // The backend answers the creation without success: the session's "Match creation failed".
    ASSERT_TRUE(pump([&] { return screen<Home>() != nullptr && popup<MsgBox>() != nullptr; })) << trail();
    EXPECT_GE(traced("onServerInfo unknown info : onError:Match creation failed"), 1) << trail();
    EXPECT_EQ(boxText(), "Something went wrong. Please try again.");
    ASSERT_NE(Global::vTopBar, nullptr);
    EXPECT_TRUE(Global::vTopBar->visible()) << "the top bar is back";
    settle(600);
    shoot("matchmaking_creation_failed");
    ASSERT_TRUE(answerBox());
    // The hub and the search work again: a new search, left by its quit button.
    ASSERT_TRUE(press("btPlay"));
    ASSERT_TRUE(pump([&] { return search() && search()->vStatus == "Matchmake"; })) << trail();
    settle(500);
    ASSERT_TRUE(press("mcQuitButton"));
    ASSERT_TRUE(pump([&] { return screen<Home>() != nullptr; })) << trail();
}

// The game goes to the background during an online match and comes back after 43 s: its time
// bank of 30 s ran out, so the match is lost. The player is told so on the match screen, and
// only the answer takes the game back to the hub (signed in again); the opponent is told that
// the player left.
TEST_F(MatchmakingEndToEnd, AMatchLostOnItsTimeBankInTheBackgroundIsToldToThePlayerWhoComesBack) {
    newOpponent();
    if (HasFatalFailure()) return;
    // The opponent: its account with its squad (which its ready sends); it gets ready once the
    // match is created and sends no orders.
    bool opponentTold = false;
    std::optional<bool> loaded;
    other->as([&] {
        other->online->initMatch(Online::MatchEventCallback([this, &opponentTold](const MatchEvent& e) {
            if (e.name == "onSeatChange") other->online->sendReady();
            if (e.name == "onOpponentLeft") opponentTold = true;
        }));
        other->online->loadUserDetails([&](bool ok) { loaded = ok; });
    });
    ASSERT_TRUE(pump([&] { return loaded.has_value(); }) && *loaded) << "the opponent's account did not load";
    store::write("tuto_step", 5);
    store::write("login_type", "tutorialdone");
    root = Main::start(*stage);
    ASSERT_TRUE(pump([&] { return screen<account::Login>() && find("btChoiceGuest"); }, 30)) << trail();
    settle(500);
    ASSERT_TRUE(press("btChoiceGuest"));
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }, 30)) << trail();
    settle(2500);
    for (int i = 0; i < 6 && popup<MsgBox>(); ++i) {
        answerBox();
        settle(600);
    }
    // Both search (in the group of the game's version, which the game has set by now).
    other->as([&] { other->online->startMatchmake([](const std::string&) {}); });
    ASSERT_TRUE(press("btPlay")) << trail();
    auto match = [&] { return screen<PlayOnline>(); };
    ASSERT_TRUE(pump([&] { return match() && match()->vStatus == "Running" && find("mcButtonLaunch"); }, 60))
        << "no online match: " << trail();
    settle(500);

    // 43 s in the background: the game runs on (as a hidden window does), its clock ahead of
    // the real one.
    host().setActive(false);
    for (double away = 0; away < 43000; away += 50) {
        host().advance(50);
        if (static_cast<int>(away) % 1000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    host().setActive(true);
    ASSERT_TRUE(pump([&] { return popup<MsgBox>() != nullptr || screen<Home>() != nullptr; }, 20)) << trail();
    ASSERT_NE(popup<MsgBox>(), nullptr) << "the player came back to the hub without a word: " << trail();
    // The box waits for the player on the match screen; the lost connection does not take the
    // game away meanwhile.
    settle(3000);
    EXPECT_NE(match(), nullptr);
    ASSERT_NE(popup<MsgBox>(), nullptr);
    // The box of the lost match (its art is drawn as bitmaps: the text is the language's).
    EXPECT_EQ(traced("onTimeBankLost"), 1) << trail();
    EXPECT_EQ(Global::getText("txtTimeBankLost"),
              "You were away from the match for too long, so it counts as a defeat.");
    shoot("timebank_lost");
    EXPECT_TRUE(pump([&] { return opponentTold; }, 30, false)) << "the opponent was not told that the player left";
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(pump([&] { return screen<Home>() && Global::vServer && Global::vServer->isLogged(); }, 30))
        << "not back on the hub: " << trail();
}

}  // namespace
}  // namespace accounttest

// The test program; started with BROBS_MATCH_ROLE in its environment, one player of the
// two-process match instead: its game is registered with GoogleTest then, alone, so that its
// assertions, set-up and tear-down run as a test's and its report ends the player's log, and
// the program's own list of tests never holds it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("BROBS_MATCH_ROLE")) {
        ::testing::RegisterTest("MatchPlayer", "PlaysAnOnlineMatchFromTheFirstStartToTheRewards", nullptr, nullptr,
                                __FILE__, __LINE__,
                                []() -> accounttest::MatchPlayer* { return new accounttest::MatchPlayer; });
        GTEST_FLAG_SET(filter, "MatchPlayer.*");
    }
    return RUN_ALL_TESTS();
}
