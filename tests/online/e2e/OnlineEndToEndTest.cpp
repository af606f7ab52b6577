// Two sessions against the local backend, started by the test on 127.0.0.1 with a
// throw-away data directory: guest sign-in, accounts, matchmaking, match creation,
// readiness, orders, goals, game over and the same rewards on both sides.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/BackendSettings.h"
#include "online/MyFacebook.h"
#include "online/Online.h"
#include "online/OnlineStartup.h"
#include "online/OnlineTestKit.h"
#include "online/Online_User.h"
#include "online/SocialSignIn.h"
#include "runtime/settings/Settings.h"
#include "support/LocalBackend.h"

namespace onlinetest {
namespace {

namespace fs = std::filesystem;

using testsupport::LocalBackend;

// One game instance: its own host (clock, network loop, store, settings) and its session.
struct Player {
    TempDir data;
    rt::HeadlessHost host;
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<Online> online;
    bool connected = false;
    bool signedIn = false;
    bool newPlayer = false;
    std::vector<std::string> infos;
    std::vector<std::pair<std::string, Json>> match;
    JsonPtr rewards;

    Player(const LocalBackend& backend, const rt::Settings& settings) {
        rt::Host::Scope scope(host);
        host.setSettings(&settings);
        rt::setDataDirectory(data.str());
        online = std::make_shared<Online>(shell);
        online->vServiceUrlLive = online->vServiceUrlPreview = backend.url;
        online->vApiSecret = backend.secret;
        shell->current = online.get();
    }
    ~Player() {
        rt::Host::Scope scope(host);
        online.reset();
    }
    // Runs `fn` as this instance: what it starts belongs to this instance's host.
    void as(const std::function<void()>& fn) {
        rt::Host::Scope scope(host);
        fn();
    }
    // The arguments of the last match message of that kind, or null.
    const Json* last(const std::string& info) const {
        for (auto it = match.rbegin(); it != match.rend(); ++it)
            if (it->first == info) return &it->second;
        return nullptr;
    }
    int count(const std::string& info) const {
        int n = 0;
        for (const auto& m : match) n += m.first == info;
        return n;
    }
};

class OnlineEndToEnd : public ::testing::Test {
protected:
    OnlineEndToEnd() : OnlineEndToEnd(LocalBackend::Options{}) {}
    explicit OnlineEndToEnd(const LocalBackend::Options& options) : backend(options) {}

    LocalBackend backend;
    rt::HeadlessHost setupHost;  // the settings are made under a host of their own
    rt::Settings settings;
    std::vector<Player*> players;

    void SetUp() override {
        ASSERT_TRUE(backend.ready()) << "the local backend did not start";
        backend::defineSettings(settings);
        settings.set("ca-file", backend.caFile);
    }

