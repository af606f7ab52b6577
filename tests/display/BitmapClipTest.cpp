// Bitmap clips: the frame-rate-independent advance, ranges and their callbacks, labels and
// numbers, random sequences, auto-clean, released converters and puppet children.
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "display/bitmapClip.h"

using displaytest::DisplayTest;
using torvik::bitmapClip;

namespace {

struct BitmapClipTest : DisplayTest {
    std::shared_ptr<bitmapClip> make(const std::string& name, bool puppet = false) {
        converters.push_back(convert(name, 0, puppet));
        return rt::make<bitmapClip>(converters.back());
    }
    // Ticks with the advance pinned to `coef` frames per tick (a clip off the stage keeps
    // its coefficient while it has no frame rate), returning the frame index after each.
    std::vector<int> ticks(bitmapClip& c, int n, double coef = 1) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            c.vFPS = -1;
            c.vFPSCoef = coef;
            host.step();
            out.push_back(rt::toInt(c.vIndex));
        }
        return out;
    }
    std::vector<std::shared_ptr<torvik::mcToBitmapMk2>> converters;
};

TEST_F(BitmapClipTest, AdvancesAtTheAnimationsOwnRate) {
    struct Case {
        double clipFps;
        double perTick;
    };
    // The host runs at 60 frames per second.
    for (Case c : {Case{30, 0.5}, Case{120, 2}, Case{60, 1}}) {
        auto clip = make("Walker");
        clip->setFPS(c.clipFps);
        clip->play();
        host.step(30);
        EXPECT_NEAR(clip->vFPSCoef, c.perTick, 0.01) << c.clipFps;
        clip->destroy();
    }
}

TEST_F(BitmapClipTest, ShowsAtFirstTheFrameWhereTheVectorClipStood) {
    auto c = make("Walker");
    EXPECT_TRUE(c->vReady);
    EXPECT_EQ(c->currentFrame(), 1);
    ASSERT_TRUE(c->vBitmap);
    EXPECT_EQ(c->vBitmap->parent(), c.get());
    EXPECT_EQ(c->vBitmap->bitmapData(), converters.back()->vBDTab[0]->vBD);
    EXPECT_FALSE(c->vLoop);
    host.step(3);
    EXPECT_EQ(c->currentFrame(), 1);  // "stop": no play of its own
}

TEST_F(BitmapClipTest, AFastAdvanceStopsOnAFrameWithCommands) {
    // Commands: frame index 2 runs gotoAndStop(1).
    auto c = make("Commands");
    c->play();
    ticks(*c, 1, 3);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->vLoop);

    // Without commands on the way the clip jumps.
    auto w = make("Walker");
    w->play();
    EXPECT_EQ(ticks(*w, 2, 3), (std::vector<int>{3, 6}));
}

TEST_F(BitmapClipTest, ARangePlaysOnceAndCallsBackWithItsParams) {
    auto c = make("Walker");  // labels walk (index 2) and run (index 5)
    std::vector<std::vector<rt::Value>> calls;
    c->gotoAndPlay("walk,run", [&](const std::vector<rt::Value>& p) { calls.push_back(p); }, {1, 2});
    EXPECT_EQ(c->currentFrame(), 3);
    EXPECT_EQ(ticks(*c, 3), (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(calls.empty());
    ticks(*c, 1);  // the position passes the frame of run: it rests there and calls back
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0].toNumber(), 1);
    EXPECT_EQ(calls[0][1].toNumber(), 2);
    EXPECT_EQ(c->currentFrame(), 6);
    EXPECT_FALSE(c->vLoop);
    ticks(*c, 3);
    EXPECT_EQ(calls.size(), 1u);

    // A single param.
    calls.clear();
    c->gotoAndPlay("1,2", [&](const std::vector<rt::Value>& p) { calls.push_back(p); }, {7});
    ticks(*c, 2);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 1u);
    EXPECT_EQ(calls[0][0].toNumber(), 7);
}

TEST_F(BitmapClipTest, ALoopedRangeNeverShowsItsEnd) {
    auto c = make("Walker");
    int called = 0;
    c->gotoAndPlay("walk,run,loop", [&] { ++called; });
    EXPECT_EQ(ticks(*c, 6), (std::vector<int>{3, 4, 3, 4, 3, 4}));
    EXPECT_EQ(called, 1);  // at the first wrap only
    EXPECT_TRUE(c->vLoop);
    // A fourth part sets the clip's rate for good.
    c->gotoAndPlay("1,4,loop,12");
    EXPECT_EQ(c->vFPS, 12);
    c->stop();
    EXPECT_EQ(c->vFPS, 12);
}

