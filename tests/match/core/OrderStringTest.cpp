#include <gtest/gtest.h>

#include "TestMatch.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Compute.h"

using match::DPoint;
using match::OrderString;

namespace {

TEST(OrderString, SideWriter) {
    matchtest::TestMatch m;
    m.ctx.openOrderPhase();
    EXPECT_EQ(m.ctx.buildOrders(240), "0,0,0_1,0,0_2,0,0_timer,1,240");
    m.body(0).vArrowOrder = DPoint{1.25, -3.5};
    m.body(2).vArrowOrder = DPoint{-0.8, 4.41};
    m.ctx.addOrderExtra("booster:0:1");
    EXPECT_EQ(m.ctx.buildOrders(95), "0,125,-350_1,0,0_2,-80,441_timer,1,95_extra,booster:0:1");
    m.ctx.openOrderPhase();
    m.ctx.addOrderExtra("booster:0:0");
    m.ctx.addOrderExtra("booster:0:2");
    EXPECT_EQ(m.ctx.buildOrders(-3), "0,125,-350_1,0,0_2,-80,441_timer,1,0_extra,booster:0:0,booster:0:2");
    // Solo demo: the pieces of both sides, never the ball.
    m.ctx.vDemoSolo = true;
    m.ctx.openOrderPhase();
    EXPECT_EQ(m.ctx.buildOrders(10), "0,125,-350_1,0,0_2,-80,441_3,0,0_4,0,0_5,0,0_timer,1,10");
    m.ctx.vHasChallenge = true;
    EXPECT_EQ(m.ctx.buildOrders(10), "0,125,-350_1,0,0_2,-80,441_timer,1,10");
    EXPECT_EQ(OrderString::buildSide({}, 2, 7, ""), "_timer,2,7");
}

TEST(OrderString, ReaderTakesItemsApart) {
    auto r = OrderString::read("0,125,-350_1,0,0_timer,1,95_extra,booster:0:1,other_3,12.5,x7_timer,2,0");
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_EQ(r.pieces[0].id, 0);
    EXPECT_EQ(r.pieces[0].x, 1.25);
    EXPECT_EQ(r.pieces[0].y, -3.5);
    EXPECT_TRUE(r.refused.empty() == false);  // 3,12.5,x7: no digits in y
    ASSERT_EQ(r.timers.size(), 2u);
    EXPECT_FALSE(r.timers[0].timedOut);
    EXPECT_TRUE(r.timers[1].timedOut);
    ASSERT_EQ(r.boosters.size(), 1u);
    EXPECT_EQ(r.boosters[0].team, "0");
    EXPECT_EQ(r.boosters[0].num, "1");
    EXPECT_TRUE(OrderString::read("_timer,2,7").refused.empty());
    // An empty seconds field reads as 0, a missing one as no number.
    EXPECT_TRUE(OrderString::read("timer,1,").timers.at(0).timedOut);
    EXPECT_FALSE(OrderString::read("timer,1").timers.at(0).timedOut);
}

TEST(OrderString, BadItemsAreRefused) {
    struct Case {
        const char* orders;
        size_t pieces;
        size_t refused;
    } cases[] = {
        {"0,1,1__1,1,1_timer,1,5", 2, 1},                 // empty item
        {"-1,5,5_timer,1,5", 0, 1},                       // negative index
        {"x,5,5_timer,1,5", 0, 1},                        // no index
        {"0,5_timer,1,5", 0, 1},                          // missing coordinate
        {"0,NaN,5_timer,1,5", 0, 1},                      // no number
        {"0,99999999999999999999,5_timer,1,5", 0, 1},     // huge
        {"0,100001,0_timer,1,5", 0, 1},                   // beyond 1000 units
        {"0,1e5,0_timer,1,5", 1, 0},                      // read as 1 hundredth, like parseInt
        {"1000,1,1_timer,1,5", 0, 1},                     // index out of any list
        {"0,1,1_timer,3,5", 1, 1},                        // timer naming no side
        {"0,1,1_timer,1,5_extra,booster:2:0", 1, 1},      // booster of no side
        {"0,1,1_timer,1,5_extra,booster:0:x", 1, 1},      // malformed booster
        {"0,1,1_timer,1,5_3,1,1_timer,2,5_4,1,1", 3, 0},  // items after both timers are items
    };
    for (const auto& c : cases) {
        auto r = OrderString::read(c.orders);
        EXPECT_EQ(r.pieces.size(), c.pieces) << c.orders;
        EXPECT_EQ(r.refused.size(), c.refused) << c.orders;
    }
}

// The forces a turn computation's copies start with (before anything moves).
std::vector<DPoint> forcesOf(matchtest::TestMatch& m, const std::string& orders,
                             std::vector<std::string>* refused = nullptr) {
    match::VRN_Compute c(&m.ctx, m.ctx.brobs(), "");
    for (auto& b : c.vBrobs) b->resetSpeed();
    c.vRefused.clear();
    c.parseOrders(orders);
    std::vector<DPoint> f;
    for (auto& b : c.vBrobs) f.push_back(b->vForce);
    if (refused) *refused = c.vRefused;
    return f;
}

TEST(OrderString, ComputationAppliesEveryPieceItemToItsBody) {
    // Every piece item acts on the body its index names, whatever side wrote it and wherever
    // it stands; which side may order a piece is checked where the sender is known. Orders for
    // the ball or beyond the list are refused.
    matchtest::TestMatch m;
    std::vector<std::string> refused;
    auto f = forcesOf(m, "0,100,0_3,0,100_6,100,100_7,1,1_timer,1,5", &refused);
    EXPECT_EQ(f[0], (DPoint{80, 0}));
    EXPECT_EQ(f[3], (DPoint{0, 80}));
    EXPECT_EQ(f[6], (DPoint{0, 0}));
    EXPECT_EQ(refused, (std::vector<std::string>{"order for the ball 6", "no body 7"}));
    // Two items for one body add up.
    f = forcesOf(m, "2,100,0_2,50,25_timer,1,5");
    EXPECT_EQ(f[2], (DPoint{120, 20}));
}

TEST(OrderString, AnyOrderOfTheItemsGivesTheSameResult) {
    // The forces, the time-out marks and the boosters of a turn do not depend on the order of
    // its items: sides swapped, timers first, extras before the pieces, a solo demo's side
    // ordering all six pieces.
    const std::string canonical = "0,125,-350_1,3,4_2,0,0_timer,1,0_extra,booster:0:1_3,-7,9_4,0,0_5,100,-2_timer,2,7";
    const std::string variants[] = {
        "3,-7,9_4,0,0_5,100,-2_timer,2,7_0,125,-350_1,3,4_2,0,0_timer,1,0_extra,booster:0:1",
        "timer,2,7_timer,1,0_0,125,-350_extra,booster:0:1_3,-7,9_1,3,4_4,0,0_2,0,0_5,100,-2",
        "_extra,booster:0:1_5,100,-2_4,0,0_3,-7,9_2,0,0_1,3,4_0,125,-350_timer,1,0_timer,2,7",
    };
    matchtest::TestMatch m;
    auto forces = forcesOf(m, canonical);
    for (const std::string& v : variants) {
        EXPECT_EQ(forcesOf(m, v), forces) << v;
        auto r = OrderString::read(v);
        EXPECT_TRUE(r.refused.empty()) << v;
        ASSERT_EQ(r.boosters.size(), 1u) << v;
        EXPECT_EQ(r.boosters[0].team, "0");
        matchtest::TestMatch other;
        other.field().readTimeouts(v);
        EXPECT_TRUE(other.field().vTimeout1) << v;
        EXPECT_FALSE(other.field().vTimeout2) << v;
    }
    EXPECT_EQ(forcesOf(m, OrderString::join("", canonical)), forces);
}

}  // namespace
