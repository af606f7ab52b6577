// The message box: each type's answers and callbacks (once each), the automatic close, the
// card reveal with its credits, and a box that is never shown.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/MsgBox.h"
#include "app/TopBar.h"
#include "runtime/text/TextField.h"

namespace {

// One call of a box's callback. Tests compare args by pointer, so equality means the box handed
// back the very object it was given.
struct Answer {
    bool answer;
    MsgBox::ArgsPtr args;
};

struct MsgBoxTest : apptest::ShellTest {
    std::vector<Answer> answers;
    // Appends one entry per call instead of setting a flag, so a box that calls back twice shows
    // up as a size of 2.
    MsgBox::Callback record() {
        return [this](bool a, const MsgBox::ArgsPtr& args) { answers.push_back({a, args}); };
    }
    // The half second matters: a box ignores touches until it has opened, so a press straight
    // after create would answer nothing.
    std::shared_ptr<MsgBox> open(int type, MsgBox::ArgsPtr args = nullptr, int frame = 1, double delay = 0) {
        auto box = MsgBox::create(root.get(), "Are you sure?", record(), type, std::move(args), "Title", frame, delay);
        advance(500);  // converted, opened, ready
        return box;
    }
    // Presses the object's own origin, converted to stage coordinates. The object must already be
    // placed on the stage, so call this after open.
    void pressAt(const std::shared_ptr<rt::DisplayObject>& o) {
        rt::Point p = o->localToGlobal(rt::Point(0, 0));
        press(p.x, p.y);
    }
    // The middle of the 640 x 960 stage, where a box opens.
    void tapBox() { press(320, 480); }
};

TEST_F(MsgBoxTest, OkBoxClosesOnATouchAndCallsBackOnce) {
    auto box = open(MsgBox::TYPE_OK);
    EXPECT_EQ(box->parent(), root->layerPopup.get());
    EXPECT_FALSE(box->vDone);
    tapBox();
    // This touch comes while the box is closing. It must not add a second answer, which the size
    // check below would show.
    tapBox();
    advance(500);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].args, nullptr);
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_TRUE(box->vImages.empty());
}

