/*
 * Exercises the display tree through small hand-built scenes: moving children about, event order,
 * bounds and coordinate conversion, tweening by property name, and 3D projection. Each test makes
 * its own display objects. Expected numbers follow from positions and scales set a few lines above
 * them, and later checks in a test build on the state left by earlier ones, so an inserted step
 * can shift what follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/Trace.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/value/Numbers.h"

namespace rt {

namespace {

// The rectangle starts at the shape's own origin, so its local bounds are (0, 0, w, h) and any
// offset a test expects comes from positions it sets itself.
std::shared_ptr<Shape> box(double w, double h) {
    auto s = make<Shape>();
    s->graphics().beginFill(0);
    s->graphics().drawRect(0, 0, w, h);
    return s;
}

// The initialiser installs an empty sink and keeps the one it replaced; the destructor puts that
// back however the test ends, so later tests still trace.
struct Muted {
    TraceSink previous = setTraceSink({});
    ~Muted() { setTraceSink(previous); }
};

}  // namespace

TEST(DisplayList, AddingReparentsAndStageEventsReachTheSubtreeInOrder) {
    auto stage = make<Stage>();
    auto a = make<Sprite>();
    auto b = make<Sprite>();
    auto leaf = make<Shape>();
    // Joined before the listeners exist and while a is off the stage, so this step adds nothing to
    // the order.
    a->addChild(leaf);
    std::vector<std::string> order;
    a->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { order.push_back("a+"); });
    leaf->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { order.push_back("leaf+"); });
    leaf->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { order.push_back("leaf+2"); });
    leaf->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event& e) {
        order.push_back("leaf-");
        EXPECT_NE(static_cast<DisplayObject*>(e.target())->stage(), nullptr);  // still on stage while told
    });
    stage->addChild(a);
    EXPECT_EQ(leaf->stage(), stage.get());
    // b was never put on the stage, so the move brings a removal event but no second "leaf+".
    b->addChild(leaf);  // moves it off the stage
    EXPECT_EQ(leaf->parent(), b.get());
    EXPECT_EQ(a->numChildren(), 0);
    EXPECT_EQ(leaf->stage(), nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"a+", "leaf+", "leaf+2", "leaf-"}));
}

TEST(DisplayList, ChildListOperationsAndTheirMistakes) {
    Muted muted;
    auto c = make<Sprite>();
    auto x = make<Shape>(), y = make<Shape>(), z = make<Shape>();
    x->setName("x");
    c->addChild(x);
    c->addChild(y);
    c->addChildAt(z, 0);
    EXPECT_EQ(c->getChildIndex(z.get()), 0);
    // The order goes from z, x, y to x, y, z; the swap below then gives z, y, x.
    c->setChildIndex(z.get(), 2);
    EXPECT_EQ(c->getChildAt(2), z);
    EXPECT_EQ(c->getChildByName("x"), x);
    c->swapChildren(x.get(), z.get());
    EXPECT_EQ(c->getChildAt(0), z);
    EXPECT_TRUE(c->contains(y.get()));

    // Mistakes change nothing.
    EXPECT_EQ(c->getChildAt(7), nullptr);
    EXPECT_EQ(c->removeChildAt(-1), nullptr);
    EXPECT_EQ(c->addChildAt(make<Shape>(), 9), nullptr);
    auto inner = make<Sprite>();
    c->addChild(inner);
    EXPECT_EQ(inner->addChild(c), nullptr);  // no cycles
    EXPECT_EQ(c->addChild(c), nullptr);
    EXPECT_EQ(c->removeChild(make<Shape>()), nullptr);
    EXPECT_EQ(c->numChildren(), 4);

    // Both ends count: from z, y, x, inner this takes y and x, leaving z and inner.
    c->removeChildren(1, 2);
    EXPECT_EQ(c->numChildren(), 2);
    EXPECT_EQ(x->parent(), nullptr);
    c->removeChildren();
    EXPECT_EQ(c->numChildren(), 0);
}

TEST(DisplayList, BoundsSizesAndCoordinateConversions) {
    auto stage = make<Stage>();
    auto holder = make<Sprite>();
    stage->addChild(holder);
    holder->setX(100);
    holder->setY(50);
    holder->setScaleX(2);
    auto s = holder->addChild(box(10, 20));
    s->setX(5);
    // The shape's x of 5 is doubled by the holder: 100 + 2 * 5 = 110, and its width of 10 becomes
    // 20; y and height are unscaled.
    EXPECT_EQ(holder->getBounds(stage.get()), Rectangle(110, 50, 20, 20));
    EXPECT_EQ(s->getBounds(s.get()), Rectangle(0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(holder->width(), 20);
    Point g = s->localToGlobal({1, 1});
    EXPECT_DOUBLE_EQ(g.x, 112);
    EXPECT_DOUBLE_EQ(g.y, 51);
    Point l = s->globalToLocal(g);
    EXPECT_NEAR(l.x, 1, 1e-12);

    EXPECT_TRUE(holder->hitTestPoint(111, 51, true));
    EXPECT_FALSE(holder->hitTestPoint(109, 51, true));
    EXPECT_FALSE(holder->hitTestPoint(10, 10, false));

    s->setWidth(30);
    EXPECT_DOUBLE_EQ(s->scaleX(), 3);
    // After the quarter turn the width seen from outside is the old height of 20, while scaleX
    // keeps its 3.
    s->setRotation(90);
    EXPECT_DOUBLE_EQ(s->scaleX(), 3);
    EXPECT_NEAR(s->width(), 20, 1e-9);
    s->setRotation(270);
    EXPECT_DOUBLE_EQ(s->rotation(), -90);
    s->setX(NaN);  // ignored
    EXPECT_DOUBLE_EQ(s->x(), 5);
}

TEST(DisplayList, TweenablePropertiesAndThePropertyBag) {
    auto s = make<Sprite>();
    Tweenable& t = *s;
    EXPECT_TRUE(t.setTweenProperty("alpha", 0.25));
    EXPECT_TRUE(t.setTweenProperty("rotation", 45));
    double v = 0;
    EXPECT_TRUE(t.getTweenProperty("alpha", v));
    EXPECT_DOUBLE_EQ(v, 0.25);
    EXPECT_TRUE(t.getTweenProperty("rotation", v));
    EXPECT_DOUBLE_EQ(v, 45);
    EXPECT_FALSE(t.setTweenProperty("bogus", 1));
    // Setting z makes the sprite 3D; the rotation of 45 set while it was flat has to survive the
    // switch.
    EXPECT_TRUE(t.setTweenProperty("z", 10));
    EXPECT_TRUE(s->is3D());
    EXPECT_DOUBLE_EQ(s->z(), 10);
    EXPECT_NEAR(s->rotation(), 45, 1e-9);

    // The tween engine drives display objects by property name and lets them die freely.
    HeadlessHost host;
    auto moving = make<Sprite>();
    host.tweens().to(moving, 0.5, TweenVars().set("x", 100).set("scaleX", 2), host.now());
    host.advance(1000);
    EXPECT_DOUBLE_EQ(moving->x(), 100);
    EXPECT_DOUBLE_EQ(moving->scaleX(), 2);
    host.tweens().to(moving, 0.5, TweenVars().set("y", 100), host.now());
    // Drops the test's own handle with the tween still pending. The advance that follows has no
    // expectation: getting through it is the check.
    moving.reset();
    host.advance(1000);

    s->setProperty("vArgs", Value(7));
    EXPECT_TRUE(s->hasProperty("vArgs"));
    EXPECT_EQ(s->getProperty("vArgs").toNumber(), 7);
    EXPECT_TRUE(s->getProperty("none").isUndefined());
    EXPECT_TRUE(s->deleteProperty("vArgs"));
}

TEST(DisplayList, ThreeDObjectsProjectThroughTheirParentsProjection) {
    auto holder = make<Sprite>();
    PerspectiveProjection p;
    p.setProjectionCenter({0, 0});
    // So long a focal length makes perspective nearly vanish, which lets the result be compared
    // with a plain rotation within 0.1.
    p.setFocalLength(100000);
    holder->setPerspectiveProjection(p);
    auto layer = make<Sprite>();
    holder->addChild(layer);
    Matrix3D m;
    m.appendRotation(90, Vector3D::Y_AXIS);
    layer->setMatrix3D(m);
    auto marker = make<Sprite>();
    layer->addChild(marker);
    marker->setZ(50);
    // (0, 0, 50) turned 90 degrees about Y lands at x = 50 in the holder.
    Point g = marker->localToGlobal({0, 0});
    EXPECT_NEAR(g.x, 50, 0.1);
    EXPECT_NEAR(g.y, 0, 1e-6);
    layer->setMatrix3D(std::nullopt);
    EXPECT_FALSE(layer->is3D());
}

}  // namespace rt
