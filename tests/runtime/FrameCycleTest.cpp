// The frame cycle on the headless host: phase order, the virtual clock, timers and
// delayed calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/events/EventDispatcher.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/loop/LocalDate.h"
#include "runtime/loop/Timer.h"
#include "runtime/tween/Tween.h"

namespace {

using rt::Event;
using rt::FramePhase;
using rt::HeadlessHost;

struct Box : rt::Tweenable, rt::Lifetime {
    double x = 0;
    bool getTweenProperty(const std::string& n, double& out) const override {
        if (n != "x") return false;
        out = x;
        return true;
    }
    bool setTweenProperty(const std::string& n, double v) override {
        if (n != "x") return false;
        x = v;
        return true;
    }
};

TEST(FrameCycle, PhasesRunInOrder) {
    HeadlessHost host;
    std::vector<std::string> log;
    rt::EventDispatcher d;
    Box box;
    host.addHook(FramePhase::Render, [&] { log.push_back("render"); });
    host.addHook(FramePhase::Timelines, [&] { log.push_back("timelines"); });
    host.addHook(FramePhase::Input, [&] { log.push_back("input"); });
    host.addHook(FramePhase::Network, [&] { log.push_back("network"); });
    d.addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("enterFrame"); });
    rt::Tween::to(&box, 1, rt::TweenVars().set("x", 1).withOnUpdate([&] { log.push_back("tween"); }));
    host.callLater(0, {}, [&] { log.push_back("timer"); });
    host.post([&] { log.push_back("posted"); });
    host.queueInput([&] { log.push_back("injected"); });
    host.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"network", "posted", "injected", "input", "timer", "tween", "enterFrame",
                                             "timelines", "render"}));
    log.clear();
    host.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"network", "input", "tween", "enterFrame", "timelines", "render"}));
}

TEST(FrameCycle, VirtualClockAndHooks) {
    HeadlessHost host;
    EXPECT_EQ(host.frameRate(), 60);
    host.step(6);
    EXPECT_EQ(host.now(), 100);
    EXPECT_EQ(rt::getTimer(), 100);
    host.advance(1000);  // 60 more frames
    EXPECT_EQ(host.frameCount(), 66u);
    EXPECT_EQ(rt::getTimer(), 1100);
    host.advance(10);  // less than a frame: the clock moves, no frame runs
    EXPECT_EQ(host.frameCount(), 66u);
    EXPECT_EQ(rt::getTimer(), 1110);
    host.advance(10);  // the two short advances pass the frame due at 1116.7 ms
    EXPECT_EQ(host.frameCount(), 67u);
    EXPECT_EQ(rt::getTimer(), 1120);
    for (int i = 0; i < 5; ++i) host.advance(5);  // frames stay on the 60 fps grid
    EXPECT_EQ(host.frameCount(), 68u);            // the frame due at 1133.3 ms
    EXPECT_EQ(rt::getTimer(), 1145);

    int calls = 0;
    auto owner = std::make_unique<rt::Lifetime>();
    auto id = host.addHook(FramePhase::Network, [&] { ++calls; });
    host.addHook(
        FramePhase::Network, [&] { ++calls; }, *owner);
    host.step(1);
    EXPECT_EQ(calls, 2);
    owner.reset();
    EXPECT_TRUE(host.removeHook(id));
    host.step(1);
    EXPECT_EQ(calls, 2);

    host.setRandomSource([] { return 0.25; });
    EXPECT_EQ(host.random(), 0.25);
    host.setRandomSource([] { return 1.0; });  // out of range is clamped into [0, 1)
    EXPECT_LT(host.random(), 1.0);

    host.setWallClockMs(86400000.0 * 365);
    EXPECT_EQ(rt::LocalDate::now().time, 86400000.0 * 365);
}

TEST(FrameCycle, ActivateAndDeactivateReachEveryListenerOnce) {
    HeadlessHost host;
    rt::EventDispatcher a, b;
    std::vector<std::string> log;
    a.addEventListener(Event::DEACTIVATE, [&](Event& e) { log.push_back(e.target() == &a ? "a-off" : "?"); });
    b.addEventListener(Event::DEACTIVATE, [&](Event&) { log.push_back("b-off"); });
    b.addEventListener(Event::ACTIVATE, [&](Event&) { log.push_back("b-on"); });
    host.setActive(false);
    host.setActive(false);
    host.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a-off", "b-off", "b-on"}));
}

