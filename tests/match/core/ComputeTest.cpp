#include <gtest/gtest.h>

#include "TestMatch.h"
#include "match/core/VRN_Compute.h"

using match::DPoint;
using match::VRN_Compute;
using matchtest::TestMatch;

namespace {

TEST(VRN_Compute, NoOrdersNothingMoves) {
    TestMatch m;
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,0,0_1,0,0_2,0,0_timer,1,240_3,0,0_4,0,0_5,0,0");
    ASSERT_EQ(c.vMovie.size(), 151u);
    for (const auto& f : c.vMovie) {
        EXPECT_EQ(f.pos, c.vMovie[0].pos);
        EXPECT_TRUE(f.events.empty());
    }
    EXPECT_EQ(m.ctx.vCompute, nullptr);
}

TEST(VRN_Compute, IncompleteFieldIsNotPlayed) {
    match::MatchContext ctx;
    ctx.addTeam(1, match::VRN_Team::fromDescription(1, matchtest::teamDesc()));
    ASSERT_FALSE(ctx.prepareTeams());
    VRN_Compute c(&ctx, ctx.brobs(), "0,100,0_timer,1,5");
    EXPECT_EQ(c.vMovie.size(), 1u);
    EXPECT_EQ(c.getResult(), 0);
    EXPECT_EQ(ctx.vErrors.back(), "VRN_Compute incomplete list of bodies");
}

TEST(VRN_Compute, SingleOrderFirstStep) {
    // Force (8000, 0), speed 1600, damped 1587.2, moved 6.3488 -> 6.35.
    TestMatch m;
    m.body(0).setPos(0, 0);
    m.body(6).setPos(150, 150);
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,10000,0_timer,1,5");
    EXPECT_EQ(c.vMovie[1].pos[0], (DPoint{6.35, 0}));
    EXPECT_EQ(c.vMovie[0].pos[0], (DPoint{0, 0}));
    // The displayed bodies did not move.
    EXPECT_EQ(m.body(0).vPos, (DPoint{0, 0}));
}

TEST(VRN_Compute, ExtraDampingFromStep106) {
    TestMatch m;
    m.body(0).setPos(-200, 0);
    m.body(6).setPos(150, 150);
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,2000,0_timer,1,5");
    // Speeds recovered from the moves: 0.992 per step up to step 105, 0.992 * 0.976 after.
    auto move = [&](int k) { return c.vMovie[k].pos[0].x - c.vMovie[k - 1].pos[0].x; };
    EXPECT_NEAR(move(105) / move(104), 0.992, 0.01);
    EXPECT_NEAR(move(107) / move(106), 0.992 * 0.976, 0.01);
}

TEST(VRN_Compute, PlaybackReads) {
    TestMatch m;
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,0,-9000_timer,1,5_extra,booster:0:1");
    c.initResolution();
    auto first = c.getEvents(0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, "booster");
    EXPECT_TRUE(c.getEvents(0).empty());
    auto s = c.getPosAtPercentTime(0.004);  // 0.6 of the way from frame 0 to frame 1
    const auto& a = c.vMovie[0].pos[0];
    const auto& b = c.vMovie[1].pos[0];
    EXPECT_NEAR(s.pos[0].y, a.y + 0.6 * (b.y - a.y), 1e-9);
    auto end = c.getPosAtPercentTime(1);
    EXPECT_EQ(end.pos, c.vMovie.back().pos);
}

TEST(VRN_Compute, InactiveOverlappingBodiesStayUntilTouched) {
    TestMatch m;
    m.place({{0, 100}, {100, 0}, {120, 0}, {-150, -200}, {-150, -100}, {-150, 0}, {0, -200}});
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "3,0,0_timer,2,5");
    EXPECT_EQ(c.vMovie.back().pos[1], (DPoint{100, 0}));
    EXPECT_EQ(c.vMovie.back().pos[2], (DPoint{120, 0}));
    // An active body reaching one of them makes the pair's own contact count.
    VRN_Compute d(&m.ctx, m.ctx.brobs(), "0,9000,-9000_timer,1,5");
    EXPECT_NE(d.vMovie.back().pos[1], (DPoint{100, 0}));
    EXPECT_NE(d.vMovie.back().pos[2], (DPoint{120, 0}));
}

TEST(VRN_Compute, BallSoundDoesNotDependOnAnEarlierPreview) {
    TestMatch m;
    m.place({{0, 40}, {-60, 330}, {60, 330}, {0, -300}, {60, -330}, {-60, -330}, {0, 0}});
    std::string orders = "0,0,-5000_timer,1,5";
    // The preview of the aiming player touches the ball with piece 0 ...
    m.ctx.openOrderPhase();
    VRN_Compute preview(&m.ctx, m.ctx.brobs(), orders);
    m.ctx.closeOrderPhase();
    EXPECT_EQ(m.ctx.vLastBrobHittingBall, 0);
    // ... and the real turn still records the kick.
    VRN_Compute turn(&m.ctx, m.ctx.brobs(), orders);
    int kicks = 0;
    for (const auto& f : turn.vMovie)
        for (const auto& e : f.events) kicks += e.type == "soundBall";
    EXPECT_EQ(kicks, 1);
}

TEST(VRN_Compute, PreviewCostsNoHitPoints) {
    TestMatch m;
    m.place({{40, 0}, {-60, 330}, {60, 330}, {-40, 0}, {60, -330}, {-60, -330}, {150, 150}});
    std::string orders = "0,-9000,0_timer,1,5_3,5000,0_timer,2,5";
    m.ctx.openOrderPhase();
    VRN_Compute preview(&m.ctx, m.ctx.brobs(), orders);
    m.ctx.closeOrderPhase();
    for (const auto& f : preview.vMovie)
        for (const auto& e : f.events) EXPECT_NE(e.type, "setHP");
    EXPECT_EQ(preview.vBrobs[0]->vHP, 2);
}

