// Symbols built from the art library: frame scripts from the closed vocabulary behave as
// the game's classes expect, named children are where the code looks for them, and the
// class registry builds classes with behaviour.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/input/InputRouter.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextField.h"

using namespace rt;

namespace {

// Dot is the plain drawing that other symbols place, and most of the rest carry one script
// behaviour each. Keys under "scripts" are frame numbers counted from 1. A span without "from" and
// "to" fills its symbol's whole timeline. Plays uses the name mcDot in two spans that follow each
// other, at x 10 on frames 1 to 2 and at x 30 on frame 3, so the position tells which span is
// showing.
const char* kScripts = R"({"version": 1, "symbols": {
  "Dot": {"layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 5, "fill": "#ff0000"}]}]}]},
  "StopsOnOne": {"frames": 3, "scripts": {"1": ["stop"]}, "layers": [{"spans": [{"symbol": "Dot"}]}]},
  "graf_menu_fla:Rep_40": {"frames": 3, "scripts": {"1": ["hide", "stop"]}},
  "WaitingGraf": {"frames": 4, "scripts": {"4": ["stopOffStage"]}},
  "vexlane_fla:point_70": {"frames": 3, "scripts": {"1": ["nextFrame", "hide"], "2": ["stop"]}},
  "graf_menu_fla:button_invisible_55": {"frames": 3, "scripts": {"1": [{"op": "alpha", "value": 0}]}},
  "graf_foot2_fla:BallTexture_25": {"frames": 2,
    "variables": {"vTransparent": {"type": "boolean", "initial": false}, "vResolution": {"type": "number"}},
    "scripts": {"1": ["stop", {"op": "set", "var": "vTransparent", "value": false}, {"op": "set", "var": "vResolution", "value": 1.5}]}},
  "Plays": {"frames": 3, "layers": [{"spans": [{"from": 1, "to": 2, "name": "mcDot", "symbol": "Dot", "x": 10},
                                               {"from": 3, "to": 3, "name": "mcDot", "symbol": "Dot", "x": 30}]}]},
  "Holder": {"layers": [{"spans": [{"name": "mcInner", "symbol": "graf_menu_fla:Rep_40"}]},
                        {"spans": [{"name": "txtTitle", "text": {"x": 5, "y": 7, "w": 80, "h": 20, "text": "hello"}}]}]},
  "Mark": {"base": "sprite", "layers": [{"spans": [{"name": "mcDot", "symbol": "Dot", "x": 4}]}]}
}})";

struct ArtLibraryTest : ::testing::Test {
    // The library is shared by the whole process: use() takes over the parsed data, and TearDown
    // empties it again so that one test's symbols do not reach the next.
    void SetUp() override {
        art::ArtLibraryData data;
        art::ArtLoader::parse(kScripts, "test.json", data);
        ArtLibrary::use(std::move(data));
    }
    void TearDown() override { ArtLibrary::clear(); }
    // As a fixture member the host is built before SetUp and destroyed after TearDown, so it
    // outlives the clips a test body holds.
    HeadlessHost host;
};

std::shared_ptr<MovieClip> clip(const std::string& name) { return ArtLibrary::createAs<MovieClip>(name); }

}  // namespace

TEST_F(ArtLibraryTest, AStopOnlySymbolStaysOnFrameOne) {
    auto c = clip("StopsOnOne");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->className(), "StopsOnOne");
    // The first step runs frame 1 and each later one moves on a frame, so without its stop this
    // three-frame clip would be on frame 2 after five steps.
    host.step(5);
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());
    c->gotoAndStop(3);
    EXPECT_EQ(c->currentFrame(), 3);
    c->gotoAndPlay(1);  // back onto frame 1: halts there again
    host.step(3);
    EXPECT_EQ(c->currentFrame(), 1);
}

TEST_F(ArtLibraryTest, HideThenStop) {
    auto c = clip("graf_menu_fla:Rep_40");
    ASSERT_TRUE(c);
    // The clip is on no stage, yet the host steps it and its frame 1 script runs.
    host.step();
    EXPECT_FALSE(c->visible());
    EXPECT_EQ(c->currentFrame(), 1);
    EXPECT_FALSE(c->isPlaying());
}

// The same script on frame 4 has two outcomes: it does nothing while the clip is on the stage and
// halts the clip once it is off. Nine steps take the four-frame loop past frame 4 more than once,
// so the first outcome is really exercised.
TEST_F(ArtLibraryTest, StopsWhenOffTheStageOnly) {
    Stage stage;
    auto c = clip("WaitingGraf");
    stage.addChild(c);
    host.step(9);  // loops while shown
    EXPECT_TRUE(c->isPlaying());
    while (c->currentFrame() != 2) host.step();
    // Removed on frame 2, the clip plays on off the stage through frame 3, and only the script on
    // frame 4 halts it.
    stage.removeChild(c);
    host.step();
    EXPECT_EQ(c->currentFrame(), 3);
    host.step();
    EXPECT_EQ(c->currentFrame(), 4);
    EXPECT_FALSE(c->isPlaying());
    stage.addChild(c);  // shown again, it stays until played
    host.step(3);
    EXPECT_EQ(c->currentFrame(), 4);
}

