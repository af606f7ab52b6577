// The turn loop on a table and a screen that record what the driver asks: each order source
// through a whole turn and every result, the goal agreed over the backend, the exchange
// numbers, sudden death over the backend, the screen's gates, and the end of what the driver
// started when it stops or goes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/TurnDriver.h"
#include "runtime/host/HeadlessHost.h"

namespace {

using match::TurnDriver;

// A match that logs each call and keeps its callback until the test answers it.
struct Table : match::TurnTable {
    std::vector<std::string>& log;
    std::function<void()> kickOff;
    std::function<void(int)> turn;
    std::function<void(const std::string&)> orders;
    std::function<void(int)> played;
    int turns = 0, goals = 0;
    bool suddenDeath = false, level = true;
    int suddenDeathEnded = 0;

    explicit Table(std::vector<std::string>& l) : log(l) {}
    void restartRound(std::function<void()> cb, bool) override {
        log.push_back("kick-off");
        kickOff = std::move(cb);
    }
    void nextRound(std::function<void(int)> cb) override {
        turns += 1;
        log.push_back("turn " + std::to_string(turns));
        turn = std::move(cb);
    }
    void askOrders(std::function<void(const std::string&)> cb) override {
        log.push_back("ask");
        orders = std::move(cb);
    }
    void startResolution(const std::string& o, std::function<void(int)> cb) override {
        log.push_back("play " + o);
        played = std::move(cb);
    }
    int turnCount() const override { return turns; }
    int goalCount() const override { return goals; }
    void countGoal() override { goals += 1; }
    bool suddenDeathInPlay() const override { return suddenDeath; }
    bool scoresLevel() const override { return level; }
    void endSuddenDeath() override { suddenDeathEnded += 1; }
};

// A screen that shows each goal by asking for the next kick-off at once (or not).
struct Screen : match::TurnScreen {
    std::vector<std::string>& log;
    TurnDriver* driver = nullptr;
    bool goesOn = true, turnAllowed = true, goalGoesOn = true;
    int won = 0;

    explicit Screen(std::vector<std::string>& l) : log(l) {}
    bool turnGoesOn() const override { return goesOn; }
    bool beforeTurn() override { return turnAllowed; }
    void onGoal(int result) override {
        log.push_back("goal " + std::to_string(result));
        if (goalGoesOn) driver->afterGoal();
    }
    void onWaiting(bool waiting) override { log.push_back(waiting ? "wait" : "answer"); }
    int winner() const override { return won; }
    void onGameOver() override { log.push_back("game over"); }
    std::vector<std::string> traces;
    void trace(const std::string& line) override { traces.push_back(line); }
};

enum class Source { Local, Bot, Online };

struct Rig {
    rt::HeadlessHost host;
    std::vector<std::string> log;
    Table table{log};
    Screen screen{log};
    std::unique_ptr<TurnDriver> driver;

