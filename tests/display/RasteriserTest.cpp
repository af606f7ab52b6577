// The clip rasteriser and its queue: frame ranges, side fitting, sharing and trimming,
// the time budget and the hand-over between converters, callback timing, and converters
// and queues that were released early.
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "display/mcToBitmapQueue.h"
#include "support/TraceLog.h"

using displaytest::DisplayTest;
using torvik::mcToBitmapMk2;
using torvik::mcToBitmapQueue;

namespace {

struct RangeCase {
    rt::Value frames;
    int first, last;
    bool cut;
};

TEST(FrameRange, ParsesEveryForm) {
    std::optional<std::map<std::string, int>> labels = std::map<std::string, int>{{"walk", 2}, {"run", 5}};
    const RangeCase cases[] = {
        {0, 0, 0, false},               // all frames
        {-3, 0, 0, false},              // all frames
        {true, 0, 0, false},            // another type: all frames
        {4, 1, 4, false},               // frames 1 to 4
        {"3", 3, 3, false},             // frame 3 only
        {"2,5", 2, 5, false},           // frames 2 to 5
        {"walk,run", 3, 6, false},      // from label to label
        {"4,bitmap", 4, 4, true},       // one frame, cut
        {"1,10,BITMAP", 1, 10, true},   // a range, cut
        {"1,10,other", 1, 10, false},   // any other word is ignored
        {"nolabel", 1, 1, false},       // an unknown label is frame 1, never 0
        {"nolabel,3", 1, 3, false},     //
        {"0,3", 1, 3, false},           // a range starting at 0 starts at 1
        {"5,2", 5, 5, false},           // a range never ends before it starts
        {"2,3,bitmap,9", 2, 2, false},  // more than three pieces: the first frame alone
    };
    for (const auto& c : cases) {
        auto r = mcToBitmapMk2::parseFrames(c.frames, labels);
        EXPECT_EQ(r.first, c.first) << c.frames.toString();
        EXPECT_EQ(r.last, c.last) << c.frames.toString();
        EXPECT_EQ(r.bitmapCut, c.cut) << c.frames.toString();
    }
    // A clip without labels reads every label as unknown.
    EXPECT_EQ(mcToBitmapMk2::parseFrames("walk,4", std::nullopt).first, 1);
}

TEST(SideFitting, ShrinksOntoPowersOfTwoWithinTheTolerance) {
    struct Case {
        int side;
        double tolerance;
        int fitted;
        double factor;
    };
    const Case cases[] = {
        {260, 8, 256, 256.0 / 260},
        {260, 0, 260, 1},
        {5000, 8, 2048, 2048.0 / 5000},
        {2049, 0, 2048, 2048.0 / 2049},
        {130, 2, 128, 128.0 / 130},
        {133, 4, 133, 1},
        {4, 8, 4, 1},
        {3, 8, 3, 1},
        {0, 8, 0, 1},
        {2048, 8, 2048, 1},
    };
    for (const auto& c : cases) {
        double factor = 0;
        EXPECT_EQ(mcToBitmapMk2::fitSide(c.side, c.tolerance, factor), c.fitted) << c.side;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.side;
    }
}

TEST_F(DisplayTest, SharesOnlyFramesThatLookTheSameAtTheSamePlace) {
    // Mover: a box at x 0 on frame 1, at x 20 on frames 2 and 3.
    auto c = convert("Mover");
    ASSERT_TRUE(c->vConversion);
    EXPECT_EQ(c->vBitmapIndex, 2);
    EXPECT_EQ(c->vOrderTab, (std::vector<int>{0, 1, 1}));
    const auto& first = *c->vBDTab[0];
    const auto& moved = *c->vBDTab[1];
    // Trimmed to the 10 x 10 box; the offsets put each frame where its box was.
    EXPECT_EQ(first.vBD->width(), 10);
    EXPECT_EQ(first.vBD->height(), 10);
    EXPECT_EQ(first.vX, 0);
    EXPECT_EQ(first.vY, 0);
    EXPECT_EQ(moved.vX, 20);
    EXPECT_EQ(first.vScaleX, 1);
    EXPECT_EQ(first.vBD->getPixel32(5, 5), 0xFFFF0000u);

    // Frames 1 and 3 alike but 2 different: three bitmaps.
    auto aba = convert("ABA");
    EXPECT_EQ(aba->vBitmapIndex, 3);
    EXPECT_EQ(aba->vOrderTab, (std::vector<int>{0, 1, 2}));
}

TEST_F(DisplayTest, ARangeThatStartsLaterShowsItsFirstBitmapBefore) {
    auto c = convert("Walker", "3,5");
    ASSERT_TRUE(c->vConversion);
    EXPECT_EQ(c->vNBFrames, 5);
    EXPECT_EQ(c->vOrderTab, (std::vector<int>{0, 0, 0, 1, 2}));
    EXPECT_EQ(c->getBitmapObject(1), c->vBDTab[0]);
    EXPECT_EQ(c->vBDTab[0]->vX, 4);  // frame 3 of the walker
}

TEST_F(DisplayTest, LookupByNumberOrLabelIsClamped) {
    auto c = convert("Walker");
    ASSERT_EQ(c->vOrderTab.size(), 8u);
    auto at = [&](int index) { return c->vBDTab[c->vOrderTab[index]]; };
    EXPECT_EQ(c->getBitmapObject(0), at(0));
    EXPECT_EQ(c->getBitmapObject(-4), at(0));
    EXPECT_EQ(c->getBitmapObject(100), at(7));
    EXPECT_EQ(c->getBitmapObject("run"), at(5));
    EXPECT_EQ(c->getBitmapObject("run,walk"), at(5));
    EXPECT_EQ(c->getBitmapObject("nolabel"), at(0));
    EXPECT_EQ(c->getBitmapObject(rt::Value()), nullptr);

    mcToBitmapMk2 empty;
    EXPECT_EQ(empty.getBitmapObject(1), nullptr);
    auto puppet = convert("Puppet", 0, true);
    auto blank = puppet->getBitmapObject(1);
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->vBD);
}

