#include <gtest/gtest.h>

#include "TestMatch.h"
#include "match/core/Numbers.h"

using match::DPoint;

namespace {

TEST(Field, ListOrderAndKickOff) {
    matchtest::TestMatch m;
    ASSERT_EQ(m.ctx.brobs().size(), 7u);
    int teams[] = {1, 1, 1, 2, 2, 2, 3};
    int positions[] = {1, 2, 3, 1, 2, 3, 0};
    DPoint kickOff[] = {{0, 300}, {-60, 330}, {60, 330}, {0, -300}, {60, -330}, {-60, -330}, {0, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m.body(i).vId, i);
        EXPECT_EQ(m.body(i).vTeam, teams[i]);
        EXPECT_EQ(m.body(i).vPosition, positions[i]);
        EXPECT_EQ(m.body(i).vPos, kickOff[i]) << i;
    }
    EXPECT_EQ(m.body(6).vRadius, 17 * 0.6);
    EXPECT_EQ(m.ctx.getBrob(3, 0).get(), &m.body(6));
    EXPECT_EQ(m.ctx.getBrob(1, 4), nullptr);
    ASSERT_EQ(m.ctx.vErrors.size(), 1u);
    EXPECT_EQ(m.ctx.vErrors[0], "VRN_Main.getBrob not found pTeam=1 pPosition=4");
}

TEST(Field, HitPointsAtFirstKickOff) {
    // Start 2 + ceil(v / 2), regen 2 + floor(v / 2).
    matchtest::TestMatch m(matchtest::teamDesc(0, 0, 0, 0, 3), matchtest::teamDesc());
    EXPECT_EQ(m.body(0).vHP, 4);
    EXPECT_EQ(m.body(0).vHPRegen, 3);
    EXPECT_EQ(m.body(3).vHP, 2);
}

TEST(Field, IncompleteTeamsAreReported) {
    match::MatchContext ctx;
    ctx.addTeam(1, match::VRN_Team::fromDescription(1, matchtest::teamDesc()));
    EXPECT_FALSE(ctx.prepareTeams());
    EXPECT_FALSE(ctx.terrain().isComplete());
    ASSERT_EQ(ctx.vErrors.size(), 1u);
    EXPECT_EQ(ctx.vErrors[0], "TerrainXXX.prepareBrobs vGame.vTeams.length=1");
}

TEST(Field, LeftWallOverlap) {
    matchtest::TestMatch m;
    auto& b = m.body(0);
    b.setPos(-200, 0);  // edge at -217
    m.field().checkWalls(b);
    EXPECT_EQ(b.vForce, (DPoint{100, 0}));
}

TEST(Field, GoalMouthElimination) {
    struct Case {
        double x, y;
        bool killed;
        bool pushed;
    } cases[] = {{89, -380, true, false},
                 {91, -380, false, true},
                 {89, -379.8, true, false},
                 {89, -379.79, false, false},
                 {-89, 380, true, false}};
    for (const auto& c : cases) {
        matchtest::TestMatch m;
        auto& ball = m.body(6);
        ball.vPos = DPoint{c.x, c.y};
        m.field().checkWalls(ball);
        EXPECT_EQ(ball.isKilled, c.killed) << c.x << "," << c.y;
        EXPECT_EQ(ball.vForce.y != 0, c.pushed) << c.x << "," << c.y;
    }
}

TEST(Field, Winner) {
    matchtest::TestMatch m;
    auto& f = m.field();
    const auto& list = m.ctx.brobs();
    EXPECT_EQ(f.getWinner(list), 0);
    for (int i = 3; i < 6; ++i) m.body(i).isKilled = true;
    EXPECT_EQ(f.getWinner(list), 1);
    for (int i = 0; i < 3; ++i) m.body(i).isKilled = true;
    EXPECT_EQ(f.getWinner(list), 3);
    // A ball goal takes precedence over an emptied side.
    m.body(6).isKilled = true;
    m.body(6).vPos = DPoint{0, 390};
    EXPECT_EQ(f.getWinner(list), 2);
}

TEST(Field, SuddenDeathWidening) {
    matchtest::TestMatch m;
    auto& f = m.field();
    int widths[] = {231, 282, 333, 384, 436, 436, 436};
    int frames[] = {2, 3, 4, 5, 6, 7, 7};
    for (int i = 0; i < 7; ++i) {
        f.updateSuddenDeath();
        EXPECT_EQ(f.vGoalWidth, widths[i]) << i;
        EXPECT_EQ(f.vGoalFrame, frames[i]) << i;
    }
    EXPECT_EQ(f.vGoalNbStep, 5);
    // With the goal spanning the whole width, the top line has no wall left.
    auto& b = m.body(0);
    b.setPos(-210, -360);
    f.checkWalls(b);
    EXPECT_EQ(b.vForce.y, 0);
    f.initDimensions();
    EXPECT_EQ(f.vGoalWidth, 180);
}

TEST(Field, TimeoutMarksAndSuddenDeathDecision) {
    matchtest::TestMatch m;
    // The local clock alone decides nothing: the other device may not have run out yet.
    m.ctx.vSuddenDeath = true;
    m.ctx.afterTurn(1);
    EXPECT_EQ(m.ctx.nextRound(), 0);
    m.ctx.vGoals[0] = 0;
    m.field().readTimeouts("0,0,0_timer,1,0_3,0,0_timer,2,12");
    EXPECT_TRUE(m.field().vTimeout1);
    EXPECT_FALSE(m.ctx.vSuddenDeathBothTeam);
    EXPECT_EQ(m.ctx.nextRound(), 0);
    EXPECT_FALSE(m.ctx.vSuddenDeathEffective);
    // An empty seconds field counts as 0.
    m.field().readTimeouts("3,0,0_timer,2,");
    EXPECT_TRUE(m.ctx.vSuddenDeathBothTeam);
    // Level score: the goals widen and the turn is played.
    EXPECT_EQ(m.ctx.nextRound(), 0);
    EXPECT_TRUE(m.ctx.vSuddenDeathEffective);
    EXPECT_EQ(m.field().vGoalWidth, 231);
    // A lead decides at once: side 1 leads, as seen from side 1 and from side 2.
    m.ctx.afterTurn(1);
    EXPECT_EQ(m.ctx.nextRound(), 1);
    m.ctx.setCurTeam(2);
    EXPECT_EQ(m.ctx.nextRound(), 2);
    EXPECT_EQ(m.field().vGoalWidth, 231);
}

TEST(Field, OrdersShownOnTheField) {
    matchtest::TestMatch m;
    m.body(4).isKilled = true;
    auto shown = m.field().parseOrders("0,100,-200_6,5,5_timer,1,0_extra,booster:0:1_3,0,100_4,1,1_timer,2,0");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, 0);
    EXPECT_EQ(shown[0].target, (DPoint{1, 298}));
    EXPECT_EQ(shown[1].id, 3);
    EXPECT_EQ(shown[1].target, (DPoint{0, -299}));
    EXPECT_TRUE(m.ctx.vSuddenDeathBothTeam);
    // Seen from side 2 the targets are mirrored.
    m.ctx.setCurTeam(2);
    shown = m.field().parseOrders("3,0,100_timer,2,5");
    EXPECT_EQ(shown.at(0).target, (DPoint{-0.0, 299}));
}

