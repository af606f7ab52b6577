/*
 * Checks the static helpers in Toolz against worked values: seeded random numbers, angles, text,
 * line geometry, dates, object dumps, tweens and display-object adjustments. Tests that need time
 * or randomness create a HeadlessHost first, then set its random source or move its clock by hand,
 * so results do not depend on real time. The seed and the trace hook are static and outlive a
 * single test, so the tests that rely on them set them before use. Tween tests must advance the
 * host before they look at the scale again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/Toolz.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/events/Lifetime.h"
#include "runtime/host/HeadlessHost.h"

using torvik::Toolz;

namespace {

// The state moves by state * 9301 + 49297 modulo 233280, and the result is the state over 233280,
// so a draw from 0 gives 49297 / 233280. The loop starts at the largest state, 233279, and checks
// that the state stays whole and the result stays below 1.
TEST(Toolz, SeededGenerator) {
    Toolz::setSeed(0);
    EXPECT_EQ(Toolz::random(), 49297.0 / 233280);
    Toolz::setSeed(233279);
    for (int i = 0; i < 1000; ++i) {
        double r = Toolz::random();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
        EXPECT_EQ(Toolz::vSeed, std::floor(Toolz::vSeed));
    }
    Toolz::setSeed(-5);
    EXPECT_GT(Toolz::random(), 0);  // negative states, absolute values
}

TEST(Toolz, SeedsOnceFromTheHost) {
    rt::HeadlessHost host;
    host.setRandomSource([] { return 0.25; });
    // A seed of -1 stands for "not seeded": the host's 0.25 becomes the state 250000, and the
    // first draw from it is 197537 / 233280.
    Toolz::setSeed(-1);
    double first = Toolz::random();
    EXPECT_EQ(first, std::fmod(250000.0 * 9301 + 49297, 233280) / 233280);
}

TEST(Toolz, Shuffle) {
    Toolz::setSeed(7);
    std::vector<int> empty;
    EXPECT_TRUE(Toolz::shuffleTab(empty).empty());
    std::vector<int> one{4};
    EXPECT_EQ(Toolz::shuffleTab(one), std::vector<int>{4});
    // Shuffling empties the list it is given, so a caller must keep the returned one.
    EXPECT_TRUE(one.empty());
    std::vector<int> many{1, 2, 3, 4, 5, 6};
    auto out = Toolz::shuffleTab(many);
    // The order depends on the seed; sorting shows only that no element was lost or repeated.
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Angles are kept above -180 and up to 180 inclusive, so -180 becomes 180. A difference takes the
// short way round: -170 - 170 = -340, plus 360 gives 20.
TEST(Toolz, Angles) {
    EXPECT_EQ(Toolz::limitAngle(-180), 180);
    EXPECT_EQ(Toolz::limitAngle(540), 180);
    EXPECT_EQ(Toolz::limitAngle(180), 180);
    EXPECT_EQ(Toolz::diffAngle(170, -170), 20);
    EXPECT_NEAR(Toolz::diffAngleRadian(3, -3), 2 * std::numbers::pi - 6, 1e-12);
    // Far-off and infinite angles end.
    double far = Toolz::limitAngle(1e300);
    // At 1e300 neighbouring doubles lie much further apart than 360, so a loop subtracting 360
    // would never change the value or end.
    EXPECT_GT(far, -180);
    EXPECT_LE(far, 180);
    EXPECT_TRUE(std::isinf(Toolz::limitAngle(INFINITY)));
}

TEST(Toolz, Trim) {
    EXPECT_EQ(Toolz::trim("   \t\n "), "");
    EXPECT_EQ(Toolz::trim("abc"), "abc");
    // Control characters are trimmed along with spaces, but the UTF-8 no-break space in the next
    // check is kept.
    EXPECT_EQ(Toolz::trim(" \x01 a b \r\n"), "a b");
    EXPECT_EQ(Toolz::trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");
}

TEST(Toolz, LineIntersection) {
    using P = Toolz::Pt;
    EXPECT_FALSE(Toolz::lineIntersectLine(P{0, 0}, P{1, 0}, P{0, 1}, P{1, 1}));
    auto x = Toolz::lineIntersectLine(P{0, 0}, P{2, 2}, P{0, 2}, P{2, 0});
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (P{1, 1}));
    EXPECT_FALSE(Toolz::lineIntersectLine(P{0, 0}, P{1, 1}, P{3, 0}, P{4, -1}));
    // The last argument, when false, extends the segments to full lines: y = x and x + y = 3 meet
    // at (1.5, 1.5), past the first segment's end at (1, 1).
    auto y = Toolz::lineIntersectLine(P{0, 0}, P{1, 1}, P{3, 0}, P{4, -1}, false);
    ASSERT_TRUE(y);
    EXPECT_EQ(*y, (P{1.5, 1.5}));
}

TEST(Toolz, Email) {
    EXPECT_TRUE(Toolz::isValidEmail("Ann.Lee@Example.COM"));
    // An address inside a longer text is enough, but its domain needs a dot.
    EXPECT_TRUE(Toolz::isValidEmail("write to a@b.fr today"));
    EXPECT_FALSE(Toolz::isValidEmail("a@b"));
    EXPECT_FALSE(Toolz::isValidEmail("no address"));
}

TEST(Toolz, DateAndChrono) {
    rt::HeadlessHost host;
    host.setWallClockMs(rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS);
    std::string d = Toolz::getDate();
    std::string t = Toolz::getDate(false);
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(d.substr(0, 5), "2026/");
    EXPECT_EQ(d.substr(d.size() - 8), t);
    Toolz::chronoStart();
    host.advance(1500);
    EXPECT_EQ(Toolz::chronoTrace("load"), "[Chrono] load : 1.5");
}

TEST(Toolz, ObjectDump) {
    std::vector<std::string> lines;
    Toolz::vTrace = [&](std::string_view l) { lines.emplace_back(l); };
    rt::Value o = rt::Value::newObject();
    o.set("a", 1);
    rt::Value inner = rt::Value::newObject();
    inner.set("b", "x");
    inner.set("self", inner);  // a loop
    o.set("c", inner);
    Toolz::traceObject(o);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"--- Object ---", "  a:1", "  c >", "   b:x", "   self >", "---- End ----"}));
    // The hook captures the local list by reference, so it must be cleared before the test
    // returns.
    Toolz::vTrace = nullptr;
    inner.set("self", rt::Value());
}

// A stand-in for a display object: scale properties and a lifetime.
struct Scaled : rt::Tweenable, rt::Lifetime {
    double sx = 0.5, sy = 0.5;
    bool getTweenProperty(const std::string& n, double& out) const override {
        if (n == "scaleX") out = sx;
        else if (n == "scaleY") out = sy;
        else return false;
        return true;
    }
    bool setTweenProperty(const std::string& n, double v) override {
        if (n == "scaleX") sx = v;
        else if (n == "scaleY") sy = v;
        else return false;
        return true;
    }
};

TEST(Toolz, Bumps) {
    rt::HeadlessHost host;
    Scaled s;
    Toolz::doBumpOnce(&s);
    // The bump starts from scale 1 whatever the scale was, here 0.5, peaks near 1.2 and is back at
    // 1 by 500 ms.
    EXPECT_EQ(s.sx, 1);
    host.advance(200);
    EXPECT_NEAR(s.sx, 1.2, 0.02);
    host.advance(300);
    EXPECT_EQ(s.sx, 1);
    EXPECT_EQ(s.sy, 1);
    Toolz::doBump(&s);
    host.advance(1100);
    EXPECT_TRUE(rt::Tween::isTweening(rt::TweenTarget(&s)));
    host.advance(200);
    EXPECT_EQ(s.sx, 1);
    EXPECT_FALSE(rt::Tween::isTweening(rt::TweenTarget(&s)));
}

TEST(Toolz, SmoothRotation) {
    auto s = rt::make<rt::Sprite>();
    s->setRotation(170);
    // The turn is the short difference over the divisor: 20 / 2 = 10, and 170 + 10 = 180. A
    // divisor of 0 leaves the rotation alone.
    Toolz::smoothRotation(*s, -170, 2);  // the shorter way goes through 180
    EXPECT_NEAR(s->rotation(), 180, 1e-9);
    Toolz::smoothRotation(*s, 0, 0);
    EXPECT_NEAR(s->rotation(), 180, 1e-9);
}

TEST(Toolz, RoundPositions) {
    auto root = rt::make<rt::Sprite>();
    auto inner = rt::make<rt::Sprite>();
    auto leaf = rt::make<rt::Shape>();
    root->setX(1.5);
    root->setY(-2.5);
    inner->setX(0.4);
    leaf->setX(2.6);
    leaf->setY(-0.5);
    inner->addChild(leaf);
    root->addChild(inner);
    Toolz::roundPositions(*root);
    EXPECT_EQ(root->x(), 2);
    // Halves round upwards, so -2.5 gives -2 and -0.5 gives 0, where std::round would give -3 and
    // -1. The root and nested children are all rounded.
    EXPECT_EQ(root->y(), -2);
    EXPECT_EQ(inner->x(), 0);
    EXPECT_EQ(leaf->x(), 3);
    EXPECT_EQ(leaf->y(), 0);
}

TEST(Toolz, TextReduce) {
    rt::HeadlessHost host;
    auto field = rt::make<rt::TextField>();
    field->setWidth(300);
    field->setHeight(40);
    field->setDefaultTextFormat(rt::TextFormat("DejaVu Sans", 20));
    field->setText("short");
    field->setY(10);
    Toolz::textReduce(*field);
    EXPECT_EQ(field->y(), 10);  // fits already: nothing changes
    field->setText("a much longer text that cannot fit in three hundred pixels at twenty");
    Toolz::textReduce(*field);
    double size = *field->getTextFormat().size;
    EXPECT_LT(size, 20);
    EXPECT_EQ(field->maxScrollH(), 0);
    // The field moves down by half of the size lost; a drop from 20 to 14 would put it at 13.
    EXPECT_EQ(field->y(), 10 + 0.5 * (20 - size));
    // A field that nothing fits in stops at the smallest size.
    field->setWidth(0);
    Toolz::textReduce(*field);
    EXPECT_EQ(*field->getTextFormat().size, Toolz::TEXT_MIN_SIZE);
}

TEST(Toolz, RandomInt) {
    rt::HeadlessHost host;
    host.setRandomSource([] { return 0.5; });
    Toolz t;
    EXPECT_EQ(t.randomInt(2, 4), 3);
}

}  // namespace