TEST_F(DisplayTest, TheClipSetsResolutionTransparencyAndCommands) {
    // Sharp asks for resolution 2 and turns opaque on its second frame.
    auto sharp = convert("Sharp");
    EXPECT_EQ(sharp->vBitmapResolutionX, 2);
    EXPECT_EQ(sharp->vBitmapIndex, 2);
    EXPECT_TRUE(sharp->vBDTab[0]->vBD->transparent());
    EXPECT_FALSE(sharp->vBDTab[1]->vBD->transparent());
    EXPECT_NEAR(sharp->vBDTab[0]->vBD->width(), 24, 2);
    EXPECT_EQ(sharp->vBDTab[0]->vScaleX, 0.5);

    // A clip without a resolution gets 1.
    auto box = clip("RedBox");
    mcToBitmapMk2 c(box);
    EXPECT_EQ(box->getProperty("vResolution").toNumber(), 1);

    // Commands of frame 3: spaces gone, the once-command and the one with a path dropped.
    auto commands = convert("Commands");
    ASSERT_EQ(commands->vAnimsList.size(), 4u);
    EXPECT_EQ(commands->vAnimsList[2], "gotoAndStop(1);");
    EXPECT_EQ(commands->vAnimsList[1], "");
}

TEST_F(DisplayTest, TheBudgetSpreadsAConversionOverFrames) {
    clock.step = 300;  // every reading of the work clock is 300 ms later
    auto c = convert("Walker");
    // 300, 600 and 900 ms are inside the budget, 1200 is not: three frames per display frame.
    EXPECT_EQ(c->vFrameStart, 4);
    EXPECT_FALSE(c->vConversion);
    host.step();
    EXPECT_EQ(c->vFrameStart, 7);
    host.step();
    EXPECT_TRUE(c->vConversion);
    EXPECT_EQ(c->vBitmapIndex, 8);
}

