/*
 * Drives movie clips built from small hand-made symbol definitions and checks where the playhead,
 * the placed children and the scripts end up. Go-to calls move a clip and run the target frame's
 * scripts at once, while host.step lets playing clips advance. Each test creates its host before
 * its clips and never hands it to them, yet stepping it moves them, so keep that order. Refused
 * calls and runaway scripts are observed through a TraceLog, which has to exist before the call it
 * should catch.
 */
#include <gtest/gtest.h>

#include "support/TraceLog.h"

#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/Trace.h"
#include "runtime/value/Numbers.h"

namespace rt {

namespace {

using testsupport::TraceLog;
TimelineKey keyAt(int frame, double x) {
    TimelineKey k;
    k.frame = frame;
    k.matrix.tx = x;
    return k;
}

// Five frames, labels "a" (1) and "b" (3); layer 0 places "mcA" on 1-3 (moving from x 0 to
// 20) and a different "mcA" instance on 4-5; layer 1 places "mcB" on every frame.
std::shared_ptr<SymbolDef> fixture() {
    auto def = std::make_shared<SymbolDef>();
    def->className = "TestClip";
    def->totalFrames = 5;
    def->labels = {{"a", 1}, {"b", 3}};
    TimelineLayer bottom;
    TimelinePlacement first;
    first.from = 1;
    first.to = 3;
    first.name = "mcA";
    first.create = [] { return make<Shape>(); };
    first.keys = {keyAt(1, 0), keyAt(3, 20)};
    // Only the first key tweens, towards the key on frame 3: x is 0, then 10 on frame 2, then 20.
    first.keys[0].tween = true;
    // The copy keeps the name and the factory, so both spans answer to "mcA"; its range and keys
    // must be replaced, or it would stand on frames 1 to 3 again.
    TimelinePlacement second = first;
    second.from = 4;
    second.to = 5;
    second.keys = {keyAt(4, 50)};
    bottom.spans = {first, second};
    TimelineLayer top;
    TimelinePlacement always;
    always.from = 1;
    always.to = 5;
    always.name = "mcB";
    always.create = [] { return make<Shape>(); };
    top.spans = {always};
    // Layers are listed from the bottom up, which gives "mcA" child index 0 and "mcB" index 1.
    def->layers = {bottom, top};
    return def;
}

}  // namespace

TEST(Timeline, ScriptsRunOnEveryGoToIncludingTheCurrentFrame) {
    HeadlessHost host;
    auto clip = make<MovieClip>(fixture());
    std::vector<int> ran;
    clip->addFrameScript(0, [&] { ran.push_back(1); });
    // Script indexes count from 0 but go-to frames from 1, so index 2 is frame 3, the one labelled
    // "b".
    clip->addFrameScript(2, [&] { ran.push_back(3); });
    clip->gotoAndStop(3);
    clip->gotoAndStop(3);
    clip->gotoAndPlay(1);
    clip->gotoAndStop("b");
    clip->nextFrame();
    clip->prevFrame();
    // In order: frame 3 twice, frame 1, "b" which is 3, then nextFrame to 4 where no script waits,
    // and prevFrame back to 3.
    EXPECT_EQ(ran, (std::vector<int>{3, 3, 1, 3, 3}));
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
}

TEST(Timeline, NewClipRunsItsFirstScriptInTheNextFrameThenPlaysAndWraps) {
    HeadlessHost host;
    auto clip = make<MovieClip>(fixture());
    int firstRuns = 0;
    clip->addFrameScript(0, [&] { ++firstRuns; });
    EXPECT_EQ(firstRuns, 0);
    // The first step runs frame 1's script without moving the playhead, so it takes four more
    // steps, not three, to reach frame 5.
    host.step(1);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(clip->currentFrame(), 1);
    host.step(4);
    EXPECT_EQ(clip->currentFrame(), 5);
    host.step(1);
    EXPECT_EQ(clip->currentFrame(), 1);  // wraps, off the display list too
    EXPECT_EQ(firstRuns, 2);
}

// A playing clip asks for frames while its playhead moves: not once it stopped, nor when it
// has one frame only (it plays on the spot), so that a still screen of such clips sleeps.
TEST(Timeline, OnlyAPlayheadThatMovesAsksForFrames) {
    HeadlessHost host;
    auto single = std::make_shared<SymbolDef>();
    single->className = "Still";
    single->totalFrames = 1;
    auto still = make<MovieClip>(single);
    // Work due at the present time means a frame is wanted now; a later time means the host may
    // sleep.
    EXPECT_EQ(host.nextWorkMs(), host.now()) << "its first frame's script waits";
    host.step(1);
    EXPECT_TRUE(still->isPlaying());
    EXPECT_GT(host.nextWorkMs(), host.now()) << "a clip of one frame asks for frames";
    auto moving = make<MovieClip>(fixture());
    // This step uses up the new clip's waiting first script, so the request checked next comes
    // from its moving playhead alone.
    host.step(1);
    EXPECT_EQ(host.nextWorkMs(), host.now());
    moving->stop();
    EXPECT_GT(host.nextWorkMs(), host.now());
}

TEST(Timeline, StopScriptHaltsAndLabelsReport) {
    HeadlessHost host;
    auto def = fixture();
    // The scripts map is keyed by frame number from 1, unlike the index addFrameScript takes.
    def->scripts[1] = {FrameScriptOp(FrameScriptOp::Op::Stop)};
    auto clip = make<MovieClip>(def);
    host.step(3);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->gotoAndPlay(1);  // a go-to into a stopping frame halts again
    host.step(2);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->gotoAndStop(4);
    // The current label is the last one at or before the playhead, so frame 4 still reports "b"
    // from frame 3; the frame label is empty unless a label sits on that very frame.
    EXPECT_EQ(clip->currentLabel(), "b");
    EXPECT_EQ(clip->currentFrameLabel(), "");
    ASSERT_EQ(clip->currentLabels().size(), 2u);
    EXPECT_EQ(clip->currentLabels()[1].frame, 3);
}

TEST(Timeline, UnknownLabelAndOutOfRangeFrameAreTracedNoOps) {
    HeadlessHost host;
    auto clip = make<MovieClip>(fixture());
    clip->gotoAndStop(2);
    // The log starts after the valid go-to, so its five lines match the five refused calls: two
    // unknown labels, frames 0 and 6 outside 1 to 5, and script index 9.
    TraceLog log;
    clip->gotoAndStop("nope");
    clip->gotoAndPlay(0);
    clip->gotoAndStop(6);
    clip->gotoAndStop(Value(std::string("missing")));
    clip->addFrameScript(9, [] {});
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST(Timeline, PlacedChildrenKeepTheirIdentityWithinTheirSpan) {
    HeadlessHost host;
    auto clip = make<MovieClip>(fixture());
    auto a1 = clip->getChildByName("mcA");
    auto b1 = clip->getChildByName("mcB");
    ASSERT_TRUE(a1 && b1);
    EXPECT_EQ(clip->getChildIndex(a1.get()), 0);  // layer order: bottom layer first
    clip->gotoAndStop(2);
    EXPECT_EQ(clip->getChildByName("mcA"), a1);
    EXPECT_DOUBLE_EQ(a1->x(), 10);  // tweened half way
    clip->gotoAndStop(4);
    auto a2 = clip->getChildByName("mcA");
    EXPECT_NE(a2, a1);
    EXPECT_EQ(a1->parent(), nullptr);
    EXPECT_DOUBLE_EQ(a2->x(), 50);
    // The new instance takes the old one's place beneath "mcB"; appending it on top would change
    // the drawing order.
    EXPECT_EQ(clip->getChildIndex(a2.get()), 0);
    EXPECT_EQ(clip->getChildByName("mcB"), b1);
    clip->gotoAndStop(1);
    EXPECT_NE(clip->getChildByName("mcA"), a1);  // a new span entry makes a new instance

    // Code that moves a placed child takes it over from the timeline.
    auto a3 = clip->getChildByName("mcA");
    a3->setX(99);
    clip->gotoAndStop(3);
    // Left to the timeline, x would be 20 on this frame.
    EXPECT_DOUBLE_EQ(a3->x(), 99);
}

TEST(Timeline, VocabularyScriptsChainWithoutNesting) {
    HeadlessHost host;
    auto def = std::make_shared<SymbolDef>();
    def->totalFrames = 2;
    // Frame 1: next frame, then hide; frame 2: stop. Ends hidden and halted on frame 2.
    def->scripts[1] = {FrameScriptOp(FrameScriptOp::Op::NextFrame), FrameScriptOp(FrameScriptOp::Op::Hide)};
    def->scripts[2] = {FrameScriptOp(FrameScriptOp::Op::Stop)};
    def->scripts[2].push_back(FrameScriptOp::setVar("vResolution", Value(1.5)));
    // Starting from NaN tells the declared value apart from the 1.5 that frame 2's script sets, so
    // the later check proves that script ran.
    def->variables["vResolution"] = Value(NaN);
    auto clip = make<MovieClip>(def);
    EXPECT_TRUE(std::isnan(clip->getProperty("vResolution").toNumber()));
    host.step(1);
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_FALSE(clip->visible());
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_DOUBLE_EQ(clip->getProperty("vResolution").toNumber(), 1.5);

    // A script that jumps to its own frame forever is cut off, not a hang.
    auto loop = make<MovieClip>(def);
    // Capturing by reference keeps the clip from owning itself through its own script; the local
    // must then outlive every run of it.
    loop->addFrameScript(0, [&] { loop->gotoAndPlay(1); });
    TraceLog log;
    loop->gotoAndStop(1);
    EXPECT_FALSE(log.lines.empty());
}

TEST(Timeline, StopOffStageKeepsPlayingOnStageOnly) {
    HeadlessHost host;
    auto def = std::make_shared<SymbolDef>();
    def->totalFrames = 4;
    def->scripts[4] = {FrameScriptOp(FrameScriptOp::Op::StopOffStage)};
    auto stage = make<Stage>();
    auto clip = make<MovieClip>(def);
    stage->addChild(clip);
    // One step for frame 1 and seven moves reach frame 4 twice, and the clip plays on because it
    // is on the stage.
    host.step(8);
    EXPECT_TRUE(clip->isPlaying());
    stage->removeChild(clip);
    clip->gotoAndPlay(2);
    // From frame 2, two steps arrive at 4, where the same script now halts the clip; the three
    // further steps show it stays there.
    host.step(2);
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_FALSE(clip->isPlaying());
    host.step(3);
    EXPECT_EQ(clip->currentFrame(), 4);
}

TEST(Timeline, MaskLayerMasksItsLayer) {
    HeadlessHost host;
    auto def = std::make_shared<SymbolDef>();
    TimelineLayer content, mask;
    TimelinePlacement p;
    p.create = [] { return make<Shape>(); };
    p.name = "content";
    content.spans = {p};
    // The link goes by the mask layer's name, not by the name of the shape placed on it, and may
    // point to a layer listed later.
    content.maskedBy = "m";
    // The span list above already holds its own copy of the placement, so renaming it here affects
    // only the mask's span.
    p.name = "maskShape";
    mask.name = "m";
    mask.mask = true;
    mask.spans = {p};
    def->layers = {content, mask};
    auto clip = make<MovieClip>(def);
    auto c = clip->getChildByName("content");
    EXPECT_EQ(c->mask(), clip->getChildByName("maskShape"));
}

}  // namespace rt
