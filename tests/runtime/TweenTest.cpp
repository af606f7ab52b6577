// The tween engine on the headless host: values over time, eases, repeat and yoyo,
// kill and take-over, delayed calls, and owners that go away.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/Tween.h"

namespace {

using rt::Ease;
using rt::HeadlessHost;
using rt::Tween;
using rt::TweenVars;

// A fake display object with two number properties.
struct Sprite : rt::Tweenable, rt::Lifetime {
    double x = 0, alpha = 1;
    bool getTweenProperty(const std::string& n, double& out) const override {
        if (n == "x") out = x;
        else if (n == "alpha") out = alpha;
        else return false;
        return true;
    }
    bool setTweenProperty(const std::string& n, double v) override {
        if (n == "x") x = v;
        else if (n == "alpha") alpha = v;
        else return false;
        return true;
    }
};

TEST(Tween, ValuesAtStartMiddleAndEnd) {
    struct Case {
        rt::EaseFn ease;
        double mid;
    } cases[] = {
        {Ease::linear, 50},
        {Ease::quadIn, 25},
        {Ease::quadOut, 75},
        {Ease::cubicInOut, 50},
        {Ease::sineOut, 100 * std::sin(M_PI / 4)},
        {Ease::bounceOut, 76.5625},
        {Ease::expoIn, 100.0 / 32},
    };
    for (const auto& c : cases) {
        HeadlessHost host;
        Sprite s;
        int completes = 0;
        Tween::to(&s, 1, TweenVars().set("x", 100).withEase(c.ease).withOnComplete([&] { ++completes; }));
        EXPECT_EQ(s.x, 0);  // nothing moves before the next frame
        host.advance(500);
        EXPECT_NEAR(s.x, c.mid, 1e-9);
        host.advance(500);
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(completes, 1);
        host.step(5);
        EXPECT_EQ(completes, 1);
    }
    // Every ease starts at 0 and ends at 1.
    for (rt::EaseFn e : {Ease::backIn, Ease::backOut, Ease::backInOut, Ease::elasticIn, Ease::elasticOut,
                         Ease::elasticInOut, Ease::circInOut, Ease::quintInOut, Ease::expoInOut, Ease::bounceInOut}) {
        EXPECT_NEAR(e(0), 0, 1e-9);
        EXPECT_NEAR(e(1), 1, 1e-9);
    }
    EXPECT_EQ(Ease::DEFAULT, &Ease::quadOut);
}

TEST(Tween, DelayFromAndZeroLength) {
    HeadlessHost host;
    Sprite s;
    Tween::to(&s, 1, TweenVars().set("x", 100).withDelay(0.5).withEase(Ease::linear));
    host.advance(500);
    EXPECT_EQ(s.x, 0);
    host.advance(250);
    EXPECT_NEAR(s.x, 25, 1e-9);

    Sprite f;
    f.alpha = 0.8;
    Tween::from(&f, 1, TweenVars().set("alpha", 0).withEase(Ease::linear));
    EXPECT_EQ(f.alpha, 0);  // set at once
    host.advance(1000);
    EXPECT_NEAR(f.alpha, 0.8, 1e-12);

    Sprite z;
    int done = 0;
    Tween::to(&z, 0, TweenVars().set("x", 7).withOnComplete([&](int n) { done = n; }, 3));
    EXPECT_EQ(z.x, 7);
    EXPECT_EQ(done, 3);
}

TEST(Tween, RepeatAndYoyo) {
    HeadlessHost host;
    Sprite s;
    s.x = 1;
    int updates = 0, completes = 0;
    // One repeat with yoyo: up and back, ending where it began.
    Tween::to(&s, 0.2,
              TweenVars()
                  .set("x", 1.2)
                  .withRepeat(1, true)
                  .withEase(Ease::linear)
                  .withOnUpdate([&] { ++updates; })
                  .withOnComplete([&] { ++completes; }));
    host.advance(200);
    EXPECT_NEAR(s.x, 1.2, 1e-9);
    host.advance(100);
    EXPECT_NEAR(s.x, 1.1, 1e-9);
    host.advance(100);
    EXPECT_NEAR(s.x, 1, 1e-12);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 24);