TEST_F(DisplayTest, AQueueConvertsInOrderAndHandsOnTheBudget) {
    clock.step = 300;
    auto queue = std::make_shared<mcToBitmapQueue>();
    int called = 0;
    auto a = rt::make<mcToBitmapMk2>(clip("Mover"), 0, 1, true, std::nullopt, 0, queue);
    auto b = rt::make<mcToBitmapMk2>(clip("Walker"), 0, 1, true, std::nullopt, 0, queue);
    EXPECT_EQ(a->vFrameStart, 1);
    EXPECT_EQ(queue->getProgress(), 0);
    queue->startConversion([&] { ++called; });
    // The mover takes 900 ms and its hand-over reads 1200: the walker starts with the budget
    // already spent, so it converts nothing in this display frame.
    EXPECT_TRUE(a->vConversion);
    EXPECT_EQ(b->vFrameStart, 1);
    EXPECT_EQ(queue->getProgress(), 3 * 100 / 11);
    host.step();
    EXPECT_EQ(b->vFrameStart, 4);
    EXPECT_EQ(queue->getProgress(), 6 * 100 / 11);
    host.step(2);
    EXPECT_TRUE(b->vConversion);
    // Not in the display frame in which the last conversion ended, but on the next one.
    EXPECT_EQ(called, 0);
    host.step();
    EXPECT_EQ(called, 1);
    host.step(3);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(queue->getProgress(), 100);
}

