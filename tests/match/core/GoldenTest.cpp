// Golden turns: each scenario sets up a field, computes one turn from a joined order string
// and compares the record with its fixture. Some values are also checked by hand below, from
// the arithmetic of the bodies, so that the fixtures are not only the code's own output.
#include <gtest/gtest.h>

#include "Golden.h"
#include "TestMatch.h"
#include "match/core/VRN_Compute.h"

using match::DPoint;
using match::VRN_Compute;
using matchtest::TestMatch;

namespace {

std::unique_ptr<VRN_Compute> compute(TestMatch& m, const std::string& orders) {
    return std::make_unique<VRN_Compute>(&m.ctx, m.ctx.brobs(), orders);
}

TEST(Golden, KickOffAllSixOrdered) {
    TestMatch m;
    auto c =
        compute(m, "0,0,-9000_1,4000,-6000_2,-3000,-8000_timer,1,240_3,0,9000_4,-5000,7000_5,2000,8500_timer,2,240");
    matchtest::expectGolden("kickoff_all_six", matchtest::recordText(*c));
    // Worked example, piece 1 in step 1: order (40, -60) gives the force (3200, -4800), the
    // speed (640, -960), damped by 0.992 to (634.88, -952.32); the move is (2.53952, -3.80928),
    // rounded to (2.54, -3.81): from (-60, 330) to (-57.46, 326.19).
    EXPECT_EQ(c->vMovie[1].pos[1], (DPoint{-57.46, 326.19}));
    EXPECT_EQ(c->vMovie[0].pos[1], (DPoint{-60, 330}));
    // Piece 4 of side 2, order (-50, 70): speed (-800, 1120), damped (-793.6, 1111.04), move
    // (-3.1744, 4.44416) -> (-3.17, 4.44): from (60, -330) to (56.83, -325.56).
    EXPECT_EQ(c->vMovie[1].pos[4], (DPoint{56.83, -325.56}));
    EXPECT_EQ(c->vMovie.size(), 151u);
}

TEST(Golden, Goal) {
    TestMatch m;
    m.body(0).setPos(0, -300);
    m.body(3).setPos(-150, -200);
    m.body(6).setPos(0, -330);
    auto c = compute(m, "0,0,-9000_timer,1,200");
    matchtest::expectGolden("goal", matchtest::recordText(*c));
    EXPECT_EQ(c->getResult(), 1);
    // Worked example, piece 0 in step 1: order (0, -90) gives the force (0, -7200), the speed
    // -1440, damped to -1428.48; the move -5.71392 rounds to -5.71.
    EXPECT_EQ(c->vMovie[1].pos[0], (DPoint{0, -305.71}));
    // The decided turn ends with a frame that repeats the previous positions and holds only
    // the winner event, one step after the goal.
    const auto& last = c->vMovie.back();
    const auto& before = c->vMovie[c->vMovie.size() - 2];
    EXPECT_EQ(last.pos, before.pos);
    ASSERT_EQ(last.events.size(), 1u);
    EXPECT_EQ(last.events[0].type, "winner");
    EXPECT_EQ(last.events[0].step, static_cast<int>(c->vMovie.size()) - 1);
}

TEST(Golden, PieceEliminatedWhilePlayGoesOn) {
    TestMatch m;
    m.body(3).setPos(0, -340);
    auto c = compute(m, "3,0,-9000_timer,2,100");
    matchtest::expectGolden("piece_eliminated", matchtest::recordText(*c));
    EXPECT_EQ(c->getResult(), 0);
    EXPECT_EQ(c->vMovie.size(), 151u);
    EXPECT_TRUE(c->vBrobs[3]->isKilled);
}

TEST(Golden, BothSidesEmptied) {
    TestMatch m;
    m.place({{-60, 340}, {0, 340}, {60, 340}, {-60, -340}, {0, -340}, {60, -340}, {0, 0}});
    auto c = compute(m, "0,0,9000_1,0,9000_2,0,9000_timer,1,50_3,0,-9000_4,0,-9000_5,0,-9000_timer,2,50");
    matchtest::expectGolden("both_emptied", matchtest::recordText(*c));
    EXPECT_EQ(c->getResult(), 3);
    // By hand: the speed starts at 1440 and is damped by 0.992 and rounded every step:
    // 1428.48, 1417.05, 1405.71, 1394.46, 1383.3, 1372.23; the moves (speed * 0.004, rounded)
    // are 5.71, 5.67, 5.62, 5.58, 5.53, 5.49: y = 373.6 after step 6. In step 7 the wall check
    // comes first: 370 - 373.6 - 17 = -20.6 < -20, so all six fall in step 7 (mirrored for
    // side 2), and frame 8 holds the winner 3.
    EXPECT_EQ(c->vMovie[6].pos[0].y, 373.6);
    EXPECT_EQ(c->vMovie[6].pos[3].y, -373.6);
    ASSERT_EQ(c->vMovie.size(), 9u);
    EXPECT_EQ(c->vMovie[7].events.size(), 6u);
}

TEST(Golden, WallContacts) {
    TestMatch m;
    m.body(0).setPos(-150, 0);
    m.body(4).setPos(150, -100);
    auto c = compute(m, "0,-9000,-3000_timer,1,200_4,9000,2000_timer,2,200");
    matchtest::expectGolden("wall_contacts", matchtest::recordText(*c));
    // By hand: step 1 moves piece 0 by (-90, -30) * 16 * 0.992 * 0.004 = (-5.71392, -1.90464),
    // rounded (-5.71, -1.9). In step 11 it starts at x = -204.92, so the left wall's depth is
    // -204.92 + 216 - 17 = -5.92 and the sound's coefficient (5.92 - 5) / 5 = 0.184; piece 4
    // at 204.93 gives 216 - 204.93 - 17 = -5.93 and 0.186.
    EXPECT_EQ(c->vMovie[1].pos[0], (DPoint{-155.71, -1.9}));
    EXPECT_EQ(c->vMovie[10].pos[0].x, -204.92);
    const auto& e = c->vMovie[11].events;
    ASSERT_GE(e.size(), 2u);
    EXPECT_NEAR(e[0].number("coef"), 0.184, 1e-12);
    EXPECT_NEAR(e[1].number("coef"), 0.186, 1e-12);
}

TEST(Golden, StrongAgainstWeak) {
    TestMatch m(matchtest::teamDesc(10, 0, 0), matchtest::teamDesc(0, 0, 0));
    m.body(0).setPos(0, 60);
    m.body(3).setPos(0, -60);
    m.body(6).setPos(150, 0);
    auto c = compute(m, "0,0,-9000_timer,1,200_3,0,9000_timer,2,200");
    matchtest::expectGolden("strong_vs_weak", matchtest::recordText(*c));
    // The first contact: equal and opposite speeds meet when the centres are closer than
    // (34 * 1.7 + 34 * 1) / 2 = 45.9; the weaker piece then takes the larger push.
    EXPECT_LT(c->vMovie.back().pos[3].y, c->vMovie.back().pos[0].y);
}

TEST(Golden, HitPointsCooldownAndKnockOut) {
    TestMatch m;
    m.body(0).setPos(40, 0);
    m.body(3).setPos(-40, 0);
    m.body(3).setHitPoints(1, 3);
    m.body(6).setPos(150, 150);
    auto c = compute(m, "0,-9000,0_timer,1,200_3,5000,0_timer,2,200");
    matchtest::expectGolden("hit_points", matchtest::recordText(*c));
    c->applyToBodies(m.ctx.brobs());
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
    std::string orders = "0,0,-9000_timer,1,0_3,0,0_timer,2,0";
    auto setUp = [](TestMatch& m) {
        m.body(0).setPos(100, -300);
        m.body(3).setPos(-150, -200);
        m.body(6).setPos(100, -330);
    };
    TestMatch normal;
    setUp(normal);
    EXPECT_EQ(compute(normal, orders)->getResult(), 0);  // the ball hits the line beside the goal
    TestMatch m;
    m.field().readTimeouts(orders);
    ASSERT_EQ(m.ctx.nextRound(), 0);
    ASSERT_EQ(m.field().vGoalWidth, 231);
    setUp(m);
    auto c = compute(m, orders);
    matchtest::expectGolden("sudden_death_goal", matchtest::recordText(*c));
    EXPECT_EQ(c->getResult(), 1);
}

TEST(Golden, BoosterExtra) {
    TestMatch m;
    auto c = compute(m, "0,1000,-2000_timer,1,100_extra,booster:0:2_3,0,0_4,0,0_5,0,0");
    matchtest::expectGolden("booster", matchtest::recordText(*c));
    ASSERT_EQ(c->vMovie[0].events.size(), 1u);
    EXPECT_EQ(c->vMovie[0].events[0].type, "booster");
    EXPECT_EQ(c->vMovie[0].events[0].step, 0);
    EXPECT_EQ(c->vMovie[0].events[0].text("team"), "0");
    EXPECT_EQ(c->vMovie[0].events[0].text("num"), "2");
}

}  // namespace

namespace {

TEST(Golden, KillAndGoalInTheLastStep) {
    TestMatch m;
    m.place({{0, -258}, {-60, 202}, {150, 300}, {-150, -200}, {-150, -100}, {-150, 0}, {0, -286}});
    auto c = compute(m, "0,0,-1850_1,0,3320_timer,1,10");
    matchtest::expectGolden("kill_and_goal_last_step", matchtest::recordText(*c));
    ASSERT_EQ(c->vMovie.size(), 152u);
    const auto& f150 = c->vMovie[150].events;
    ASSERT_GE(f150.size(), 2u);
    EXPECT_EQ(matchtest::eventText(f150[f150.size() - 2]), "killed step=150 id=1");
    EXPECT_EQ(matchtest::eventText(f150.back()), "killed step=150 id=6");
    EXPECT_EQ(matchtest::eventText(c->vMovie[151].events[0]), "winner step=151 winner=1");
    // Both are delivered by the playback's last read.
    c->initResolution();
    c->getEvents(149.5 / 150);
    auto last = c->getEvents(1);
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(last.back().type, "winner");
}

}  // namespace