    // Runs both instances' frames on the real clock until `done` holds (or 20 s pass).
    bool pump(const std::function<bool()>& done) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::seconds(20)) return false;
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            if (ms < 1000.0 / rt::Host::DEFAULT_FRAME_RATE) continue;
            for (Player* p : players) p->host.advance(ms);
            last = now;
        }
        return true;
    }

    void connect(Player& p) {
        players.push_back(&p);
        p.as([&p] { p.online->init([&p](bool ok) { p.connected = ok; }, [] {}); });
    }
    void signInGuest(Player& p) {
        p.as([&p] {
            p.online->loginGuestAccount(
                [&p](const std::string&, bool isNew) {
                    p.signedIn = true;
                    p.newPlayer = isNew;
                },
                "IOS", Online::getUniqueId());
        });
    }
    void listen(Player& p) {
        p.as([&p] {
            p.online->initMatch(Online::MatchEventCallback(
                [&p](const MatchEvent& e) { p.match.emplace_back(e.name, e.args ? *e.args : Json()); }));
        });
    }
    // Connects both players and signs them in as new guests; whether both got that far.
    bool signInBoth(Player& a, Player& b) {
        connect(a);
        connect(b);
        if (!pump([&] { return a.connected && b.connected; })) return false;
        signInGuest(a);
        signInGuest(b);
        return pump([&] { return a.signedIn && b.signedIn; });
    }
    // Both players listen to the match and search: whether both were seated in one.
    bool searchBoth(Player& a, Player& b) {
        listen(a);
        listen(b);
        a.as([&] { a.online->startMatchmake([&a](const std::string& t) { a.infos.push_back(t); }); });
        b.as([&] { b.online->startMatchmake([&b](const std::string& t) { b.infos.push_back(t); }); });
        return pump([&] { return a.count("onSeatChange") && b.count("onSeatChange"); });
    }
    // Signs both players in and seats them in one match; returns them as seat 1 and seat 2.
    std::pair<Player*, Player*> seatTwo(Player& a, Player& b) {
        EXPECT_TRUE(signInBoth(a, b));
        EXPECT_TRUE(searchBoth(a, b)) << trail(a) << " / " << trail(b);
        return a.online->vSeat == 1 ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
    }
    // Runs the players' frames on the real clock for that long.
    void wait(std::chrono::milliseconds time) {
        auto end = std::chrono::steady_clock::now() + time;
        pump([&] { return std::chrono::steady_clock::now() >= end; });
    }
    static std::string trail(const Player& p) {
        std::string t;
        for (const auto& [info, args] : p.match) t += info + (args.is_null() ? "" : args.dump()) + "; ";
        return t;
    }
    // Both sides send one exchange; returns what both received.
    std::pair<std::string, std::string> exchange(Player& a, Player& b, int round, const std::string& textA,
                                                 const std::string& textB) {
        int before = a.count("onOrders");
        a.as([&] { a.online->sendOrders(round, textA); });
        b.as([&] { b.online->sendOrders(round, textB); });
        EXPECT_TRUE(pump([&] { return a.count("onOrders") > before && b.count("onOrders") > before; }))
            << "exchange " << round << ": " << trail(a) << " / " << trail(b);
        auto text = [](const Player& p) {
            const Json* args = p.last("onOrders");
            return args ? args->value("orders", "") : "";
        };
        return {text(a), text(b)};
    }
};

std::string sideOrders(int side, int seconds) {
    int first = (side - 1) * 3;
    std::string s;
    for (int i = 0; i < 3; ++i) s += std::to_string(first + i) + "," + std::to_string(10 * i - 5) + ",120_";
    return s + "timer," + std::to_string(side) + "," + std::to_string(seconds);
}

