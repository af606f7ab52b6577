// The faults the art symbols must not have: an unknown label or a frame out of range is a
// traced no-op that never throws; a booster code without art shows a neutral face; the
// children the code reaches through unnamed sub-symbols are where it looks for them.
#include <gtest/gtest.h>

#include "art/ArtClasses.h"
#include "art/ArtTestSupport.h"
#include "support/TraceLog.h"

namespace {

// Runs deliberate mistakes and deep child lookups against the shipped symbols. The base fixture
// installs the art library and registers the symbol classes before each test, and takes both away
// afterwards. The tests create symbols from that library, move their playheads or follow their
// child accessors, and read the outcome from the symbol itself or from a trace log opened just
// before the faulty call.
struct ArtFaults : arttest::ShippedArt {};

}  // namespace

TEST_F(ArtFaults, UnknownLabelsAndFramesOutOfRangeAreTracedNoOps) {
    struct Case {
        const char* symbol;
        std::function<void(rt::MovieClip&)> move;
    };
    // Covers both ways to move and each kind of bad target: a label the symbol lacks, an empty
    // label, a frame below 1, one past the end, and a number that is NaN. Frames count from 1, so
    // 0 is out of range too.
    const std::vector<Case> cases = {
        {"CardGraf", [](rt::MovieClip& c) { c.gotoAndStop("G20"); }},
        {"UpgradeCharScreen_Status", [](rt::MovieClip& c) { c.gotoAndStop(""); }},
        {"WarningGraf", [](rt::MovieClip& c) { c.gotoAndPlay("training"); }},
        {"graf_menu_fla:CostBar_Anim_141", [](rt::MovieClip& c) { c.gotoAndStop(0); }},
        {"PersoFormGraf", [](rt::MovieClip& c) { c.gotoAndStop(99); }},
        {"Foot2_GoalBot", [](rt::MovieClip& c) { c.gotoAndPlay(-1); }},
        {"MsgBoxGraf", [](rt::MovieClip& c) { c.gotoAndStop(rt::Value(std::nan(""))); }},
    };
    for (const Case& k : cases) {
        auto c = rt::ArtLibrary::createAs<rt::MovieClip>(k.symbol);
        ASSERT_TRUE(c) << k.symbol;
        // Gives every case the same known position, so a playhead that moved shows up as a frame
        // other than 1.
        c->gotoAndStop(1);
        // Opened after the symbol is made and placed, so that only traces of the faulty move are
        // counted.
        testsupport::TraceLog log;
        EXPECT_NO_THROW(k.move(*c)) << k.symbol;
        EXPECT_EQ(c->currentFrame(), 1) << k.symbol << ": the playhead stays where it was";
        EXPECT_FALSE(log.lines.empty()) << k.symbol << ": the mistake is traced";
    }
}

TEST_F(ArtFaults, ABoosterWithoutArtShowsTheNeutralFace) {
    // An unknown code, the same code with the _Flat ending, and an empty code must all end on the
    // same frame.
    for (const char* code : {"ZZ", "ZZ_Flat", ""}) {
        auto b = symbols::BoosterButton::create();
        ASSERT_TRUE(b);
        testsupport::TraceLog log;
        b->gotoAndStop(std::string(code));
        EXPECT_EQ(b->currentFrame(), 1) << code;
        EXPECT_EQ(b->currentFrameLabel(), "") << "frame 1 belongs to no booster";
    }
    // The counter-check: a code with art does move the playhead, so the neutral face above is not
    // just a button that never leaves frame 1.
    auto b = symbols::BoosterButton::create();
    b->gotoAndStop("BV_Flat");
    EXPECT_EQ(b->currentFrameLabel(), "BV_Flat");
}

TEST_F(ArtFaults, ChildrenInsideUnnamedSubSymbolsAreAtTheirPaths) {
    auto hud = symbols::Foot2_Interface::create();
    auto play = symbols::ButtonPlayMeta::create();
    auto profile = symbols::ProfilScreen::create();
    auto top = symbols::TopBarGraf::create();
    auto help = symbols::HelpCharGraf::create();
    auto icons = symbols::LowBar_Icons::create();
    auto tabs = symbols::LowBarGraf2::create();
    auto go = symbols::Button_Go::create();
    // The accessors below are called through these pointers, so a missing symbol has to end the
    // test here.
    ASSERT_TRUE(hud && play && profile && top && help && icons && tabs && go);
    // The common base pointer lets text fields and clips share one list; the words beside them
    // only name the failing path.
    const std::vector<std::pair<const char*, rt::DisplayObjectPtr>> reached = {
        {"clock minutes", hud->mcTimer_txtTimerMinut()},
        {"clock seconds", hud->mcTimer_txtTimerSecond()},
        {"play text", play->btPlay_mcTXT_txtPlay()},
        {"level text", profile->mcLevel_txtLevel()},
        {"top bar level", top->mcXP_txtLevel()},
        {"top bar experience", top->mcXP_txtXP()},
        {"help line title", help->mcLine1_txtTitle()},
        {"help line content", help->mcLine3_txtContent()},
        {"team marker 1", icons->mcGraf_mcPerso1()},
        {"team marker 3", icons->mcGraf_mcPerso3()},
        {"tab icon", tabs->mcButton1_mcIcon()},
        {"tab background", tabs->mcButton5_mcButton()},
        {"go label", go->mcGo_txLabel()},
    };
    // Does not stop at the first failure, so one run names every path that is broken.
    for (const auto& [what, child] : reached) EXPECT_TRUE(child) << what;
    // The frame count shows that the path ends at the tab's six-frame background and not at some
    // other child.
    EXPECT_EQ(tabs->mcButton5_mcButton()->totalFrames(), 6);
}