// Frame 1 asks for the next frame before it hides the clip. The jump must not cut the rest of that
// script short, or the clip would reach frame 2 still visible.
TEST_F(ArtLibraryTest, NextFrameThenHideEndsHiddenOnFrameTwo) {
    auto c = clip("vexlane_fla:point_70");
    host.step(4);
    EXPECT_EQ(c->currentFrame(), 2);
    EXPECT_FALSE(c->visible());
    EXPECT_FALSE(c->isPlaying());
}

TEST_F(ArtLibraryTest, AlphaWithoutStopKeepsPlaying) {
    auto c = clip("graf_menu_fla:button_invisible_55");
    // Step one runs frame 1 and sets the alpha, step two moves to frame 2. That frame has no
    // script, so the alpha of 0 carries over.
    host.step(2);
    EXPECT_EQ(c->alpha(), 0);
    EXPECT_TRUE(c->isPlaying());
    EXPECT_EQ(c->currentFrame(), 2);
}

TEST_F(ArtLibraryTest, TimelineVariablesAreSetByTheFirstFrame) {
    auto c = clip("graf_foot2_fla:BallTexture_25");
    // Before any step only the declarations count: the boolean has its declared start, and the
    // number, declared without one, reads as NaN.
    EXPECT_EQ(c->getProperty("vTransparent").kind(), Value::Kind::Boolean);
    EXPECT_FALSE(c->getProperty("vTransparent").toBool());
    EXPECT_TRUE(std::isnan(c->getProperty("vResolution").toNumber()));
    host.step();
    EXPECT_FALSE(c->getProperty("vTransparent").toBool());
    // The boolean is false before and after the script, so this change from NaN to 1.5 is what
    // shows that frame 1 has run.
    EXPECT_EQ(c->getProperty("vResolution").toNumber(), 1.5);
    EXPECT_FALSE(c->isPlaying());
}

// Moving within a span must keep the same object, while entering another span builds a new one
// even under the same name. Each gotoAndStop updates the children at once, with no host step
// between.
TEST_F(ArtLibraryTest, NamedChildrenKeepTheirIdentityWithinTheirSpan) {
    auto c = clip("Plays");
    c->gotoAndStop(1);
    auto first = c->getChildByName("mcDot");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x(), 10);
    c->gotoAndStop(2);
    EXPECT_EQ(c->getChildByName("mcDot"), first);
    c->gotoAndStop(3);
    auto third = c->getChildByName("mcDot");
    ASSERT_TRUE(third);
    // The test still holds the first child, so a new object cannot have taken its address and the
    // comparison is reliable.
    EXPECT_NE(third, first);
    EXPECT_EQ(third->x(), 30);
}

TEST_F(ArtLibraryTest, ChildrenOfTheRightKindsAndPlaces) {
    auto c = clip("Holder");
    // The children are there as soon as the symbol is created. Only their scripts wait for a step,
    // which is why the inner clip's visibility is looked at last.
    auto inner = std::dynamic_pointer_cast<MovieClip>(c->getChildByName("mcInner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->className(), "graf_menu_fla:Rep_40");
    auto txt = std::dynamic_pointer_cast<TextField>(c->getChildByName("txtTitle"));
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->text(), "hello");
    EXPECT_EQ(txt->x(), 5);
    EXPECT_EQ(txt->y(), 7);
    host.step();
    EXPECT_FALSE(inner->visible());  // nested clips run their own scripts
}

TEST_F(ArtLibraryTest, SpriteSymbolsAreSprites) {
    auto m = ArtLibrary::create("Mark");
    ASSERT_TRUE(m);
    // A symbol with base "sprite" has no timeline, so the cast to MovieClip must fail while the
    // one to Sprite succeeds.
    EXPECT_EQ(std::dynamic_pointer_cast<MovieClip>(m), nullptr);
    auto s = std::dynamic_pointer_cast<Sprite>(m);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->getChildByName("mcDot"));
    EXPECT_EQ(s->getChildByName("mcDot")->x(), 4);
}

namespace {
// A class for the registry takes the symbol's definition in its constructor and hands it to
// MovieClip, which is how it still reports the symbol's class name.
class Behaviour : public MovieClip {
public:
    explicit Behaviour(std::shared_ptr<const SymbolDef> def) : MovieClip(std::move(def)) {}
    bool special = true;
};
}  // namespace

