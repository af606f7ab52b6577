// Golden turns: every scenario's record must equal its fixture (Scenarios.cpp sets them up).
// Some values are also checked by hand below, from the arithmetic of the bodies, so that the
// fixtures are not only the code's own output.
#include <gtest/gtest.h>

#include "Golden.h"
#include "Scenarios.h"

using match::DPoint;
using matchtest::GoldenTurn;

namespace {

TEST(Golden, EveryScenarioMatchesItsFixture) {
    for (const matchtest::Scenario& s : matchtest::goldenScenarios()) {
        SCOPED_TRACE(s.name);
        matchtest::expectGolden(s.name, s.record());
    }
}

TEST(Golden, KickOffAllSixOrdered) {
    GoldenTurn g = matchtest::kickOffAllSix();
    const auto& movie = g.turn->vMovie;
    // Worked example, piece 1 in step 1: order (40, -60) gives the force (3200, -4800), the
    // speed (640, -960), damped by 0.992 to (634.88, -952.32); the move is (2.53952, -3.80928),
    // rounded to (2.54, -3.81): from (-60, 330) to (-57.46, 326.19).
    EXPECT_EQ(movie[1].pos[1], (DPoint{-57.46, 326.19}));
    EXPECT_EQ(movie[0].pos[1], (DPoint{-60, 330}));
    // Piece 4 of side 2, order (-50, 70): speed (-800, 1120), damped (-793.6, 1111.04), move
    // (-3.1744, 4.44416) -> (-3.17, 4.44): from (60, -330) to (56.83, -325.56).
    EXPECT_EQ(movie[1].pos[4], (DPoint{56.83, -325.56}));
    EXPECT_EQ(movie.size(), 151u);
}

TEST(Golden, Goal) {
    GoldenTurn g = matchtest::goalTurn();
    const auto& movie = g.turn->vMovie;
    EXPECT_EQ(g.turn->getResult(), 1);
    // Worked example, piece 0 in step 1: order (0, -90) gives the force (0, -7200), the speed
    // -1440, damped to -1428.48; the move -5.71392 rounds to -5.71.
    EXPECT_EQ(movie[1].pos[0], (DPoint{0, -305.71}));
    // The decided turn ends with a frame that repeats the previous positions and holds only
    // the winner event, one step after the goal.
    const auto& last = movie.back();
    EXPECT_EQ(last.pos, movie[movie.size() - 2].pos);
    ASSERT_EQ(last.events.size(), 1u);
    EXPECT_EQ(last.events[0].type, "winner");
    EXPECT_EQ(last.events[0].step, static_cast<int>(movie.size()) - 1);
}

TEST(Golden, PieceEliminatedWhilePlayGoesOn) {
    GoldenTurn g = matchtest::pieceEliminated();
    EXPECT_EQ(g.turn->getResult(), 0);
    EXPECT_EQ(g.turn->vMovie.size(), 151u);
    EXPECT_TRUE(g.turn->vBrobs[3]->isKilled);
}

TEST(Golden, BothSidesEmptied) {
    GoldenTurn g = matchtest::bothSidesEmptied();
    const auto& movie = g.turn->vMovie;
    EXPECT_EQ(g.turn->getResult(), 3);
    // By hand: the speed starts at 1440 and is damped by 0.992 and rounded every step:
    // 1428.48, 1417.05, 1405.71, 1394.46, 1383.3, 1372.23; the moves (speed * 0.004, rounded)
    // are 5.71, 5.67, 5.62, 5.58, 5.53, 5.49: y = 373.6 after step 6. In step 7 the wall check
    // comes first: 370 - 373.6 - 17 = -20.6 < -20, so all six fall in step 7 (mirrored for
    // side 2), and frame 8 holds the winner 3.
    EXPECT_EQ(movie[6].pos[0].y, 373.6);
    EXPECT_EQ(movie[6].pos[3].y, -373.6);
    ASSERT_EQ(movie.size(), 9u);
    EXPECT_EQ(movie[7].events.size(), 6u);
}

TEST(Golden, WallContacts) {
    GoldenTurn g = matchtest::wallContacts();
    const auto& movie = g.turn->vMovie;
    // By hand: step 1 moves piece 0 by (-90, -30) * 16 * 0.992 * 0.004 = (-5.71392, -1.90464),
    // rounded (-5.71, -1.9). In step 11 it starts at x = -204.92, so the left wall's depth is
    // -204.92 + 216 - 17 = -5.92 and the sound's coefficient (5.92 - 5) / 5 = 0.184; piece 4
    // at 204.93 gives 216 - 204.93 - 17 = -5.93 and 0.186.
    EXPECT_EQ(movie[1].pos[0], (DPoint{-155.71, -1.9}));
    EXPECT_EQ(movie[10].pos[0].x, -204.92);
    const auto& e = movie[11].events;
    ASSERT_GE(e.size(), 2u);
    EXPECT_NEAR(e[0].number("coef"), 0.184, 1e-12);
    EXPECT_NEAR(e[1].number("coef"), 0.186, 1e-12);
}

TEST(Golden, StrongAgainstWeak) {
    // The first contact: equal and opposite speeds meet when the centres are closer than
    // (34 * 1.7 + 34 * 1) / 2 = 45.9; the weaker piece then takes the larger push.
    GoldenTurn g = matchtest::strongAgainstWeak();
    EXPECT_LT(g.turn->vMovie.back().pos[3].y, g.turn->vMovie.back().pos[0].y);
}

TEST(Golden, HitPointsCooldownAndKnockOut) {
    GoldenTurn g = matchtest::hitPoints();
    auto& m = *g.match;
    g.turn->applyToBodies(m.ctx.brobs());
    EXPECT_EQ(m.body(3).vHP, 0);
    EXPECT_EQ(m.body(0).vHP, 1);
    // Knocked out for the next turn, back with 3 hit points the turn after.
    EXPECT_EQ(m.ctx.nextRound(), 0);
    EXPECT_TRUE(m.body(3).vWounded);
    EXPECT_FALSE(m.body(3).canPlay());
    EXPECT_EQ(m.ctx.nextRound(), 0);
    EXPECT_EQ(m.body(3).vHP, 3);
}

TEST(Golden, GoalWidenedBySuddenDeath) {
    GoldenTurn g = matchtest::suddenDeathGoal();
    EXPECT_EQ(g.match->field().vGoalWidth, 231);
    EXPECT_EQ(g.turn->getResult(), 1);
    // The same turn on the normal goal: the ball hits the line beside the goal.
    matchtest::TestMatch normal;
    for (int i : {0, 3, 6}) normal.body(i).vPos = g.match->body(i).vPos;
    match::VRN_Compute c(&normal.ctx, normal.ctx.brobs(), "0,0,-9000_timer,1,0_3,0,0_timer,2,0");
    EXPECT_EQ(c.getResult(), 0);
}

TEST(Golden, BoosterExtra) {
    GoldenTurn g = matchtest::boosterExtra();
    const auto& events = g.turn->vMovie[0].events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, "booster");
    EXPECT_EQ(events[0].step, 0);
    EXPECT_EQ(events[0].text("team"), "0");
    EXPECT_EQ(events[0].text("num"), "2");
}