TEST(Field, BodyInRangeOfATouch) {
    matchtest::TestMatch m;
    auto& f = m.field();
    EXPECT_EQ(f.getBrobInRange(DPoint{0, 260}).get(), &m.body(0));  // 40 away
    EXPECT_EQ(f.getBrobInRange(DPoint{0, 259.99}), nullptr);        // 40.01 away
    EXPECT_EQ(f.getBrobInRange(DPoint{0, 0}), nullptr);             // the ball is nobody's
    EXPECT_EQ(f.getBrobInRange(DPoint{0, -300}), nullptr);          // the opponent's piece
    EXPECT_EQ(f.getBrobInRange(DPoint{-30, 330}).get(), &m.body(1));
    EXPECT_EQ(f.getBrobInRange(DPoint{-30, 315}).get(), &m.body(0));  // a tie goes to the earlier
    m.ctx.setCurTeam(2);
    EXPECT_EQ(f.getBrobInRange(DPoint{0, 300}).get(), &m.body(3));  // shown mirrored
}

TEST(Field, DepthOrder) {
    match::VRN_Brob a(1), b(2);
    a.setPos(0, 10);
    b.setPos(0, 20);
    EXPECT_EQ(match::TerrainXXX::sortOnY(a, b, false), -1);
    EXPECT_EQ(match::TerrainXXX::sortOnY(a, b, true), 1);
    b.setPos(5, 10);
    EXPECT_EQ(match::TerrainXXX::sortOnY(a, b, false), 0);
}