TEST_F(ArtLibraryTest, ClassesWithBehaviourComeFromTheirFactory) {
    ArtLibrary::registerClass<Behaviour>("graf_menu_fla:Rep_40");
    auto b = std::dynamic_pointer_cast<Behaviour>(ArtLibrary::create("graf_menu_fla:Rep_40"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->className(), "graf_menu_fla:Rep_40");
    // Also when the symbol is placed inside another one.
    auto holder = clip("Holder");
    EXPECT_TRUE(std::dynamic_pointer_cast<Behaviour>(holder->getChildByName("mcInner")));
    // Registration lasts until it is undone. Other tests build this same symbol as a plain clip,
    // so the name is given back here.
    ArtLibrary::unregisterClass("graf_menu_fla:Rep_40");
    EXPECT_FALSE(std::dynamic_pointer_cast<Behaviour>(ArtLibrary::create("graf_menu_fla:Rep_40")));
    // An unknown name gives null, not an exception.
    EXPECT_EQ(ArtLibrary::create("NoSuchSymbol"), nullptr);
}

TEST(ArtLibraryShipped, MatchSymbolsBuildWithTheirChildren) {
    HeadlessHost host;
    ArtLibrary::load(std::filesystem::path(BROBS_SOURCE_DIR) / "assets/art");
    auto panel = ArtLibrary::createAs<MovieClip>("Foot2_Interface");
    ASSERT_TRUE(panel);
    // Children are looked up by name and cast to their kind, so a renamed or retyped child in the
    // art shows up here, with its name in the failure message.
    for (const char* name : {"txtScore1", "txtScore2", "txtPseudo1", "txtPseudo2", "txtSuddenDeath"})
        EXPECT_TRUE(std::dynamic_pointer_cast<TextField>(panel->getChildByName(name))) << name;
    auto timer = std::dynamic_pointer_cast<MovieClip>(panel->getChildByName("mcTimer"));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(std::dynamic_pointer_cast<TextField>(timer->getChildByName("txtTimerMinut")));
    auto goal = ArtLibrary::createAs<MovieClip>("Foot2_GoalTop");
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->totalFrames(), 7);
    goal->gotoAndStop(7);
    EXPECT_EQ(goal->currentFrame(), 7);
    auto ball = ArtLibrary::createAs<MovieClip>("GameBall");
    ASSERT_TRUE(ball);
    auto texture = ball->getChildByName("mcTexture");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->mask());  // the round mask of the texture
    ArtLibrary::clear();
}

TEST(ArtLibraryHitArea, AHitAreaTakesTouchesWithoutBeingSeen) {
    HeadlessHost host;
    art::ArtLibraryData data;
    art::ArtLoader::parse(R"({"version": 1, "symbols": {"Button_Invisible": {"layers": [
        {"hitArea": true, "spans": [{"shapes": [{"type": "rect", "x": 0, "y": 0, "w": 100, "h": 50, "fill": "#ff0000"}]}]}]}}})",
                          "hit.json", data);
    ArtLibrary::use(std::move(data));
    Stage stage;
    auto b = ArtLibrary::create("Button_Invisible");
    stage.addChild(b);
    host.step();
    // The rectangle spans 0 to 100 by 0 to 50, so (50, 25) is its middle. The target is the button
    // itself, and at x 150, outside it, the touch falls through to the stage.
    DisplayObject* hit = stage.input().targetAt(50, 25);
    EXPECT_EQ(hit, b.get());
    EXPECT_EQ(stage.input().targetAt(150, 25), &stage);
    ArtLibrary::clear();
}

TEST(ArtLibraryDrawing, GradientsAndTintsReachThePicture) {
    HeadlessHost host;
    art::ArtLibraryData data;
    art::ArtLoader::parse(R"({"version": 1, "symbols": {"Bar": {"layers": [
        {"spans": [{"shapes": [{"type": "rect", "x": 0, "y": 0, "w": 20, "h": 100,
                               "fill": {"linear": [0, 0, 0, 100], "stops": [[0, "#ff0000"], [1, "#0000ff"]]}}]}]},
        {"spans": [{"x": 40, "tint": {"color": "#00ff00", "amount": 1},
                    "shapes": [{"type": "rect", "x": 0, "y": 0, "w": 20, "h": 20, "fill": "#ffffff"}]}]}]}}})",
                          "bar.json", data);
    ArtLibrary::use(std::move(data));
    Stage stage;
    stage.addChild(ArtLibrary::create("Bar"));
    host.step();
    auto bmp = Renderer::stageToBitmap(stage);
    // The gradient runs down from y 0 to y 100, so rows 2 and 97 are each within about 3% of an
    // end colour, near 249 of 255. The second span covers x 40 to 60, which puts x 50 in its
    // middle.
    uint32_t top = bmp->getPixel(10, 2), bottom = bmp->getPixel(10, 97), tinted = bmp->getPixel(50, 10);
    EXPECT_GT((top >> 16) & 255, 200u);  // red at the top
    EXPECT_GT(bottom & 255, 200u);       // blue at the bottom
    // An exact match is possible because the fill is flat and a tint of amount 1 replaces the
    // white completely.
    EXPECT_EQ(tinted, 0x00ff00u);
    ArtLibrary::clear();
}