TEST_F(OnlineEndToEnd, TwoGuestsPlayAWholeMatchAndReadTheSameRewards) {
    Player a(backend, settings), b(backend, settings);
    ASSERT_TRUE(signInBoth(a, b));
    for (Player* p : {&a, &b}) {
        EXPECT_TRUE(p->newPlayer);
        ASSERT_TRUE(p->online->vUser);
        EXPECT_TRUE(p->online->vUser->isTeamReady()) << "a new account has a squad ready to play";
        EXPECT_FALSE(p->online->vUser->getTeamDesc().empty());
        EXPECT_GT(p->online->getXPForLevel(2), 0) << "the server tables arrived";
    }

    ASSERT_TRUE(searchBoth(a, b));
    EXPECT_EQ(a.online->vMatchId, b.online->vMatchId);
    EXPECT_EQ(a.online->vSeat + b.online->vSeat, 3);
    Player& seat1 = a.online->vSeat == 1 ? a : b;
    Player& seat2 = a.online->vSeat == 1 ? b : a;
    EXPECT_EQ((*seat1.last("onSeatChange"))["seat"], 1);
    EXPECT_EQ((*seat2.last("onSeatChange"))["seat"], 2);
    EXPECT_LT(seat1.online->vUser->vUserId, seat2.online->vUser->vUserId);

    bool ready1 = false, ready2 = false;
    seat1.as([&] { ready1 = seat1.online->sendReady(); });
    seat2.as([&] { ready2 = seat2.online->sendReady(); });
    ASSERT_TRUE(ready1 && ready2);
    ASSERT_TRUE(pump([&] { return seat1.count("onGameStart") && seat2.count("onGameStart"); }));
    EXPECT_EQ(*seat1.last("onGameStart"), *seat2.last("onGameStart"));
    EXPECT_EQ((*seat1.last("onGameStart"))["team1"]["player1"]["code"],
              Json::parse(seat1.online->vUser->getTeamDesc())["player1"]["code"]);

    // The exchanges of a match are numbered 1, 2, 3, ... : turn, goal, turn, goal, game over.
    auto turn1 = exchange(seat1, seat2, 1, sideOrders(1, 230), sideOrders(2, 231));
    EXPECT_EQ(turn1.first, sideOrders(1, 230) + "_" + sideOrders(2, 231));
    EXPECT_EQ(turn1.first, turn1.second);
    EXPECT_EQ(exchange(seat1, seat2, 2, "goal:1", "goal:1").first, "goal:1");
    // Quick chat reaches the other side only.
    seat1.as([&] { seat1.online->sendChatMessage("12"); });
    ASSERT_TRUE(pump([&] { return seat2.count("ChatMsg") > 0; }));
    EXPECT_EQ((*seat2.last("ChatMsg"))["senderId"], seat1.online->vUser->vUserId);
    exchange(seat1, seat2, 3, sideOrders(1, 220), sideOrders(2, 221));
    EXPECT_EQ(exchange(seat1, seat2, 4, "goal:1", "goal:1").second, "goal:1");
    EXPECT_EQ(exchange(seat1, seat2, 5, "gameover", "gameover").first, "gameover");

    seat1.as([&] { seat1.online->getRewards([&](const JsonPtr& r) { seat1.rewards = r; }); });
    seat2.as([&] { seat2.online->getRewards([&](const JsonPtr& r) { seat2.rewards = r; }); });
    ASSERT_TRUE(pump([&] { return seat1.rewards && seat2.rewards; }));
    EXPECT_EQ((*seat1.rewards)["winnerId"], seat1.online->vUser->vUserId);
    EXPECT_EQ((*seat2.rewards)["winnerId"], (*seat1.rewards)["winnerId"]);

    // The account reloads with the trophies the win brought.
    int before = seat1.online->vUser->vTrophy;
    bool reloaded = false;
    seat1.as([&] { seat1.online->loadUserDetails([&](bool ok) { reloaded = ok; }); });
    ASSERT_TRUE(pump([&] { return reloaded; }));
    EXPECT_GT(seat1.online->vUser->vTrophy, before);
}

// A backend whose request budget is small: a burst of 8 requests, refilled at 4 a second.
class OnlineBudgetEndToEnd : public OnlineEndToEnd {
protected:
    OnlineBudgetEndToEnd() : OnlineEndToEnd(budget()) {}
    static LocalBackend::Options budget() {
        LocalBackend::Options o;
        o.flags = {"--request-burst", "8", "--request-rate", "4"};
        return o;
    }
    // Spends the player's whole allowance at once (the checks cost nothing else).
    static void spendAllowance(Player& p) {
        p.as([&p] {
            for (int i = 0; i < 12; ++i) p.online->checkLeaver();
        });
    }
    static bool refusedThenSentAgain(const Player& p, const std::string& step) {
        for (const auto& [info, args] : p.match) {
            std::string trace = info == "Trace" ? args.value("trace", "") : "";
            if (trace.rfind(step + " Error=", 0) == 0 && trace.find("TOO_FAST") != std::string::npos &&
                trace.find("sent again") != std::string::npos)
                return true;
        }
        return false;
    }
};