TEST_F(MsgBoxTest, DelayedBoxClosesByItself) {
    MsgBox::create(root.get(), "Bye", record(), MsgBox::TYPE_OK, nullptr, "", 1, 3);
    // The delay is in seconds: at 2900 ms a delay of 3 has not run out, and at 3400 ms it has.
    advance(2900);
    EXPECT_TRUE(answers.empty());
    advance(500);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(MsgBoxTest, YesNoAnswersWithAndWithoutArgs) {
    auto args = std::make_shared<MsgBox::Args>();
    args->data = rt::Value("slot");
    struct Case {
        const char* button;
        MsgBox::ArgsPtr args;
        bool answer;
    };
    const Case cases[] = {{"byes", args, true}, {"bno", args, false}, {"byes", nullptr, true}, {"bno", nullptr, false}};
    for (const auto& c : cases) {
        // The fixture's list outlives each pass, so it is emptied before every case; otherwise the
        // size check would count earlier answers.
        answers.clear();
        auto box = open(MsgBox::TYPE_YESNO, c.args);
        auto button = box->vGraf->getChildByName(c.button);
        ASSERT_NE(button, nullptr);
        pressAt(button);
        // The second press hits a box that has already been answered. The assert on exactly one
        // answer also guards the index that follows.
        pressAt(button);
        advance(500);
        ASSERT_EQ(answers.size(), 1u) << c.button;
        EXPECT_EQ(answers[0].answer, c.answer);
        EXPECT_EQ(answers[0].args, c.args);
    }
}

TEST_F(MsgBoxTest, ButtonsOfTheTallBoxSitLower) {
    // Frame 2 is the tall box: its buttons sit at y 160 instead of 110, while x stays the same.
    // The first box is still open when the second is made, which is harmless here because nothing
    // is pressed.
    for (int frame : {1, 2}) {
        auto box = open(MsgBox::TYPE_YESNO, nullptr, frame);
        EXPECT_EQ(box->vGraf->getChildByName("byes")->y(), frame == 2 ? 160 : 110);
        EXPECT_EQ(box->vGraf->getChildByName("bno")->x(), -80);
    }
}

TEST_F(MsgBoxTest, TouchesBeforeTheBoxIsReadyAnswerNothing) {
    MsgBox::create(root.get(), "Wait", record(), MsgBox::TYPE_OK);
    // One touch comes at once and one after 100 ms, both too early. The long wait afterwards shows
    // that early touches are dropped and not kept for when the box becomes ready.
    tapBox();
    advance(100);
    tapBox();
    advance(1000);
    EXPECT_TRUE(answers.empty());
}

TEST_F(MsgBoxTest, ABoxIsModal) {
    // A screen-wide listener on the root stands for the screen below the box.
    int reached = 0;
    // Counts presses that get as far as the root. It stays at 0 only if the box stops the press
    // from travelling further up.
    root->addEventListener(rt::MouseEvent::MOUSE_DOWN, [&](rt::Event&) { ++reached; });
    open(MsgBox::TYPE_YESNO);
    press(20, 20);  // on the backdrop, away from the buttons
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(answers.empty());
}

TEST_F(MsgBoxTest, WithoutAParentNothingShowsAndNothingCallsBack) {
    auto box = MsgBox::create(nullptr, "Lost", record(), MsgBox::TYPE_OK, nullptr, "", 1, 1);
    // Three times the automatic close delay of 1 s, so even the timed close would have had its
    // chance to call back.
    advance(3000);
    EXPECT_EQ(box->stage(), nullptr);
    EXPECT_TRUE(answers.empty());
}

TEST_F(MsgBoxTest, NewCardsAreRevealedFromTheEndAndCreditedOnce) {
    auto session = apptest::bindSession();
    Global::vTopBar = TopBar::create();
    auto args = std::make_shared<MsgBox::Args>();
    // Cards are taken from the back of this list: PB shows first, then G5, then AF.
    args->cards = {"AF", "G5", "PB"};
    auto box = open(MsgBox::TYPE_NEWCARD, args);
    std::vector<std::string> revealed{box->vLastCardRevealed};
    // Each card flips by itself after 0.5 s; the next touch goes on to the next card.
    for (int i = 0; i < 2; ++i) {
        advance(600);
        tapBox();
        revealed.push_back(box->vLastCardRevealed);
    }
    EXPECT_EQ(revealed, (std::vector<std::string>{"PB", "G5", "AF"}));
    // G5 pays 5 gold and never appears among the credited cards. AF is on show at this point but
    // is credited only by the touch that moves past it.
    EXPECT_EQ(session->user.gold, 5);
    advance(600);
    tapBox();  // past the last card: it is credited and the box closes
    tapBox();  // a touch while closing credits nothing more
    advance(600);
    EXPECT_EQ(session->user.credited, (std::vector<std::pair<std::string, int>>{{"PB", 1}, {"AF", 1}}));
    ASSERT_EQ(answers.size(), 1u);
    // The new-card box calls back with null even though it was opened with args.
    EXPECT_EQ(answers[0].args, nullptr);
}

TEST_F(MsgBoxTest, DirectCardAndCardOnClose) {
    auto session = apptest::bindSession();
    auto args = std::make_shared<MsgBox::Args>();
    args->cards = {"SB"};
    // A direct box credits its cards while opening, before any touch. The separate card, BV here,
    // is credited only once the box closes, so the two credits arrive in that order.
    args->direct = true;
    args->card = "BV";
    open(MsgBox::TYPE_NEWCARD, args);
    EXPECT_EQ(session->user.credited, (std::vector<std::pair<std::string, int>>{{"SB", 1}}));
    tapBox();
    advance(600);
    EXPECT_EQ(session->user.credited, (std::vector<std::pair<std::string, int>>{{"SB", 1}, {"BV", 1}}));
}

TEST_F(MsgBoxTest, CardRarity) {
    const std::pair<const char*, int> cases[] = {{"AF", 1}, {"PB", 2}, {"BV", 2}, {"SA", 2},
                                                 {"PC", 3}, {"SB", 3}, {"G5", 1}};
    for (const auto& [code, rarity] : cases) EXPECT_EQ(MsgBox::rarityOf(code), rarity) << code;
    auto args = std::make_shared<MsgBox::Args>();
    args->card = "SB";
    auto box = open(MsgBox::TYPE_CARDHELP, args);
    // A card-help box closes on one touch, as an OK box does, and returns the same args object it
    // was given.
    tapBox();
    advance(500);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].args, args);
}

}  // namespace