    explicit Rig(Source kind) {
        std::unique_ptr<match::OrderSource> source;
        if (kind == Source::Local) source = std::make_unique<match::LocalOrders>();
        if (kind == Source::Bot)
            source = std::make_unique<match::BotOrders>([](const std::string& mine) { return "bot(" + mine + ")"; });
        if (kind == Source::Online)
            source = std::make_unique<match::OnlineOrders>(
                [this](int number, const std::string& text) { log.push_back(std::to_string(number) + ">" + text); });
        driver = std::make_unique<TurnDriver>(table, screen, std::move(source));
        screen.driver = driver.get();
    }
    // The kick-off and the first turn up to its order phase.
    void upToOrders() {
        table.kickOff();
        table.turn(0);
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

TEST(TurnDriver, EachSourcePlaysATurnAndEachResultTakesItsBranch) {
    struct Row {
        Source source;
        int result;
        Log want;  // from the launch of turn 1 on
    };
    const Row rows[] = {
        {Source::Local, 0, {"play A", "turn 2"}},
        {Source::Local, 1, {"play A", "goal 1", "kick-off"}},
        {Source::Local, 3, {"play A", "goal 3", "kick-off"}},
        {Source::Bot, 0, {"play A_bot(A)", "turn 2"}},
        {Source::Bot, 2, {"play A_bot(A)", "goal 2", "kick-off"}},
        // Over the backend: the orders go out, both sides' come back; a goal is agreed first.
        {Source::Online, 0, {"wait", "1>A", "answer", "play A_B", "turn 2"}},
        {Source::Online, 2, {"wait", "1>A", "answer", "play A_B", "goal 2", "wait", "2>goal:2"}},
        {Source::Online, 3, {"wait", "1>A", "answer", "play A_B", "goal 3", "wait", "2>goal:3"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.source)) + " result " + std::to_string(r.result));
        Rig rig(r.source);
        rig.driver->restartRound();
        rig.upToOrders();
        EXPECT_EQ(rig.take(), (Log{"kick-off", "turn 1", "ask"}));
        rig.table.orders("A");
        if (r.source == Source::Online) rig.driver->onExchange("A_B");
        rig.table.played(r.result);
        EXPECT_EQ(rig.take(), r.want);
        EXPECT_EQ(rig.driver->lastResult(), r.result);
    }
}

TEST(TurnDriver, OverTheBackendExchangesAreNumberedWithoutGapsThroughGoalsAndTheGameOver) {
    Rig rig(Source::Online);
    rig.driver->restartRound();
    rig.upToOrders();
    rig.table.orders("t1");  // exchange 1
    rig.driver->onExchange("t1_x");
    rig.table.played(0);
    rig.table.turn(0);
    rig.table.orders("t2");  // exchange 2
    rig.driver->onExchange("t2_x");
    rig.table.played(1);  // goal: exchange 3, agreed, then the kick-off
    rig.driver->onExchange("goal:1");
    rig.table.kickOff();
    rig.table.turn(0);
    rig.table.orders("t3");  // exchange 4
    rig.driver->onExchange("t3_x");
    rig.screen.won = 2;
    rig.table.played(2);  // the deciding goal: exchange 5, then the game over as 6
    rig.driver->onExchange("goal:2");
    rig.driver->onExchange(TurnDriver::GAME_OVER);
    Log sent;
    for (const auto& line : rig.log)
        if (line.find('>') != std::string::npos || line == "game over" || line == "kick-off") sent.push_back(line);
    EXPECT_EQ(sent,
              (Log{"kick-off", "1>t1", "2>t2", "3>goal:1", "kick-off", "4>t3", "5>goal:2", "6>gameover", "game over"}));
    EXPECT_EQ(rig.table.goals, 2);
}

TEST(TurnDriver, SuddenDeathOverTheBackendEndsTheMatchOnceOneSideLeads) {
    struct Row {
        Source source;
        bool level;
        int earlierTurns;  // turns already begun under sudden death
        Log want;
        int ended;  // times sudden death's clock was stopped
    };
    const Row rows[] = {
        {Source::Online, true, 0, {"ask"}, 0},
        {Source::Online, false, 0, {"1>gameover"}, 1},
        {Source::Online, false, 1, {"1>gameover"}, 0},
        // On the device sudden death plays on: the count's own decision is not this loop's.
        {Source::Local, false, 0, {"ask"}, 0},
        {Source::Bot, false, 0, {"ask"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.source)) + (r.level ? " level" : " unequal"));
        Rig rig(r.source);
        rig.table.suddenDeath = true;
        rig.table.level = true;
        for (int i = 0; i < r.earlierTurns; ++i) rig.driver->askOrders();
        rig.table.level = r.level;
        rig.driver->restartRound();
        rig.table.kickOff();
        rig.take();
        rig.table.turn(1);
        EXPECT_EQ(rig.take(), r.want);
        EXPECT_EQ(rig.table.suddenDeathEnded, r.ended);
        EXPECT_EQ(rig.driver->suddenDeathTurns(), r.source == Source::Online ? r.earlierTurns + 1 : 0);
    }
}

// The loop writes its steps to the screen's log: each order phase with what the count said,
// each launch with its orders, and the sudden-death turn that ends the match.
TEST(TurnDriver, TheLoopLogsItsOrderPhasesLaunchesAndSuddenDeath) {
    Rig rig(Source::Online);
    rig.driver->restartRound();
    rig.upToOrders();
    rig.table.orders("0,1,2_timer,1,200");
    rig.driver->onExchange("0,1,2_timer,1,200_3,4,5_timer,2,190");
    rig.table.played(0);
    rig.table.suddenDeath = true;
    rig.table.level = false;
    rig.table.turn(2);
    EXPECT_EQ(rig.screen.traces, (Log{"askOrders pWinner=0", "onOrdersPlayed pOrders=0,1,2_timer,1,200",
                                      "askOrders pWinner=2", "vNbRoundInSuddenDeath=1"}));
}

TEST(TurnDriver, TheScreenGatesEveryStepAndMayTakeOverBeforeATurn) {
    Rig rig(Source::Local);
    rig.screen.turnAllowed = false;
    rig.driver->restartRound();
    rig.table.kickOff();
    EXPECT_EQ(rig.take(), (Log{"kick-off"})) << "the screen moved on: no turn counted";
    rig.screen.turnAllowed = true;
    rig.driver->nextRound();
    rig.screen.goesOn = false;  // the screen ended while the turn was being counted
    rig.table.turn(0);
    rig.driver->afterResolution(1);
    rig.driver->restartRound();
    EXPECT_EQ(rig.take(), (Log{"turn 1"}));
    // A kick-off without a turn after it (the tutorial's field reset).
    rig.screen.goesOn = true;
    rig.driver->restartRound(false);
    rig.table.kickOff();
    EXPECT_EQ(rig.take(), (Log{"kick-off"}));
}

TEST(TurnDriver, StoppingDropsWaitingStepsAndLateAnswersButNotTheGameOver) {
    Rig rig(Source::Online);
    rig.screen.goalGoesOn = false;
    int ran = 0;
    rig.driver->later(0.5, [&] { ++ran; });
    rig.host.advance(1000);
    ASSERT_EQ(ran, 1) << "a step of a running driver runs";
    ran = 0;
    rig.driver->later(1, [&] { ++ran; });
    rig.driver->restartRound();
    rig.upToOrders();
    rig.table.orders("A");
    rig.driver->onExchange("A_B");
    auto resolved = rig.table.played;  // the playback still running when the match ends
    rig.take();
    rig.driver->stop();
    rig.driver->later(0.5, [&] { ++ran; });
    rig.host.advance(2000);
    EXPECT_EQ(ran, 0);
    resolved(1);
    rig.driver->afterGoal();
    rig.driver->onExchange("goal:1");
    rig.driver->onExchange("C_D");
    rig.driver->restartRound();
    EXPECT_EQ(rig.take(), (Log{"answer", "answer"})) << "no goal, exchange, turn or kick-off after the end";
    rig.driver->onExchange(TurnDriver::GAME_OVER);
    EXPECT_EQ(rig.take(), (Log{"answer", "game over"}));
}

TEST(TurnDriver, NothingTheDriverStartedRunsOnceItIsGone) {
    Rig rig(Source::Local);
    int ran = 0;
    rig.driver->later(1, [&] { ++ran; });
    rig.driver->restartRound();
    auto kickOff = rig.table.kickOff;  // the match keeps the callback past the driver
    rig.driver.reset();
    rig.host.advance(2000);
    kickOff();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(rig.take(), (Log{"kick-off"}));
}

}  // namespace