TEST(Field, EveryResultButNoneRestartsFromKickOff) {
    matchtest::TestMatch m;
    EXPECT_FALSE(m.ctx.afterTurn(0));
    EXPECT_TRUE(m.ctx.afterTurn(3));
    EXPECT_EQ(m.ctx.vGoals[0] + m.ctx.vGoals[1], 0);
    EXPECT_TRUE(m.ctx.afterTurn(2));
    EXPECT_EQ(m.ctx.vGoals[1], 1);
}

TEST(Field, TimeBank) {
    matchtest::TestMatch m;
    m.ctx.onTimebankDeactivate(0);
    EXPECT_FALSE(m.ctx.onTimebankReactivate(60000, true));  // no bank in this match
    m.ctx.startTimebank(30);
    m.ctx.onTimebankDeactivate(1000);
    EXPECT_FALSE(m.ctx.onTimebankReactivate(31000, true));
    EXPECT_EQ(m.ctx.vBankLeft, 0);
    m.ctx.onTimebankDeactivate(40000);
    EXPECT_TRUE(m.ctx.onTimebankReactivate(40001, true));
}

// A field that draws and a match with a clock, as the controller makes them: the field comes
// from the match's factory, and the turn preparation's delays go to the match's delayed call.
struct DrawnField : match::Foot2 {
    std::vector<std::string>& log;
    DrawnField(match::MatchContext& game, std::vector<std::string>& l) : Foot2(&game), log(l) {}
    void hideOutlines() override { log.push_back("hideOutlines"); }
};

struct ClockedMatch : match::MatchContext {
    std::vector<std::string> log;
    std::vector<std::function<void()>> due;
    ClockedMatch() : MatchContext([this](match::MatchContext& c) { return std::make_unique<DrawnField>(c, log); }) {}
    void delayedCall(double seconds, std::function<void()> fn) override {
        log.push_back("delay " + rt::numberToText(seconds));
        due.push_back(std::move(fn));
    }
    void tick() {
        auto calls = std::move(due);
        due.clear();
        for (auto& fn : calls) fn();
    }
};

TEST(Field, TurnPreparationThroughTheControllersSeams) {
    ClockedMatch ctx;
    ASSERT_NE(dynamic_cast<DrawnField*>(&ctx.terrain()), nullptr);
    ctx.addTeam(1, match::VRN_Team::fromDescription(1, matchtest::teamDesc()));
    ctx.addTeam(2, match::VRN_Team::fromDescription(2, matchtest::teamDesc()));
    ASSERT_TRUE(ctx.prepareTeams());
    int ready = 0;
    ctx.restartRound([&] { ++ready; });
    // Kick-off: outlines hidden, the callback delayed by 0 s, not called yet.
    EXPECT_EQ(ctx.log, (std::vector<std::string>{"hideOutlines", "delay 0"}));
    EXPECT_EQ(ready, 0);
    ctx.tick();
    EXPECT_EQ(ready, 1);
    // A turn within play waits 0.3 s while the pieces turn to the ball; a piece out of hit
    // points is knocked out at once, before the callback comes.
    ctx.brobs()[3]->vHP = 0;
    ctx.log.clear();
    EXPECT_EQ(ctx.nextRound([&] { ++ready; }), 0);
    EXPECT_EQ(ctx.log, (std::vector<std::string>{"hideOutlines", "delay 0.3"}));
    EXPECT_TRUE(ctx.brobs()[3]->vWounded);
    EXPECT_EQ(ready, 1);
    ctx.tick();
    EXPECT_EQ(ready, 2);
    ctx.tick();
    EXPECT_EQ(ready, 2);
}

TEST(Field, DelayedCallsWithoutAClockWaitForTheirRun) {
    matchtest::TestMatch m;
    int ready = 0;
    EXPECT_EQ(m.ctx.nextRound([&] { ++ready; }), 0);
    EXPECT_EQ(ready, 0);
    m.ctx.runDelayedCalls();
    EXPECT_EQ(ready, 1);
}

}  // namespace