TEST_F(DisplayTest, AnEmptyQueueCallsAtOnceAndAnEndedQueueStaysEnded) {
    auto queue = std::make_shared<mcToBitmapQueue>();
    int called = 0;
    queue->startConversion([&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_EQ(queue->getProgress(), 100);
    queue->startConversion([&] { ++called; });
    host.step(2);
    EXPECT_EQ(called, 1);
}

TEST_F(DisplayTest, CallbacksComeOnTheNextFrameAndAreClearedFirst) {
    int called = 0;
    std::shared_ptr<mcToBitmapMk2> c;
    c = rt::make<mcToBitmapMk2>(clip("Mover"), 0, 1, true, std::nullopt, 0, mcToBitmapMk2::CallBack([&] {
                                    ++called;
                                    EXPECT_FALSE(c->vConversionCallBack);
                                }),
                                0, false, "best", true, true);
    EXPECT_TRUE(c->vConversion);
    EXPECT_EQ(called, 0);  // never on the frame that started it
    host.step();
    EXPECT_EQ(called, 1);
    host.step(3);
    EXPECT_EQ(called, 1);

    // Without the wait, at once.
    int now = 0;
    auto d = rt::make<mcToBitmapMk2>(clip("Mover"), 0, 1, true, std::nullopt, 0,
                                     mcToBitmapMk2::CallBack([&] { ++now; }), 0, false, "best", true, false);
    EXPECT_EQ(now, 1);
}

TEST_F(DisplayTest, AReleasedConverterIsInert) {
    clock.step = 300;
    int called = 0;
    auto c = rt::make<mcToBitmapMk2>(clip("Walker"), 0, 1, true, std::nullopt, 0,
                                     mcToBitmapMk2::CallBack([&] { ++called; }), 0, false, "best", true, true);
    auto record = c->vBDTab[0];
    ASSERT_TRUE(record);
    c->destroyAll();
    host.step(5);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(c->vBDTab.empty());
    EXPECT_TRUE(record->vBD->disposed());
    EXPECT_EQ(c->getBitmapObject(1), nullptr);
    c->startConversion([&] { ++called; });
    c->destroyAll();
    host.step();
    EXPECT_EQ(called, 0);
}

TEST_F(DisplayTest, AQueueSkipsConvertersThatAreGoneAndStopsAtReleasedOnes) {
    auto queue = std::make_shared<mcToBitmapQueue>();
    int called = 0;
    auto a = rt::make<mcToBitmapMk2>(clip("Mover"), 0, 1, true, std::nullopt, 0, queue);
    auto gone = rt::make<mcToBitmapMk2>(clip("ABA"), 0, 1, true, std::nullopt, 0, queue);
    auto c = rt::make<mcToBitmapMk2>(clip("Walker"), 0, 1, true, std::nullopt, 0, queue);
    gone.reset();  // its owner dropped it: it leaves the queue
    queue->startConversion([&] { ++called; });
    EXPECT_TRUE(c->vConversion);
    host.step();
    EXPECT_EQ(called, 1);

    // A converter released with destroyAll stays in its queue, inert: the queue never calls
    // back into a set-up whose art was released.
    auto queue2 = std::make_shared<mcToBitmapQueue>();
    int called2 = 0;
    auto d = rt::make<mcToBitmapMk2>(clip("Mover"), 0, 1, true, std::nullopt, 0, queue2);
    auto e = rt::make<mcToBitmapMk2>(clip("ABA"), 0, 1, true, std::nullopt, 0, queue2);
    e->destroyAll();
    queue2->startConversion([&] { ++called2; });
    host.step(3);
    EXPECT_EQ(called2, 0);
    EXPECT_FALSE(e->vConversion);

    // kill releases every converter of a running queue.
    clock.step = 300;
    auto queue3 = std::make_shared<mcToBitmapQueue>();
    auto f = rt::make<mcToBitmapMk2>(clip("Walker"), 0, 1, true, std::nullopt, 0, queue3);
    queue3->startConversion();
    queue3->kill();
    host.step(4);
    EXPECT_TRUE(f->destroyed());
    EXPECT_FALSE(f->vConversion);
}

TEST_F(DisplayTest, ConvertingClipsOfLoadedFilesIsRefused) {
    testsupport::TraceLog log;
    mcToBitmapMk2 c;
    EXPECT_FALSE(mcToBitmapMk2::testLoader(clip("RedBox").get()));
    EXPECT_FALSE(c.copyLoader("art.swf", [] {}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("not converted"), std::string::npos);
}

TEST_F(DisplayTest, PathsOfInstanceNames) {
    auto puppet = clip("Puppet");
    auto c = mcToBitmapMk2::path(puppet, "mcB.mcC");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name(), "mcC");
    EXPECT_EQ(mcToBitmapMk2::getMCPath(c.get()), "mcB.mcC");
    EXPECT_EQ(mcToBitmapMk2::path(puppet, "mcB.nothing"), nullptr);
    // A child missing on the current frame is looked for on the others.
    puppet->gotoAndStop(5);
    EXPECT_TRUE(mcToBitmapMk2::path(puppet, "mcA"));
}

}  // namespace

namespace {

TEST_F(DisplayTest, FiltersAreRescaledToTheDrawingScale) {
    auto holder = clip("Holder");
    auto disc = holder->getChildByName("mcC");
    ASSERT_TRUE(disc);
    disc->setFilters({std::make_shared<rt::BlurFilter>(4, 6), std::make_shared<rt::GlowFilter>(0xFF0000, 1, 2, 3),
                      std::make_shared<rt::DropShadowFilter>(5, 45, 0, 1, 2, 2),
                      std::make_shared<rt::BevelFilter>(3, 45, 0xFFFFFF, 1, 0, 1, 1, 1),
                      std::make_shared<rt::ColorMatrixFilter>()});
    mcToBitmapMk2 c;
    auto scaled = c.resizeFilters(*disc, 2);
    ASSERT_EQ(scaled.size(), 5u);
    auto* blur = dynamic_cast<rt::BlurFilter*>(scaled[0].get());
    auto* glow = dynamic_cast<rt::GlowFilter*>(scaled[1].get());
    auto* shadow = dynamic_cast<rt::DropShadowFilter*>(scaled[2].get());
    auto* bevel = dynamic_cast<rt::BevelFilter*>(scaled[3].get());
    EXPECT_EQ(blur->blurX, 8);
    EXPECT_EQ(blur->blurY, 12);
    EXPECT_EQ(glow->blurY, 6);
    EXPECT_EQ(shadow->distance, 10);
    EXPECT_EQ(shadow->blurX, 4);
    EXPECT_EQ(bevel->distance, 6);
    EXPECT_EQ(dynamic_cast<rt::ColorMatrixFilter*>(scaled[4].get())->matrix, rt::ColorMatrixFilter().matrix);
    // The object's own filters are left as they were.
    EXPECT_EQ(dynamic_cast<rt::BlurFilter*>(disc->filtersRef()[0].get())->blurX, 4);

    // A child clip with filters: rescaled once, and the next frame is drawn from a fresh copy.
    auto converter = rt::make<mcToBitmapMk2>(holder, 0, 2, true, std::nullopt, 0, mcToBitmapMk2::CallBackArg{}, 16);
    EXPECT_EQ(dynamic_cast<rt::BlurFilter*>(disc->filtersRef()[0].get())->blurX, 8);
    // The blur shows: the bitmap is wider than the disc of radius 6 drawn at scale 2.
    EXPECT_GT(converter->vBDTab[0]->vBD->width(), 26);
}

}  // namespace
