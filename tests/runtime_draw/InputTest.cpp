/*
 * Drives the stage's input router with pointer, touch and wheel positions and checks which object
 * is told, in what order and with which local coordinates. Calls such as mouseDown act at once,
 * while the post variants wait in a queue until the host steps a frame. Scenes are filled squares
 * with known corners, so a target follows from which squares hold the point and which was added
 * last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/input/InputRouter.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"

namespace rt {

namespace {

// The square is drawn from the local origin, so a local coordinate is the stage coordinate minus x
// and y, as long as the parent sits at (0, 0).
std::shared_ptr<Sprite> button(double x, double y, double size) {
    auto s = make<Sprite>();
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRect(0, 0, size, size);
    s->setX(x);
    s->setY(y);
    return s;
}

}  // namespace

TEST(Input, TopmostHitHonoursMouseEnabledAndMouseChildren) {
    auto stage = make<Stage>();
    auto panel = button(0, 0, 100);
    auto child = button(10, 10, 20);
    auto leaf = make<Shape>();
    leaf->graphics().beginFill(0);
    leaf->graphics().drawRect(50, 50, 10, 10);
    panel->addChild(child);
    panel->addChild(leaf);
    stage->addChild(panel);
    auto cover = button(0, 0, 15);
    stage->addChild(cover);
    InputRouter& in = stage->input();

    // Cover, child and panel all hold (12, 12); cover was added to the stage last and wins.
    EXPECT_EQ(in.targetAt(12, 12), cover.get());
    EXPECT_EQ(in.targetAt(20, 20), child.get());
    EXPECT_EQ(in.targetAt(55, 55), panel.get());  // a shape's hit goes to its container
    EXPECT_EQ(in.targetAt(500, 500), stage.get());

    cover->setMouseEnabled(false);  // looked through
    EXPECT_EQ(in.targetAt(12, 12), child.get());
    // The child no longer counts as a target, but its hit still falls to the panel; with the panel
    // disabled too, the whole group drops out and the stage is left.
    panel->setMouseChildren(false);
    EXPECT_EQ(in.targetAt(20, 20), panel.get());
    panel->setMouseEnabled(false);
    EXPECT_EQ(in.targetAt(20, 20), stage.get());
    panel->setMouseEnabled(true);
    panel->setMouseChildren(true);
    child->setVisible(false);
    EXPECT_EQ(in.targetAt(20, 20), panel.get());

    // Clipping by a scroll rectangle also clips hits.
    panel->setScrollRect(Rectangle(0, 0, 40, 40));
    // (55, 55) is on the panel's fill but outside the 40 by 40 rectangle.
    EXPECT_EQ(in.targetAt(55, 55), stage.get());
}

TEST(Input, EventsGoThroughCaptureTargetAndBubble) {
    auto stage = make<Stage>();
    auto panel = button(0, 0, 100);
    auto child = button(10, 10, 20);
    panel->addChild(child);
    stage->addChild(panel);
    std::vector<std::string> order;
    stage->addEventListener(
        MouseEvent::MOUSE_DOWN, [&](Event&) { order.push_back("stage capture"); }, true);
    panel->addEventListener(
        MouseEvent::MOUSE_DOWN, [&](Event&) { order.push_back("panel capture"); }, true);
    child->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event& e) {
        auto& m = static_cast<MouseEvent&>(e);
        EXPECT_DOUBLE_EQ(m.localX, 5);
        EXPECT_DOUBLE_EQ(m.stageX, 15);
        order.push_back("child target");
    });
    panel->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { order.push_back("panel bubble"); });
    stage->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { order.push_back("stage bubble"); });
    // The child's corner is at x = 10, so stage x 15 is local x 5 in its listener.
    stage->input().mouseDown(15, 12);
    EXPECT_EQ(order, (std::vector<std::string>{"stage capture", "panel capture", "child target", "panel bubble",
                                               "stage bubble"}));
}

TEST(Input, ClickAndTapNeedTheSameObjectAndThePrimaryFingerActsAsMouse) {
    HeadlessHost host;
    auto stage = make<Stage>();
    auto a = button(0, 0, 50);
    auto b = button(100, 0, 50);
    stage->addChild(a);
    stage->addChild(b);
    int clicks = 0, taps = 0, downs = 0;
    std::vector<int> ids;
    a->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });
    a->addEventListener(TouchEvent::TOUCH_TAP, [&](Event&) { ++taps; });
    a->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { ++downs; });
    // Listening on the stage catches both fingers, since touch events bubble up from a and b.
    stage->addEventListener(TouchEvent::TOUCH_BEGIN,
                            [&](Event& e) { ids.push_back(static_cast<TouchEvent&>(e).touchPointID); });

    InputRouter& in = stage->input();
    // Press and release differ by two pixels but both lie on a, which is enough for a click.
    in.postMouseDown(10, 10);
    in.postMouseUp(12, 12);
    EXPECT_EQ(clicks, 0);  // queued until the Input phase
    host.step(1);
    EXPECT_EQ(clicks, 1);
    in.mouseDown(10, 10);
    in.mouseUp(110, 10);  // released over another object: no click
    EXPECT_EQ(clicks, 1);

    in.touchBegin(7, 10, 10);
    in.touchBegin(8, 110, 10);  // a second finger: no mouse events
    // Three presses on a: the posted one, the direct one and finger 7 acting as the mouse.
    EXPECT_EQ(downs, 3);
    in.touchEnd(8, 110, 10);
    in.touchEnd(7, 11, 11);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ids, (std::vector<int>{7, 8}));
    in.touchMove(42, 0, 0);  // a finger that never began is ignored
}

TEST(Input, TheWheelGoesToTheObjectUnderThePointerAndBubbles) {
    HeadlessHost host;
    auto stage = make<Stage>();
    auto list = button(0, 0, 100);
    auto row = button(10, 10, 20);
    list->addChild(row);
    stage->addChild(list);
    auto cover = button(200, 0, 50);
    stage->addChild(cover);
    std::vector<std::string> seen;
    // Builds a listener that records name, delta and local point. It copies the who pointer but
    // refers to seen, which must therefore outlive every delivery.
    auto note = [&seen](const char* who) {
        return [&seen, who](Event& e) {
            auto& m = static_cast<MouseEvent&>(e);
            seen.push_back(std::string(who) + " " + std::to_string(m.delta) + " " + std::to_string(int(m.localX)) +
                           "," + std::to_string(int(m.localY)));
        };
    };
    row->addEventListener(MouseEvent::MOUSE_WHEEL, note("row"));
    list->addEventListener(MouseEvent::MOUSE_WHEEL, note("list"));
    stage->addEventListener(MouseEvent::MOUSE_WHEEL, note("stage"));
    InputRouter& in = stage->input();

    // Over a row of the list: the row, then the list and the stage, with the row's point.
    in.wheel(15, 15, -3);
    EXPECT_EQ(seen, (std::vector<std::string>{"row -3 5,5", "list -3 5,5", "stage -3 5,5"}));
    // Over another object: the list hears nothing; over nothing: the stage alone.
    seen.clear();
    // Cover has no listener of its own, so only the event bubbling to the stage is recorded, still
    // with cover's local point: 210 - 200 = 10.
    in.wheel(210, 10, 3);
    in.wheel(500, 500, 6);
    EXPECT_EQ(seen, (std::vector<std::string>{"stage 3 10,10", "stage 6 500,500"}));
    // Queued like the other input, for the Input phase of the next frame.
    seen.clear();
    // (50, 50) is inside the list but past the row, which ends at 30.
    in.postWheel(50, 50, 3);
    EXPECT_TRUE(seen.empty());
    host.step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"list 3 50,50", "stage 3 50,50"}));
}

}  // namespace rt