TEST(FrameCycle, TimerCountsAndCompletes) {
    HeadlessHost host;
    rt::Timer timer(100, 3);
    std::vector<std::string> log;
    timer.addEventListener(Event::TIMER, [&](Event&) {
        log.push_back("tick" + std::to_string(timer.currentCount()) + "@" + std::to_string(rt::getTimer()));
    });
    timer.addEventListener(Event::TIMER_COMPLETE, [&](Event&) { log.push_back("complete"); });
    timer.start();
    EXPECT_TRUE(timer.running());
    host.advance(500);
    EXPECT_EQ(log, (std::vector<std::string>{"tick1@100", "tick2@200", "tick3@300", "complete"}));
    EXPECT_FALSE(timer.running());

    // Stopped from its own listener, reset, and destroyed while running.
    log.clear();
    timer.reset();
    timer.removeAllListeners();
    timer.addEventListener(Event::TIMER, [&](Event&) {
        log.push_back("t");
        timer.stop();
    });
    timer.start();
    host.advance(1000);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(timer.currentCount(), 1);

    auto doomed = std::make_unique<rt::Timer>(50);
    int fired = 0;
    doomed->addEventListener(Event::TIMER, [&](Event&) { ++fired; });
    doomed->start();
    doomed.reset();
    host.advance(200);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(host.scheduler().size(), 0u);

    // A delay shorter than a frame fires once per frame, never in a burst.
    rt::Timer fast(1);
    int ticks = 0;
    fast.addEventListener(Event::TIMER, [&](Event&) { ++ticks; });
    fast.start();
    host.step(3);
    EXPECT_EQ(ticks, 3);
}

TEST(FrameCycle, DelayedCallsCancelAndOwners) {
    HeadlessHost host;
    std::vector<int> log;
    auto a = rt::callLater(50, {}, [&] { log.push_back(1); });
    auto b = rt::callLater(20, {}, [&] { log.push_back(2); });
    auto c = rt::callLater(30, {}, [&] { log.push_back(3); });
    EXPECT_NE(a, 0u);
    EXPECT_TRUE(rt::cancelCall(c));
    EXPECT_FALSE(rt::cancelCall(c));
    auto owner = std::make_unique<rt::Lifetime>();
    rt::callLater(10, *owner, [&] { log.push_back(4); });
    owner.reset();
    host.advance(100);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_FALSE(host.scheduler().pending(b));
}

TEST(FrameCycle, HeldObjectsLastUntilTheFrameEndsAndOwnNothingOnceEnded) {
    // An object dropped by a handler of its own is held until the frame has ended: during a
    // frame until its Render hooks are done, between frames until the next frame's end, and
    // at the latest until its host goes. Once its lifetime ended it owns no callback any more.
    auto host = std::make_unique<HeadlessHost>();
    std::vector<std::string> log;
    auto box = std::make_shared<Box>();
    std::weak_ptr<Box> weak = box;
    rt::Tween::delayedCall(0.001, box.get(), [&] { log.push_back("owned call"); });
    host->addHook(FramePhase::Input, [&] {
        if (!box) return;
        box->endLifetime();
        host->holdUntilFrameEnd(std::move(box));
    });
    host->addHook(FramePhase::Render, [&] { log.push_back(weak.expired() ? "render: gone" : "render: held"); });
    host->step(1);
    EXPECT_TRUE(weak.expired());
    host->step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"render: held", "render: gone"}));

    // Between frames; a destructor that holds something more releases it in the same turn.
    struct Chain {
        rt::Host* host;
        std::shared_ptr<Box> next;
        ~Chain() { host->holdUntilFrameEnd(std::move(next)); }
    };
    auto next = std::make_shared<Box>();
    std::weak_ptr<Box> weakNext = next;
    host->holdUntilFrameEnd(std::make_shared<Chain>(Chain{host.get(), std::move(next)}));
    EXPECT_FALSE(weakNext.expired());
    host->step(1);
    EXPECT_TRUE(weakNext.expired());

    auto last = std::make_shared<Box>();
    std::weak_ptr<Box> weakLast = last;
    host->holdUntilFrameEnd(std::move(last));
    host.reset();
    EXPECT_TRUE(weakLast.expired());
}

}  // namespace
