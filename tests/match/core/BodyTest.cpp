/*
 * Pins the numbers the match's physics and its pieces must give, mostly with exact comparison of
 * doubles, so a reordered multiplication or a changed rounding shows up as a failure. The first
 * half works on bare bodies: contacts add to a body's force, and a step then turns that force into
 * speed and movement. The second half covers what a piece adds: kicks, hit points, aiming, the
 * text form of orders, and cloning. Most tests build their own objects and need no match. Wall
 * sounds are the exception, since they are read back from a computation slot held by a match
 * context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestMatch.h"
#include "match/core/Dyna.h"
#include "match/core/VRN_Brob.h"
#include "match/core/VRN_Compute.h"

using match::DPoint;
using match::Dyna;
using match::VRN_Brob;

namespace {

TEST(DPoint, RootComparisonsAgreeWithTheRoot) {
    // The shortcuts decide from the squared length only where the rounded root cannot
    // disagree; around every bound's square, and around the edges of the band where the root
    // decides, they give what sqrt itself gives.
    const double bounds[] = {0, 1, 5, 34, 34.17, 300, 1500, 20000, 0x1p-30, 1e150};
    for (double m : bounds) {
        double m2 = m * m;
        // Infinity and NaN stay last because the loop below takes only the first six as centres.
        // They are probed as they stand: a NaN length must answer false to both questions, as
        // comparing its root does.
        std::vector<double> probes = {0,        1,  m, m2, m2 * (1 + match::ROOT_MARGIN), m2 * (1 - match::ROOT_MARGIN),
                                      INFINITY, NAN};
        // Walks a copy, because the body appends to probes and growing a vector invalidates its
        // iterators. Each centre adds its 40 nearest doubles on either side; below 0 the walk
        // stays at 0, so no probe is negative.
        for (double centre : std::vector<double>(probes.begin(), probes.begin() + 6)) {
            double up = centre, down = centre;
            for (int k = 0; k < 40; ++k) {
                probes.push_back(up = std::nextafter(up, INFINITY));
                probes.push_back(down = std::nextafter(down, 0.0));
            }
        }
        for (double s : probes) {
            EXPECT_EQ(match::rootAbove(s, m), std::sqrt(s) > m) << s << " " << m;
            EXPECT_EQ(match::rootBelow(s, m), std::sqrt(s) < m) << s << " " << m;
        }
    }
}

TEST(Dyna, OneStepFromRestUnderForce) {
    // 400 / 5 = 80; damping multiplies by 1 + (0.2 * -10) * 0.004 = 0.992: 79.36;
    // the move is 79.36 * 0.004 = 0.31744, rounded to 0.32.
    Dyna d;
    d.vForce = DPoint{400, 0};
    d.update(0.004);
    EXPECT_EQ(d.vSpeed.x, 79.36);
    EXPECT_EQ(d.vPos.x, 0.32);
    // The step uses up the force, so contacts must add it afresh before each update.
    EXPECT_EQ(d.vForce, (DPoint{0, 0}));
}

TEST(Dyna, SlowBodyStopsInTheSameStep) {
    // 0.7 * 0.992 = 0.6944 -> 0.69; length 0.976 < 1: stopped before it moves.
    Dyna d;
    d.vSpeed = DPoint{0.7, 0.7};
    d.update(0.004);
    EXPECT_EQ(d.vSpeed, (DPoint{0, 0}));
    EXPECT_EQ(d.vPos, (DPoint{0, 0}));
}

TEST(Dyna, FroundRoundsHalfUpInDoublePrecision) {
    DPoint p{1.005, -0.125};
    Dyna::fround(p);
    EXPECT_EQ(p.x, 1.0);  // 1.005 * 100 is 100.49999...
    // -0.125 * 100 is exactly -12.5, and a half goes up, towards positive infinity: -12, not -13.
    EXPECT_EQ(p.y, -0.12);
}

TEST(Dyna, AttributesGiveCoefficients) {
    Dyna d;
    // Both coefficients rise by 0.07 a point, from 1 and from 0.9: attribute 3 gives 1 + 0.21 =
    // 1.21 and 0.9 + 0.21 = 1.11.
    struct Case {
        double a, mass, input;
    } cases[] = {{0, 1, 0.9}, {10, 1.7, 1.6}, {3, 1.21, 1.11}, {100, 8, 7.9}};
    for (const auto& c : cases) {
        d.setAttributeForce(c.a);
        d.setAttributeSpeed(c.a);
        EXPECT_EQ(d.vCoefMass, c.mass) << c.a;
        EXPECT_EQ(d.vCoefInput, c.input) << c.a;
    }
}

TEST(Dyna, ContactDistanceIsExclusive) {
    Dyna a, b;
    b.setPos(34, 0);
    EXPECT_FALSE(a.onSmoothCollision(b));
    EXPECT_EQ(a.vForce, (DPoint{0, 0}));
    b.setPos(33.99, 0);
    EXPECT_TRUE(a.onSmoothCollision(b));
}

TEST(Dyna, EqualBodiesGetOppositeForces) {
    // d = 30, L = 34, S = 5: k = (-4 * 5) / 30, p = (30k, 0) = (-20, 0) up to rounding;
    // forces p * 80 and -p * 80.
    Dyna a, b;
    b.setPos(30, 0);
    ASSERT_TRUE(a.onSmoothCollision(b));
    // Repeats the expected order of operations, since the comparisons below are exact; the round
    // figure -1600 is only held to within 1e-9.
    double k = ((30.0 - 34.0) * 5.0) / 30.0;
    EXPECT_EQ(a.vForce.x, ((30 * k) * 1) * 80);
    EXPECT_EQ(b.vForce.x, ((30 * k) * -1) * 80);
    EXPECT_NEAR(a.vForce.x, -1600, 1e-9);
    EXPECT_EQ(a.vForce.y, 0);
    EXPECT_NEAR(a.vCompressRatio, 30.0 / 34.0, 1e-15);
}

// At distance 0 the usual push would divide by zero and has no direction, so a fixed axis stands
// in and the ratio must stay finite.
TEST(Dyna, CoincidentCentresArePushedApartAlongX) {
    Dyna a, b;
    a.setPos(5, 5);
    b.setPos(5, 5);
    ASSERT_TRUE(a.onSmoothCollision(b));
    // The full overlap 34 times the stiffness 5, this body towards -x, the other towards +x.
    EXPECT_EQ(a.vForce, (DPoint{-34 * 5 * 80, 0}));
    EXPECT_EQ(b.vForce, (DPoint{34 * 5 * 80, 0}));
    EXPECT_TRUE(std::isfinite(a.vCompressRatio));
    a.update(0.004);
    b.update(0.004);
    EXPECT_LT(a.vPos.x, b.vPos.x);
}

// A computation slot to record into: an empty turn that has finished, put back in place.
struct Recorder {
    // Declared before comp, which is built from its context and is destroyed first.
    matchtest::TestMatch m;
    match::VRN_Compute comp{&m.ctx, {}, ""};
    Recorder() { m.ctx.vCompute = &comp; }
    // The context outlives comp, so its pointer is cleared before comp goes.
    ~Recorder() { m.ctx.vCompute = nullptr; }
};

TEST(Dyna, WallContactSoundAndPush) {
    struct Case {
        double depth;
        bool sound;
        double coef;
    } cases[] = {{-4, false, 0}, {-7.5, true, 0.5}, {-12, true, 1}};
    for (const auto& c : cases) {
        // A new match for each case, so that no force or event carries over from the one before.
        Recorder r;
        VRN_Brob& b = r.m.body(0);
        b.onTunnelCollision(1, 0, c.depth);
        auto events = r.comp.eventsLastStep();
        ASSERT_EQ(events.size(), c.sound ? 1u : 0u) << c.depth;
        if (c.sound) {
            EXPECT_EQ(events[0].type, "soundWall");
            EXPECT_EQ(events[0].number("coef"), c.coef);
        }
        // Depth is negative inside the wall, so the push follows the normal: -4 gives +400.
        EXPECT_EQ(b.vForce.x, -(c.depth * 1) * 100);
    }
}

TEST(Dyna, WallSquash) {
    Dyna d;
    d.onTunnelCollision(1, 0, -4);
    // Half the depth counts: 17 + 2 = 19, 19 / 17 is about 1.118, and 2 less that is 0.882.
    EXPECT_EQ(d.vCompressRatio, 2 - (17 + -4 * -0.5) / 17);  // about 0.882
    EXPECT_NEAR(d.vCompressRatio, 0.882, 0.001);
}

TEST(VRN_Brob, KickCoefficients) {
    VRN_Brob strong(1, 10), weak(2, 0), mighty(1, 40), ball(3);
    EXPECT_EQ(strong.vCoefMass, 1.7);
    EXPECT_EQ(weak.vCoefMass, 1);
    // Swapping the two pieces mirrors the result about 1: 1.44 and 0.56, or 1.8 and 0.2. A ball on
    // either side gives the neutral 1.
    EXPECT_NEAR(strong.getKickCoef(strong, weak), 1.44, 1e-12);
    EXPECT_NEAR(strong.getKickCoef(weak, strong), 0.56, 1e-12);
    EXPECT_EQ(strong.getKickCoef(mighty, weak), 1.8);
    EXPECT_EQ(strong.getKickCoef(weak, mighty), 0.2);
    EXPECT_EQ(strong.getKickCoef(ball, weak), 1);
    EXPECT_EQ(strong.getKickCoef(weak, ball), 1);
    EXPECT_EQ(ball.vCoefInput, 0.9);
}

TEST(VRN_Brob, HitPointCooldown) {
    VRN_Brob a(1), b(2);
    b.vId = 3;
    a.setHitPoints(3, 2);
    EXPECT_TRUE(a.removeHP(b));
    for (int i = 0; i < 9; ++i) {
        a.onStepUpdateHit();
        EXPECT_FALSE(a.removeHP(b)) << i;
    }
    a.onStepUpdateHit();  // the tenth step ends the cooldown
    EXPECT_TRUE(a.removeHP(b));
    EXPECT_EQ(a.vHP, 1);
    a.vHP = 0;
    // With the cooldown cleared, the refusal below can only come from having no hit points left.
    a.vHitFrom.clear();
    EXPECT_FALSE(a.removeHP(b));
    EXPECT_EQ(a.vHP, 0);
}

TEST(VRN_Brob, KnockOutThenRecovery) {
    VRN_Brob a(1);
    a.setHitPoints(0, 3);
    // The first check at 0 points knocks the piece out; the next one brings it back with the
    // second value given to setHitPoints, here 3.
    a.checkWound();
    EXPECT_TRUE(a.vWounded);
    match::MatchContext ctx;
    a.setGame(&ctx);
    EXPECT_FALSE(a.canPlay());
    a.checkWound();
    EXPECT_FALSE(a.vWounded);
    EXPECT_EQ(a.vHP, 3);
    EXPECT_TRUE(a.canPlay());
}

TEST(VRN_Brob, AimIsLimitedBySpeed) {
    VRN_Brob slow(1, 0, 0), fast(1, 0, 10);
    slow.aimAt(DPoint{250, 0});
    fast.aimAt(DPoint{0, 250});
    // The reach is 90 at speed 0 and 160 at speed 10. A longer aim keeps its direction and is cut
    // to that length; a shorter one, such as (3, 4), is kept whole.
    EXPECT_EQ(slow.vArrowOrder, (DPoint{90, 0}));
    EXPECT_EQ(fast.vArrowOrder, (DPoint{0, 160}));
    slow.aimAt(DPoint{3, 4});
    EXPECT_EQ(slow.vArrowOrder, (DPoint{3, 4}));
}

TEST(VRN_Brob, SideTwoAimsInFieldCoordinates) {
    match::MatchContext ctx;
    ctx.setCurTeam(2);
    VRN_Brob b(2);
    b.setGame(&ctx);
    b.setPos(0, -300);        // shown at (0, 300)
    b.aimAt(DPoint{0, 250});  // towards the top of the screen
    // On screen the aim is 250 - 300 = -50, which side two's turned view makes 50 in the field.
    // The x of -0.0 equals 0, and the order must write it without a sign.
    EXPECT_EQ(b.vArrowOrder, (DPoint{-0.0, 50}));
    EXPECT_EQ(b.getOrder(), "0,5000");
}

// Values are written in hundredths, halves rounded up: -0.015 is -1.5 and gives -1. A result of
// minus zero and NaN are both written as 0.
TEST(VRN_Brob, FormatValue) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{-0.125, "-12"}, {1.005, "100"}, {-0.004, "0"}, {0.005, "1"},   {-0.005, "0"},      {-0.015, "-1"},
                 {0, "0"},        {-0.0, "0"},    {1.25, "125"}, {-3.5, "-350"}, {std::nan(""), "0"}};
    for (const auto& c : cases) EXPECT_EQ(VRN_Brob::formatValue(c.v), c.text) << c.v;
}

TEST(VRN_Brob, UnformatValue) {
    // Reading stops at the point: 12 hundredths. Text without a number, or beyond the limit of
    // 100000, gives NaN instead of a clamped value, so callers must check for it.
    EXPECT_EQ(VRN_Brob::unformatValue("12.5"), 0.12);
    EXPECT_EQ(VRN_Brob::unformatValue("-350"), -3.5);
    EXPECT_TRUE(std::isnan(VRN_Brob::unformatValue("abc")));
    EXPECT_TRUE(std::isnan(VRN_Brob::unformatValue("")));
    EXPECT_TRUE(std::isnan(VRN_Brob::unformatValue("99999999999999999999999")));
    EXPECT_TRUE(std::isnan(VRN_Brob::unformatValue("100001")));
    EXPECT_EQ(VRN_Brob::unformatValue("100000"), 1000);
}

TEST(VRN_Brob, BallSpeedLimit) {
    VRN_Brob ball(3), piece(1);
    ball.vSpeed = DPoint{2000, 0};
    piece.vSpeed = DPoint{2000, 0};
    ball.beforeUpdate();
    piece.beforeUpdate();
    EXPECT_EQ(ball.vSpeed.x, 1500);
    EXPECT_EQ(piece.vSpeed.x, 2000);
}

TEST(VRN_Brob, CloneStartsAtRest) {
    VRN_Brob b(2, 4, 5, 6);
    b.vId = 4;
    b.vPosition = 2;
    b.vName = "N";
    b.setPos(10, 20);
    b.vSpeed = DPoint{5, 5};
    b.vArrowOrder = DPoint{1, 1};
    b.setHitPoints(5, 4);
    b.vHitFrom.set(1, 3);
    b.vWounded = true;
    // Differs from the default 17, so a clone that lost the radius would be noticed.
    b.setRadius(10.2);
    auto c = b.clone();
    EXPECT_EQ(c->vId, 4);
    EXPECT_EQ(c->vPosition, 2);
    EXPECT_EQ(c->vName, "N");
    EXPECT_EQ(c->vPos, b.vPos);
    EXPECT_EQ(c->vRadius, 10.2);
    EXPECT_EQ(c->vCoefMass, b.vCoefMass);
    EXPECT_EQ(c->vHP, 5);
    EXPECT_EQ(c->vSpeed, (DPoint{0, 0}));
    EXPECT_EQ(c->vArrowOrder, (DPoint{0, 0}));
    EXPECT_TRUE(c->vHitFrom.empty());
    EXPECT_FALSE(c->vWounded);
}

// The stored angle is the given one plus 90, brought back into one turn: -270 + 90 = -180 is kept
// as 180.
TEST(VRN_Brob, OrientationRange) {
    VRN_Brob b(1);
    b.setOrientation(90);
    EXPECT_EQ(b.vCurOrientation, 180);
    b.setOrientation(-270);
    EXPECT_EQ(b.vCurOrientation, 180);
    b.setOrientation(-90);
    EXPECT_EQ(b.vCurOrientation, 0);
}

}  // namespace
