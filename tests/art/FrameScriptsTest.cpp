// The frame scripts of the symbol classes on the shipped art: stop-only symbols halt on
// frame 1, the five special scripts do what the game relies on, the card reveal stops where
// the message box expects it, clips keep advancing off the stage, and nested multi-frame
// clips stop on frame 1 unless their symbol is made to play.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "art/ArtClasses.h"
#include "art/ArtTestSupport.h"
#include "runtime/display/Stage.h"

using arttest::contract;

namespace {

// Checks what symbols do by themselves once frames run. The tests create symbols from the shipped
// library and step the host, which advances clips whether or not they are on a stage, then read
// the playhead, the playing flag and the properties the scripts set. The last test goes through
// every symbol in the contract file and uses its listed scripts to decide which nested clips may
// go on playing.
struct FrameScripts : arttest::ShippedArt {};

// The tests check the result for null before using it.
std::shared_ptr<rt::MovieClip> clip(const std::string& name) { return rt::ArtLibrary::createAs<rt::MovieClip>(name); }

// Every clip inside `root`, at any depth.
void nestedClips(const rt::DisplayObjectContainer& root, std::vector<std::shared_ptr<rt::MovieClip>>& out) {
    for (int i = 0; i < root.numChildren(); ++i) {
        auto c = root.getChildAt(i);
        // The two casts are independent: a clip is noted and then searched as well, while a plain
        // container is only searched. The root itself is not noted.
        if (auto m = std::dynamic_pointer_cast<rt::MovieClip>(c)) out.push_back(m);
        if (auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(c)) nestedClips(*box, out);
    }
}

}  // namespace

TEST_F(FrameScripts, StopOnlySymbolsHaltOnFrameOne) {
    for (const char* name : {"CardGraf", "MsgBoxGraf", "Foot2_GoalTop", "LeaderBoardLine", "graf_menu_fla:Clock_98"}) {
        auto c = clip(name);
        ASSERT_TRUE(c) << name;
        // A symbol with a single frame would pass the checks below without any stop script.
        ASSERT_GT(c->totalFrames(), 1) << name;
        host.step(3);
        EXPECT_EQ(c->currentFrame(), 1) << name;
        EXPECT_FALSE(c->isPlaying()) << name;
        // Leaves frame 1 first, so that the next call really enters it again and its script has to
        // run.
        c->gotoAndStop(2);
        c->gotoAndPlay(1);  // re-entering frame 1 halts again
        host.step(2);
        EXPECT_EQ(c->currentFrame(), 1) << name;
        // Stopping on another frame must hold, as the halt belongs to frame 1 alone.
        c->gotoAndStop(c->totalFrames());
        host.step(2);
        EXPECT_EQ(c->currentFrame(), c->totalFrames()) << name;
    }
}

TEST_F(FrameScripts, TheSpinnerLoopsOnTheStageAndHaltsOnFrameFourOffIt) {
    rt::Stage stage;
    auto spinner = symbols::WaitingGraf::create();
    ASSERT_TRUE(spinner);
    stage.addChild(spinner);
    // More steps than the clip has frames, so it passes frame 4 while on the stage and must not
    // halt there.
    host.step(spinner->totalFrames() + 3);
    EXPECT_TRUE(spinner->isPlaying()) << "shown, it loops past frame 4";
    // Starting at frame 2 makes the path off the stage exact: one step leads to 3, and the
    // following steps reach 4, where it halts.
    spinner->gotoAndPlay(2);
    stage.removeChild(spinner.get());
    host.step(1);
    EXPECT_EQ(spinner->currentFrame(), 3) << "off the stage it keeps advancing";
    host.step(5);
    EXPECT_EQ(spinner->currentFrame(), 4);
    EXPECT_FALSE(spinner->isPlaying());
    // Being put back on the stage does not restart a halted clip.
    stage.addChild(spinner);
    host.step(3);
    EXPECT_EQ(spinner->currentFrame(), 4) << "shown again, it waits for the code to play it";
}