TEST(VRN_Compute, ContactSounds) {
    // With hit points on, a contact between the sides costs hit points (the hard sound follows
    // the hit-point events); one within a side sounds soft. With hit points off, or in the
    // aiming preview, a contact makes no sound at all.
    struct Case {
        bool hitPoints;
        bool preview;
        int other;
        std::vector<std::string> types;  // the events of the first contact
    } cases[] = {{true, false, 3, {"setHP", "setHP", "impact", "soundImpact"}},
                 {true, false, 1, {"soundImpactSoft"}},
                 {false, false, 3, {}},
                 {true, true, 3, {}}};
    for (const auto& c : cases) {
        TestMatch m(matchtest::teamDesc(), matchtest::teamDesc(), c.hitPoints);
        m.place({{40, 0}, {-60, 330}, {60, 330}, {0, -300}, {60, -330}, {-60, -330}, {150, 150}});
        m.body(c.other).setPos(-40, 0);
        if (c.preview) m.ctx.openOrderPhase();
        VRN_Compute t(&m.ctx, m.ctx.brobs(), "0,-9000,0_timer,1,5");
        std::vector<std::string> first;
        for (const auto& f : t.vMovie) {
            if (!first.empty()) break;
            for (const auto& e : f.events)
                if (e.type != "soundWall") first.push_back(e.type);
        }
        EXPECT_EQ(first, c.types) << c.hitPoints << " " << c.preview << " " << c.other;
        // The contact happened all the same: the other piece was pushed.
        EXPECT_NE(t.vMovie.back().pos[c.other], (DPoint{-40, 0})) << c.hitPoints << " " << c.preview << " " << c.other;
    }
}

TEST(VRN_Compute, RecordStorageIsLentByTheMatch) {
    // One computation after another reuses the match's record storage (the previews of an
    // order phase); a computation that outlives its match keeps the storage alive itself.
    TestMatch m;
    const match::MatchFrame* first;
    {
        VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,100,0_timer,1,5");
        first = c.vMovie.data();
    }
    VRN_Compute again(&m.ctx, m.ctx.brobs(), "0,0,100_timer,1,5");
    EXPECT_EQ(again.vMovie.data(), first);
    EXPECT_EQ(again.vMovie[1].pos[0], (DPoint{0, 300.06}));
    std::unique_ptr<VRN_Compute> late;
    {
        TestMatch gone;
        late = std::make_unique<VRN_Compute>(&gone.ctx, gone.ctx.brobs(), "0,100,0_timer,1,5");
    }
    EXPECT_EQ(late->vMovie.size(), 151u);
    late.reset();
}

TEST(VRN_Compute, FacingIsComputedWhenRead) {
    TestMatch m;
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,9000,0_timer,1,5");
    // A fast step turns piece 0 towards +x: vCurOrientation 90 after setOrientation(0), so the
    // frame shows 0 (vCurOrientation - 90); it started facing the ball (straight up: -90 + 90).
    EXPECT_TRUE(c.vMovie[1].facing[0].vFromSpeed);
    EXPECT_EQ(c.vMovie[1].orientation(0), 0);
    EXPECT_EQ(c.vMovie[0].orientation(0), -90);
    EXPECT_EQ(c.vMovie[0].orientation(3), 90);
    auto s = c.getPosAtPercentTime(1.5 / 150);
    EXPECT_EQ(s.orientation(0), 0);
    // The copy ends with its facing computed, as the last frame shows it.
    EXPECT_FALSE(c.vBrobs[0]->vFacingPending);
    EXPECT_EQ(c.vBrobs[0]->vCurOrientation - 90, c.vMovie.back().orientation(0));
}

TEST(VRN_Compute, GoalTurnLeavesTheModelAtTheLastFrame) {
    TestMatch m;
    m.body(0).setPos(0, -300);
    m.body(3).setPos(-150, -200);
    m.body(6).setPos(0, -330);
    VRN_Compute c(&m.ctx, m.ctx.brobs(), "0,0,-9000_timer,1,5");
    ASSERT_EQ(c.getResult(), 1);
    c.applyToBodies(m.ctx.brobs());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(m.body(i).vPos, c.vMovie.back().pos[i]) << i;
    EXPECT_TRUE(m.body(6).isKilled);
    EXPECT_TRUE(m.ctx.afterTurn(1));
    m.ctx.restartRound();
    EXPECT_FALSE(m.body(6).isKilled);
    EXPECT_EQ(m.body(6).vPos, (DPoint{0, 0}));
}

TEST(VRN_Compute, BothSidesEmptiedRestartsFromKickOff) {
    TestMatch m;
    m.place({{-60, 340}, {0, 340}, {60, 340}, {-60, -340}, {0, -340}, {60, -340}, {0, 0}});
    VRN_Compute c(&m.ctx, m.ctx.brobs(),
                  "0,0,9000_1,0,9000_2,0,9000_timer,1,50_3,0,-9000_4,0,-9000_5,0,-9000_timer,2,50");
    ASSERT_EQ(c.getResult(), 3);
    c.applyToBodies(m.ctx.brobs());
    ASSERT_TRUE(m.ctx.afterTurn(3));
    m.ctx.restartRound();
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(m.body(i).canPlay()) << i;
    EXPECT_EQ(m.ctx.vGoals[0] + m.ctx.vGoals[1], 0);
}

}  // namespace