TEST(Golden, KillAndGoalInTheLastStep) {
    GoldenTurn g = matchtest::killAndGoalLastStep();
    auto& c = *g.turn;
    ASSERT_EQ(c.vMovie.size(), 152u);
    const auto& f150 = c.vMovie[150].events;
    ASSERT_GE(f150.size(), 2u);
    EXPECT_EQ(matchtest::eventText(f150[f150.size() - 2]), "killed step=150 id=1");
    EXPECT_EQ(matchtest::eventText(f150.back()), "killed step=150 id=6");
    EXPECT_EQ(matchtest::eventText(c.vMovie[151].events[0]), "winner step=151 winner=1");
    // Both are delivered by the playback's last read.
    c.initResolution();
    c.getEvents(149.5 / 150);
    auto last = c.getEvents(1);
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(last.back().type, "winner");
}

TEST(Golden, HalfwayRoundingTakesEveryOperationRoundedOnItsOwn) {
    // Step 11 starts at 3.71 with the speed 88.75: the move 88.75 * 0.004 rounds to
    // 0.35499999999999998, the sum to 4.0649999999999995, so the position rounds down to
    // 4.06. Fused, 3.71 + 88.75 * 0.004 would round once, to 4.0650000000000004, and give
    // 4.07 (the canary test checks the build switch; this golden checks the result).
    GoldenTurn g = matchtest::halfwayRounding();
    const auto& movie = g.turn->vMovie;
    EXPECT_EQ(movie[10].pos[0].x, 3.71);
    EXPECT_EQ(movie[11].pos[0].x, 4.06);
    EXPECT_EQ(movie[11].pos[0].x - movie[10].pos[0].x, 4.06 - 3.71);
}

TEST(Golden, AnyOrderOfTheItemsGivesTheSameTurn) {
    std::vector<std::string> r = matchtest::anyOrderRecords();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], r[0]);
    EXPECT_EQ(r[2], r[0]);
}

TEST(Golden, NoContactSoundsWithHitPointsOff) {
    GoldenTurn off = matchtest::noHitPoints();
    GoldenTurn on = matchtest::kickOffAllSix();
    int soft = 0;
    for (const auto& e : on.turn->vEvents) soft += e.type == "soundImpactSoft";
    EXPECT_GT(soft, 0);
    for (const auto& e : off.turn->vEvents) {
        EXPECT_NE(e.type, "soundImpactSoft");
        EXPECT_NE(e.type, "soundImpact");
        EXPECT_NE(e.type, "setHP");
    }
}

}  // namespace