TEST_F(FrameScripts, TheSpecialScripts) {
    auto point = clip("vexlane_fla:point_70");
    auto invisible = clip("graf_menu_fla:button_invisible_55");
    auto marker = clip("graf_menu_fla:Rep_40");
    auto generic = clip("graf_generic_fla:Rep_64");
    auto texture = symbols::graf_foot2_fla_BallTexture_25::create();
    ASSERT_TRUE(point && invisible && marker && generic && texture);
    EXPECT_FALSE(texture->vTransparent().toBool());
    // Before any frame has run the script has set nothing; the step below brings the value to 1.5.
    EXPECT_TRUE(std::isnan(texture->vResolution().toNumber())) << "not a number until the first frame runs";
    host.step(1);
    EXPECT_EQ(point->currentFrame(), 2);
    EXPECT_FALSE(point->visible());
    EXPECT_FALSE(point->isPlaying());
    // The script of frame 1 runs within the call, so the point is on frame 2 again without a host
    // step.
    point->gotoAndPlay(1);
    EXPECT_EQ(point->currentFrame(), 2) << "a point is never seen";
    EXPECT_EQ(invisible->alpha(), 0);
    EXPECT_TRUE(invisible->isPlaying()) << "the invisible button does not stop";
    for (const auto& m : {marker, generic}) {
        EXPECT_FALSE(m->visible());
        EXPECT_FALSE(m->isPlaying());
    }
    EXPECT_FALSE(texture->vTransparent().toBool());
    EXPECT_EQ(texture->vResolution().toNumber(), 1.5);
    EXPECT_FALSE(texture->isPlaying());
    auto earth = rt::ArtLibrary::create("earth2d");
    EXPECT_FALSE(std::dynamic_pointer_cast<rt::MovieClip>(earth)) << "earth2d has no frames to go to";
}

TEST_F(FrameScripts, TheCardRevealWaitsTurnsAndStops) {
    auto reveal = symbols::CardAnimation::create();
    ASSERT_TRUE(reveal && reveal->mcCard);
    // The reveal waits on frame 1 however many frames pass, until the "show" label is played.
    host.step(3);
    EXPECT_EQ(reveal->currentFrame(), 1);
    // Kept to compare later: the timeline must go on moving this same object and not replace it
    // with a new card.
    auto card = reveal->mcCard;
    reveal->gotoAndPlay("show");
    // Thirty steps are more than the way to frame 14 takes, so the clip must have stopped there by
    // itself.
    host.step(30);
    EXPECT_EQ(reveal->currentFrame(), 14);
    EXPECT_EQ(reveal->mcCard, card) << "the card the message box put in stays";
    // In the middle of a turn, or mirrored, the horizontal scale would differ from the vertical
    // one.
    EXPECT_NEAR(card->scaleX(), card->scaleY(), 1e-9) << "face up and square";
}

TEST_F(FrameScripts, NestedClipsStopOnFrameOneUnlessMadeToPlay) {
    // Symbols whose own scripts, given by the game, do not stop them.
    std::set<std::string> plays;
    for (const auto& [name, e] : contract()["symbols"].items()) {
        // A symbol that lists no scripts gets an empty object and so counts as one that plays.
        auto s = e.value("scripts", nlohmann::json::object());
        // Only a "stop" listed for frame 1 counts; a stop on a later frame still leaves the symbol
        // among those that play.
        bool stops = s.contains("1") && std::find(s["1"].begin(), s["1"].end(), "stop") != s["1"].end();
        if (!stops) plays.insert(name);
    }
    for (const auto& [name, e] : contract()["symbols"].items()) {
        if (e.contains("pending")) continue;
        auto root = rt::ArtLibrary::create(name);
        auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(root);
        if (!box) continue;
        // Lets the first frames run, so that the stop scripts of the nested clips have had their
        // turn.
        host.step(2);
        std::vector<std::shared_ptr<rt::MovieClip>> inner;
        nestedClips(*box, inner);
        for (const auto& c : inner) {
            // The exemption goes by the nested clip's own class, not by the symbol that holds it.
            // Clips with one frame are passed over, as they have nowhere to advance to.
            if (c->totalFrames() > 1 && !plays.count(c->className())) {
                EXPECT_FALSE(c->isPlaying()) << name << " holds " << c->className() << ", which plays on";
            }
        }
    }
}