TEST_F(BitmapClipTest, NumbersAreFramesAndTextsAreLabels) {
    auto c = make("Walker");
    c->gotoAndPlay(5);
    EXPECT_EQ(c->currentFrame(), 5);
    EXPECT_EQ(c->vIndexType, "loop");
    EXPECT_EQ(c->vEndIndex, 7);
    // "5" is a label for gotoAndPlay: unknown, so the clip stops where it is.
    int called = 0;
    c->gotoAndPlay("5", [&] { ++called; });
    EXPECT_FALSE(c->vLoop);
    EXPECT_EQ(c->currentFrame(), 5);
    ticks(*c, 10);
    EXPECT_EQ(called, 0);
    // ...but a frame number for gotoAndStop.
    c->gotoAndStop("2");
    EXPECT_EQ(c->currentFrame(), 2);
    c->gotoAndStop("run");
    EXPECT_EQ(c->currentFrame(), 6);
    c->gotoAndStop("nolabel");
    EXPECT_EQ(c->currentFrame(), 6);
    // The ends keep their frame.
    c->gotoAndStop(8);
    c->nextFrame();
    EXPECT_EQ(c->currentFrame(), 8);
    c->gotoAndStop(1);
    c->prevFrame();
    EXPECT_EQ(c->currentFrame(), 1);
    c->nextFrame();
    EXPECT_EQ(c->currentFrame(), 2);
}

TEST_F(BitmapClipTest, AOneFrameClipOnlyStops) {
    auto c = make("RedBox");
    int called = 0;
    c->gotoAndPlay(1, [&] { ++called; });
    EXPECT_FALSE(c->vLoop);
    c->play();
    ticks(*c, 5);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_EQ(called, 0);
}

TEST_F(BitmapClipTest, RandomSequencesPlayTheirCountWithWaits) {
    host.setRandomSource([] { return 0.5; });  // the second range, waits of 1 + 1 s
    struct Case {
        rt::Value times;
        int ranges;
    };
    for (Case k : {Case{3, 3}, Case{0, 1}, Case{1, 1}, Case{"loop", -1}}) {
        auto c = make("Walker");
        c->gotoAndPlayRandom({"1,2", "5,6"}, k.times, 1, 2);
        int starts = 1, lastEnd = -1, shortestWait = 1 << 30;
        bool wasPlaying = true;
        for (int f = 0; f < 1200; ++f) {
            host.step();
            if (wasPlaying && !c->vLoop) lastEnd = f;
            if (!wasPlaying && c->vLoop) {
                ++starts;
                shortestWait = std::min(shortestWait, f - lastEnd);
            }
            wasPlaying = c->vLoop;
        }
        if (k.ranges < 0) {
            EXPECT_GT(starts, 5);
        } else {
            EXPECT_EQ(starts, k.ranges) << k.times.toString();
            EXPECT_EQ(c->currentFrame(), 6);  // resting on the last frame of its last range
        }
        if (starts > 1) {
            EXPECT_EQ(shortestWait, 120);  // 2 s at 60 frames per second
        }
        c->destroy();
    }
}

TEST_F(BitmapClipTest, LeavingTheStageDestroysAnAutoCleanClip) {
    rt::Stage stage;
    auto c = make("Walker");
    stage.addChild(c);
    c->play();
    host.step(2);
    stage.removeChild(c);
    EXPECT_TRUE(c->destroyed());
    EXPECT_FALSE(c->vBitmapObject);
    stage.addChild(c);
    EXPECT_EQ(c->numChildren(), 0);
    c->destroy();  // twice is harmless

    auto kept = rt::make<bitmapClip>(converters.back(), "stop", false);
    stage.addChild(kept);
    stage.removeChild(kept);
    EXPECT_FALSE(kept->destroyed());
}

TEST_F(BitmapClipTest, AReleasedConverterStopsTheClip) {
    auto c = make("Walker");
    c->play();
    host.step();
    converters.back()->destroyAll();
    host.step();
    EXPECT_FALSE(c->vLoop);
    c->gotoAndPlay(3);
    c->nextFrame();
    EXPECT_FALSE(c->vLoop);
}

TEST_F(BitmapClipTest, AClipWaitsForItsConverter) {
    clock.step = 300;
    auto converter =
        rt::make<torvik::mcToBitmapMk2>(clip("Walker"), 0, 1, true, std::nullopt, 0,
                                        torvik::mcToBitmapMk2::CallBackArg{}, 0, false, "best", true, false);
    auto c = rt::make<bitmapClip>(converter, "1,8,loop");
    EXPECT_FALSE(c->vReady);
    host.step(3);
    EXPECT_TRUE(c->vReady);
    EXPECT_TRUE(c->vLoop);  // the three-part auto-play setting
}

TEST_F(BitmapClipTest, PuppetChildrenFollowTheirTables) {
    auto c = make("Puppet", true);
    ASSERT_TRUE(c->vPuppet);
    EXPECT_EQ(c->totalFrames, 5);
    auto a = c->part("mcA");
    auto b = c->part("mcB");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(b->part("mcC"));
    EXPECT_EQ(c->getChildIndex(a.get()), 0);
    EXPECT_EQ(b->x(), 10);
    c->gotoAndStop(4);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->x(), 16);
    // Back on frame 1: the same clip object, re-added under mcB.
    c->gotoAndStop(1);
    EXPECT_EQ(c->part("mcA"), a);
    EXPECT_EQ(a->parent(), c.get());
    EXPECT_EQ(c->getChildIndex(a.get()), 0);
    c->destroy();
    EXPECT_FALSE(c->part("mcA"));
    EXPECT_TRUE(a->destroyed());
}

}  // namespace