    // Five repeats with yoyo take 1.2 s and end at the start; without yoyo each cycle
    // starts again from the beginning and the tween ends at the end value.
    Tween::to(&s, 0.2, TweenVars().set("x", 2).withRepeat(5, true));
    host.advance(1100);
    EXPECT_TRUE(Tween::isTweening(&s));
    host.advance(100);
    EXPECT_FALSE(Tween::isTweening(&s));
    EXPECT_EQ(s.x, 1);
    Tween::to(&s, 0.2, TweenVars().set("x", 3).withRepeat(2).withEase(Ease::linear));
    host.advance(300);
    EXPECT_NEAR(s.x, 2, 1e-9);
    host.advance(300);
    EXPECT_EQ(s.x, 3);
}

TEST(Tween, KillAndTakeOver) {
    HeadlessHost host;
    Sprite s;
    int completes = 0;
    Tween::to(&s, 1,
              TweenVars().set("x", 100).set("alpha", 0).withEase(Ease::linear).withOnComplete([&] { ++completes; }));
    host.advance(500);
    // A new tween of x takes x over; alpha stays with the first one.
    Tween::to(&s, 1, TweenVars().set("x", -100).withEase(Ease::linear));
    host.advance(500);
    // It starts on the next frame, from where the first tween had taken x by then.
    double start = 100 * (500 + 1000.0 / 60) / 1000;
    EXPECT_NEAR(s.x, start + (-100 - start) / 2, 1e-9);
    EXPECT_EQ(s.alpha, 0);
    EXPECT_EQ(completes, 1);

    EXPECT_EQ(Tween::killTweensOf(&s), 1u);
    double x = s.x;
    host.advance(1000);
    EXPECT_EQ(s.x, x);

    // Killing with complete jumps to the end and completes.
    Tween::to(&s, 1, TweenVars().set("x", 10).withOnComplete([&] { ++completes; }));
    host.step(1);
    Tween::killTweensOf(&s, true);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(completes, 2);

    // A tween that loses all its properties stops without completing.
    Tween::to(&s, 1, TweenVars().set("x", 0).withOnComplete([&] { ++completes; }));
    host.step(1);
    Tween::to(&s, 1, TweenVars().set("x", 5));
    host.advance(2000);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(s.x, 5);
}

TEST(Tween, DelayedCallsAndOwnersThatGoAway) {
    HeadlessHost host;
    rt::Lifetime screen;
    int calls = 0;
    Tween::delayedCall(0.1, screen, [&] { ++calls; });
    Tween::delayedCall(0.1, screen, [&] { ++calls; });
    host.advance(100);
    EXPECT_EQ(calls, 2);
    Tween::delayedCall(0.1, screen, [&] { ++calls; });
    EXPECT_EQ(Tween::killDelayedCallsTo(screen), 1u);
    host.advance(200);
    EXPECT_EQ(calls, 2);

    auto owner = std::make_unique<rt::Lifetime>();
    Tween::delayedCall(0.05, *owner, [&] { ++calls; });
    auto target = std::make_unique<Sprite>();
    Tween::to(target.get(), 0.5, TweenVars().set("x", 9).withOnComplete([&] { ++calls; }));
    Sprite kept;
    Tween::to(&kept, 0.5, TweenVars().set("x", 9).ownedBy(*owner).withOnUpdate([&] { ++calls; }));
    host.step(1);
    EXPECT_EQ(calls, 3);  // the update of `kept`
    owner.reset();
    target.reset();
    host.advance(1000);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(host.tweens().size(), 0u);

    // A custom accessor, e.g. a volume, counted as a tween of the object it stands for.
    double volume = 1;
    auto acc = std::make_shared<rt::PropertyAccessor>();
    acc->add(
        "volume", [&] { return volume; }, [&](double v) { volume = v; });
    int channel = 0;
    Tween::to(rt::TweenTarget::accessor(&channel, {}, acc), 1, TweenVars().set("volume", 0).withEase(Ease::linear));
    host.advance(500);
    EXPECT_NEAR(volume, 0.5, 1e-9);
    EXPECT_TRUE(Tween::isTweening(rt::TweenTarget::identity(&channel)));
    Tween::killTweensOf(rt::TweenTarget::identity(&channel));
    host.advance(500);
    EXPECT_NEAR(volume, 0.5, 1e-9);
}

}  // namespace