// A player whose allowance is spent when the readiness and the orders go out: both are refused
// with "TOO_FAST", sent again once the budget allows, with the same exchange number, and the
// match goes on for both sides instead of being given away.
TEST_F(OnlineBudgetEndToEnd, RefusedReadinessAndOrdersAreSentAgainAndTheMatchGoesOn) {
    Player a(backend, settings), b(backend, settings);
    auto seats = seatTwo(a, b);
    Player* seat1 = seats.first;
    Player* seat2 = seats.second;
    ASSERT_TRUE(seat1->online->vMatchId && !seat1->online->vMatchId->empty());
    wait(std::chrono::milliseconds(2500));  // both allowances full again

    spendAllowance(*seat1);
    bool ready1 = false, ready2 = false;
    seat1->as([&] { ready1 = seat1->online->sendReady(); });
    seat2->as([&] { ready2 = seat2->online->sendReady(); });
    ASSERT_TRUE(ready1 && ready2);
    ASSERT_TRUE(pump([&] { return seat1->count("onGameStart") && seat2->count("onGameStart"); }))
        << trail(*seat1) << " / " << trail(*seat2);
    EXPECT_TRUE(refusedThenSentAgain(*seat1, "onSendReady")) << trail(*seat1);
    wait(std::chrono::milliseconds(2500));

    spendAllowance(*seat2);
    auto turn = exchange(*seat1, *seat2, 1, sideOrders(1, 230), sideOrders(2, 231));
    EXPECT_EQ(turn.first, sideOrders(1, 230) + "_" + sideOrders(2, 231));
    EXPECT_EQ(turn.first, turn.second);
    EXPECT_TRUE(refusedThenSentAgain(*seat2, "onSendOrders")) << trail(*seat2);
    // The next exchange follows with the next number: nothing was given away.
    wait(std::chrono::milliseconds(2500));
    auto next = exchange(*seat1, *seat2, 2, sideOrders(1, 220), sideOrders(2, 221));
    EXPECT_EQ(next.first, sideOrders(1, 220) + "_" + sideOrders(2, 221));
    for (Player* p : {seat1, seat2}) {
        EXPECT_EQ(p->count("onOpponentLeft"), 0) << trail(*p);
        EXPECT_EQ(p->count("onFatalError"), 0) << trail(*p);
    }
}

TEST_F(OnlineEndToEnd, SocialSignInThroughTheDevelopmentProvider) {
    Player p(backend, settings);
    connect(p);
    ASSERT_TRUE(pump([&] { return p.connected; }));
    MyFacebook fb(std::make_unique<DevSocialSignIn>(backend.host, backend.port, backend.caFile, "tester", "Tess"));
    std::string message;
    p.as([&] { fb.getLogin([&](const std::string& m) { message = m; }); });
    ASSERT_TRUE(pump([&] { return !message.empty(); }));
    ASSERT_TRUE(MyFacebook::isToken(message)) << message;
    int answers = 0;
    bool ok = false;
    p.as([&] {
        p.online->loginFacebook(
            [&](bool success) {
                ++answers;
                ok = success;
            },
            MyFacebook::tokenOf(message));
    });
    ASSERT_TRUE(pump([&] { return answers > 0; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.online->getDisplayName(), "Tess");
    // A token the backend did not issue is refused.
    p.as([&] { p.online->loginFacebook([&](bool success) { ok = success, ++answers; }, "local:forged"); });
    ASSERT_TRUE(pump([&] { return answers > 1; }));
    EXPECT_FALSE(ok);
}

TEST_F(OnlineEndToEnd, TheShellMakesAndConnectsTheSessionThroughItsRegistry) {
    OnlineStartup::bind();
    rt::HeadlessHost host;
    host.setSettings(&settings);
    Global::vServer = Global::vServerFactory();
    SessionLink* session = Global::serverLink();
    ASSERT_NE(session, nullptr);
    Global::vServer->vServiceUrlLive = backend.url;
    Global::vServer->vApiSecret = backend.secret;
    bool connected = false;
    session->init([&](bool ok) { connected = ok; }, [] {});
    auto start = std::chrono::steady_clock::now();
    while (!connected && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        host.step(1);
    }
    EXPECT_TRUE(connected);
    EXPECT_FALSE(session->isLogged());
    EXPECT_EQ(session->account(), nullptr);
    session->forceDisconnect();
    Global::vServer.reset();
    OnlineShell::bind(nullptr);
    Global::vServerFactory = nullptr;
    Global::vServerLink = nullptr;
}

}  // namespace
}  // namespace onlinetest
