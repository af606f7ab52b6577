// The widgets of the squad screens: the job countdown (time text, start, zero, speed-up
// offers and their answers), the piece form, the cost bar, the card and the flying icon.
#include <cmath>

#include "TeamTest.h"
#include "app/ButtonGrafBitmap.h"
#include "app/Lang.h"
#include "online/Online_User.h"
#include "runtime/text/TextField.h"
#include "screens/team/AddIcon.h"
#include "screens/team/Card.h"
#include "screens/team/CostBar.h"
#include "screens/team/Countdown.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamUi.h"

namespace teamtest {
namespace {

// Drives the squad widgets one at a time, outside their screens, on an account that has just
// signed in with one idle, one training and one injured bench piece. A test typically builds a
// widget from one of those pieces, puts it on the root's menu layer, moves the headless clock on
// and then reads the widget's fields, the named objects in its art, the piece itself and the
// requests logged by the rig. Countdowns build their graphic only after a short delay, so time
// must pass before their art or buttons are looked up. Jobs are brought to their end by short
// durations or by writing the time left, not by waiting them out.
struct WidgetsTest : TeamTest {
    void SetUp() override {
        TeamTest::SetUp();
        // Lou's and Max's jobs start at the host's opening clock and last 600 s, so both have
        // about 600 s left when a test begins. Lou's Speed of 1 is the value that grows to 2 when
        // the training is finished.
        Json bench = {{"PA_004", piece("Nico", 0, "A", 1, 2, 1)},
                      {"PB_005", piece("Lou", 0, "B", 3, 1, 2, "training",
                                       {{"Started", NOW}, {"Duration", 600}, {"Attribute", "Speed"}})},
                      {"PC_006", piece("Max", 0, "C", 5, 4, 4, "injury", {{"Started", NOW}, {"Duration", 600}})}};
        // The holdings matter to later tests: 6 AF cards lie between the two prices PieceForm uses
        // (4 and 7), and 3 BV cards leave 2 after one healing.
        signIn(account(5, 100, {{"AF", 6}, {"BV", 3}}, squad(bench)));
    }
    // Looks the account up through the session at each call, and dereferences it unchecked, so it
    // may be used only once signIn has succeeded.
    Online_User& user() { return *rig->online->vUser; }
    std::shared_ptr<Online_Char> pieceOf(const std::string& code) { return user().getChar(code); }
    // A widget on the current screen's layer (the root's menu layer).
    template <class T>
    std::shared_ptr<T> show(std::shared_ptr<T> widget) {
        root->layerMenu->addChild(widget);
        return widget;
    }
};

TEST_F(WidgetsTest, TimeText) {
    // The time is rounded to whole seconds first: 59.5 becomes 60 and reads "1m", and 0.4 becomes
    // 0 and reads as nothing. Seconds are dropped once there are hours (3661 is "1h 1m"). A zero
    // part is left out after hours or minutes, but a full day keeps its "0h".
    struct Case {
        double seconds;
        const char* text;
    };
    // The units are the language's (English here).
    for (Case c :
         {Case{45.4, "45s"}, Case{59.5, "1m"}, Case{90, "1m 30s"}, Case{3600, "1h"}, Case{3661, "1h 1m"},
          Case{86400, "1d 0h"}, Case{90061, "1d 1h 1m"}, Case{0.4, ""}, Case{330, "5m 30s"}, Case{14399, "3h 59m"}})
        EXPECT_EQ(Countdown::formatTime(c.seconds), c.text) << c.seconds;
}

// Each language writes its own units, and its longest time fits the widget's plate.
TEST_F(WidgetsTest, TheTimeIsWrittenInTheLanguagesUnitsAndFits) {
    // English comes last, so the loop ends with the language the fixture started with. The
    // Japanese units are spelled as UTF-8 bytes.
    const std::pair<const char*, const char*> languages[] = {
        {"fr", "3h 59mn"}, {"de", "3h 59min"}, {"ja", "3\xE6\x99\x82\xE9\x96\x93 59\xE5\x88\x86"}, {"en", "3h 59m"}};
    for (const auto& [code, expected] : languages) {
        SCOPED_TRACE(code);
        bool loaded = false;
        // The texts arrive through a callback some frames later, so the language is already in the
        // registry before it can be used. The loop gives it up to 100 frames, and the assertion
        // stops the test from reading units that are not loaded.
        Global::vLang = std::make_shared<Lang>(code, [&] { loaded = true; });
        for (int i = 0; i < 100 && !loaded; ++i) step(1);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Countdown::formatTime(4 * 3600 - 60), expected);
        // 86400 + 82800 + 3540 s is 1 day, 23 hours and 59 minutes, a text with three parts. The
        // widget is made still (false) so that the text does not change before it is measured.
        auto clock = show(rt::make<Countdown>(nullptr, 86400 + 23 * 3600 + 59 * 60, false));
        advance(120);
        auto field = std::dynamic_pointer_cast<rt::TextField>(find("txtTime", clock->vGraf.get()));
        ASSERT_TRUE(field);
        // A horizontal scroll range of 0 means that the text is no wider than its field.
        EXPECT_EQ(field->maxScrollH(), 0) << field->text() << " is cut";
    }
}

TEST_F(WidgetsTest, CountdownStartsLateCountsToZeroOnceAndTicks) {
    // Both widgets share this counter, so the single call expected below also proves that the
    // still one never reports.
    int done = 0;
    auto counting = show(rt::make<Countdown>([&] { ++done; }, 2.5, true));
    auto still = show(rt::make<Countdown>([&] { ++done; }, 2.5, false));
    EXPECT_EQ(counting->numChildren(), 0) << "nothing is drawn before the start";
    advance(120);
    ASSERT_TRUE(counting->vGraf);
    auto arrow = find("mcClock.mcArrow", counting->vGraf.get());
    ASSERT_TRUE(arrow);
    // The angle is read before each second passes, at about 0, 1, 2 and 3 s into the count. The
    // last reading falls after the 2.5 s have run out.
    std::vector<int> angles;
    for (int i = 0; i < 4; ++i) {
        angles.push_back(counting->vTickRotation);
        advance(1000);
    }
    EXPECT_EQ(angles, (std::vector<int>{90, 180, 270, 0}));
    // Four seconds have gone by, about 1.5 s more than the count needed, so a callback repeated at
    // later wake-ups would show here.
    EXPECT_EQ(done, 1) << "the callback runs once, on the frame that reaches zero";
    EXPECT_TRUE(counting->vFinishButton) << "a counted-out job offers its finish button";
    EXPECT_DOUBLE_EQ(still->vTime, 2.5) << "a still widget never counts";
    EXPECT_EQ(still->vTickRotation, 0) << "nor ticks";
    EXPECT_FALSE(still->vFinishButton);
}

TEST_F(WidgetsTest, CountdownShowsTheTimeLeftWithoutRunningEveryFrame) {
    // 65.2 s: the text changes at every half second left ("1m 5s" to "1m 4s" at 64.5 s left)
    // and is read between frames; nothing asks for a frame in between.
    auto clock = show(rt::make<Countdown>(nullptr, 65.2, true));
    advance(150);
    const double start = rig->host.now();
    auto field = std::dynamic_pointer_cast<rt::TextField>(find("txtTime", clock->vGraf.get()));
    ASSERT_TRUE(field);
    EXPECT_FALSE(clock->hasEventListener(rt::Event::ENTER_FRAME)) << "the count runs every frame";
    int checked = 0;
    // Gives 14 samples, from 0.2 s to 3.45 s. Those at 0.7, 1.7 and 2.7 s leave 64.5, 63.5 and
    // 62.5 s, where the rounded text is just changing, and are skipped, so about 11 are compared.
    for (double at = 0.2; at < 3.5; at += 0.25) {
        // Each step is measured from the common start rather than from the previous sample, so
        // rounding to whole frames does not add up.
        advance(start + at * 1000 - rig->host.now());
        const double left = 65.2 - (rig->host.now() - start) / 1000;
        // Away from the moments the text changes (a frame's width either side).
        if (std::abs(left - std::floor(left) - 0.5) < 0.04) continue;
        EXPECT_EQ(field->text(), Countdown::formatTime(left)) << left << " s left";
        ++checked;
    }
    // Guards against a loop that passes because nearly all its samples were skipped.
    EXPECT_GE(checked, 10);
}

TEST_F(WidgetsTest, CountdownAtZeroShowsTheFinishButtonAndEndsAnInjuryWithoutARequest) {
    int done = 0;
    auto plain = show(rt::make<Countdown>([&] { ++done; }, 0, true));
    auto injured = pieceOf("PC_006");
    auto form = show(rt::make<PersoForm>(injured, nullptr, false, 0));
    // Keeps the widget alive on its own, because the form lets go of its countdown when the injury
    // ends.
    auto widget = form->vCountdown;
    ASSERT_TRUE(widget);
    // Counted after the form is built, so only what the end of the injury sends could change the
    // number.
    size_t before = rig->requests().size();
    // The count finds it run out when it next wakes, within a second.
    widget->vTime = 0;
    advance(1100);
    EXPECT_TRUE(plain->vFinishButton);
    EXPECT_EQ(done, 0) << "a widget made at zero never calls its callback";
    EXPECT_EQ(injured->vStatus, "active");
    EXPECT_FALSE(form->vCountdown) << "the form was refreshed as an idle piece";
    EXPECT_EQ(rig->requests().size(), before) << "an injury that runs out ends without a request";
}

TEST_F(WidgetsTest, AForcedFinishReplacesTheBackendFinish) {
    // As the home hub makes its free-card clock: no piece, the finish button level with the
    // clock, the finish handed to the owner.
    int asked = 0;
    auto clock = show(rt::make<Countdown>(nullptr, 2, true));
    // Set while the count is still running, as the finish button is created only at zero and takes
    // its height from this value.
    clock->vFinishButtonDeltaY = 0;
    clock->forceFinishCallback([&] { ++asked; });
    // Long enough for the clock to have started but well short of its 2 s, so a missing speed-up
    // button is not just a widget that is not built yet.
    advance(500);
    EXPECT_FALSE(clock->vSpeedUp) << "no piece, no speed-up";
    EXPECT_FALSE(clock->vFinishButton);
    size_t before = rig->requests().size();
    advance(2000);
    ASSERT_TRUE(clock->vFinishButton) << "at zero the finish button shows";
    EXPECT_EQ(clock->vFinishButton->y(), 0) << "level with the clock";
    tap(clock->vFinishButton);
    EXPECT_EQ(asked, 1) << "the finish goes to the owner";
    EXPECT_EQ(rig->requests().size(), before) << "and nothing is sent";
}

TEST_F(WidgetsTest, SpeedUpOffers) {
    struct Case {
        const char* code;
        int gold, bv;
        const char* expected;
        int type;
    };
    // Lou's training has 600 s left: the speed-up table prices 10 minutes at 1 gold.
    for (Case c :
         {Case{"PB_005", 1, 0, "Finish now for 1 gold?", MsgBox::TYPE_YESNO},
          Case{"PB_005", 0, 0, "You need 1 more gold", MsgBox::TYPE_YESNO},
          Case{"PC_006", 0, 0, "Instant Healing", MsgBox::TYPE_OK}, Case{"PC_006", 0, 3, "3", MsgBox::TYPE_YESNO}}) {
        // The cases cover both currencies, with and without enough of each. Training is paid in
        // gold: a price of 1 with 1 held is an offer, and with 0 held the box names the 1 missing.
        // Healing is paid in BV cards: with none the box only informs, and with 3 it asks and
        // shows the number held.
        user().vHardCurrency = c.gold;
        user().setCards("BV", c.bv);
        boxes.clear();
        auto form = show(rt::make<PersoForm>(pieceOf(c.code), nullptr, false, 0));
        advance(120);
        form->vCountdown->askSpeedUp();
        ASSERT_EQ(boxes.size(), 1u) << c.code << " " << c.gold;
        EXPECT_NE(boxes[0].html.find(c.expected), std::string::npos) << c.expected << " in " << boxes[0].html;
        EXPECT_EQ(boxes[0].type, c.type) << boxes[0].html;
        // Both layers are emptied so that the next case starts without the old form and its box.
        root->layerPopup->removeChildren();
        root->layerMenu->removeChildren();
    }
    auto plain = show(rt::make<Countdown>(nullptr, 60, true));
    advance(120);
    boxes.clear();
    plain->askSpeedUp();
    EXPECT_TRUE(boxes.empty()) << "no piece, no offer";
    EXPECT_FALSE(plain->vSpeedUp) << "and no speed-up button";
}

TEST_F(WidgetsTest, InjurySpeedUpSpendsOneCardAndFinishes) {
    // Three cards rather than one, so that spending one can be told from losing them all.
    user().setCards("BV", 3);
    auto injured = pieceOf("PC_006");
    auto form = show(rt::make<PersoForm>(injured, nullptr, false, 0));
    advance(120);
    form->vCountdown->askSpeedUp();
    advance(400);
    answer(true);
    // The answer names the card but not how many remain, so the 2 expected below is the device's
    // own count, 3 - 1.
    reply("Char_SpeedUpJob", {{"Card", "BV"}, {"NewBalance", 100}});
    advance(100);
    EXPECT_EQ(user().getCards("BV"), 2);
    EXPECT_EQ(injured->vStatus, "active");
    EXPECT_EQ(sent("Char_SpeedUpJob").size(), 1u);
    EXPECT_EQ(sent("Char_SpeedUpJob")[0]["cCode"], "PC_006");
}

TEST_F(WidgetsTest, TrainingFinishesThroughItsButtonAndTheTapStaysOnTheButton) {
    int formTaps = 0;
    auto trained = pieceOf("PB_005");
    auto form = show(rt::make<PersoForm>(
        trained, [&](PersoForm&) { ++formTaps; }, false, 0));
    form->setX(320);
    form->setY(480);
    advance(120);
    // The count finds it run out when it next wakes, within a second.
    form->vCountdown->vTime = 0;
    advance(1100);
    // Unlike an injury, a finished training keeps its countdown and waits in the finishing state
    // until the button is tapped and the backend has answered.
    ASSERT_TRUE(form->vCountdown->vFinishButton);
    EXPECT_TRUE(form->vFinishing);
    tap(form->vCountdown->vFinishButton);
    EXPECT_EQ(formTaps, 0) << "the finish tap does not reach the form";
    ASSERT_EQ(sent("Char_FinishJob").size(), 1u);
    // The answer holds only the new experience. The step from Speed 1 to 2 is made on the device
    // from the attribute stored in the job.
    reply("Char_FinishJob", {{"NewXP", {{"level", 5}, {"points", 9}}}});
    EXPECT_EQ(trained->vStatus, "active");
    EXPECT_EQ(trained->getSpeed(), 2) << "the trained attribute grew by one";
    EXPECT_FALSE(form->vFinishing);
}

TEST_F(WidgetsTest, PieceForm) {
    // Built by hand and not part of the account's squad, so its attributes and status can be
    // changed freely between cases.
    auto strong = std::make_shared<Online_Char>(&user(), "PA_009", "Bob");
    strong->vCategory = "A";
    strong->setForce(10);
    struct Case {
        int force;
        std::string status;
        int bar;
        const char* text;
        bool more;
    };
    // AF cards: 6 held; the price of a sum of 10 is 4; of a sum of 20 is 7.
    for (const Case& c :
         {Case{0, "active", 1, "+0", true}, Case{10, "active", 11, "+10", false}, Case{0, "", 1, "+0", false}}) {
        strong->setForce(c.force);
        // Raising Speed along with Force gives a sum of 20, whose price of 7 is more than the 6
        // cards held, so the sign for more is hidden. In the last case the sum is 0 again, and
        // only the empty status hides it.
        strong->setSpeed(c.force == 10 ? 10 : 0);
        strong->setVitality(0);
        strong->vStatus = c.status;
        auto form = show(rt::make<PersoForm>(strong, nullptr, false, 0));
        auto bar = std::dynamic_pointer_cast<rt::MovieClip>(find("mc1", form.get()));
        ASSERT_TRUE(bar);
        // Frames count from 1, so the bar stands at the attribute plus one: 0 is frame 1, 10 is
        // frame 11.
        EXPECT_EQ(bar->currentFrame(), c.bar);
        auto add = std::dynamic_pointer_cast<rt::TextField>(find("txtAdd1", form.get()));
        EXPECT_EQ(add->text(), c.text);
        EXPECT_EQ(find("mcMore", form.get())->visible(), c.more) << c.force << " '" << c.status << "'";
    }
    auto busy = show(rt::make<PersoForm>(pieceOf("PB_005"), nullptr, false, 0));
    EXPECT_EQ(busy->vForm->currentFrame(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(find("mcStatus", busy.get()))->currentLabel(), "Speed");
    ASSERT_TRUE(busy->vCountdown);
    EXPECT_NEAR(busy->vCountdown->vTime, 600, 1);
    auto hurt = show(rt::make<PersoForm>(pieceOf("PC_006"), nullptr, false, 0));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(find("mcStatus", hurt.get()))->currentLabel(), "injury");
    // Refreshing must replace the art, the figure and the clock rather than add to them. Two more
    // rounds would leave duplicates for the counts below to find.
    hurt->refresh();
    hurt->refresh();
    int arts = 0, figures = 0, clocks = 0;
    for (const auto& c : hurt->children()) {
        arts += c == hurt->vForm;
        clocks += std::dynamic_pointer_cast<Countdown>(c) != nullptr;
    }
    for (const auto& c : hurt->vForm->children()) figures += c->name() == "mcFigure";
    EXPECT_EQ(arts, 1);
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(clocks, 1);
}

TEST_F(WidgetsTest, RecruitedPieceBecomesActiveAtZeroAndFormsReportTaps) {
    auto recruit = std::make_shared<Online_Char>(&user(), "PA_020", "New");
    recruit->vCategory = "A";
    recruit->vStatus = "recruit";
    recruit->vJob = {{"Started", NOW}, {"Duration", 1}};
    int taps = 0;
    auto form = show(rt::make<PersoForm>(
        recruit, [&](PersoForm&) { ++taps; }, false, 0));
    form->setX(320);
    form->setY(480);
    size_t before = rig->requests().size();
    advance(1500);
    EXPECT_EQ(recruit->vStatus, "active");
    // The form keeps a recruit's countdown and only hides it, whereas an ended injury drops the
    // widget altogether.
    EXPECT_FALSE(form->vCountdown->visible());
    EXPECT_EQ(rig->requests().size(), before);
    // The flag is set by hand, so the two taps differ in nothing else.
    form->vFinishing = true;
    tap(form->vForm);
    EXPECT_EQ(taps, 0) << "a finishing form ignores taps";
    form->vFinishing = false;
    tap(form->vForm);
    EXPECT_EQ(taps, 1);
    auto silent = show(rt::make<PersoForm>(recruit, nullptr, false, 0));
    silent->setX(100);
    silent->setY(100);
    tap(silent->vForm);  // no callback: nothing to report, nothing breaks
}

TEST_F(WidgetsTest, CostBarAndCards) {
    // A barFrame of 0 is no frame number: it marks the cases where enough is held, which show the
    // art's second frame and have no bar to check. The text is not capped, so 12 held for a price
    // of 10 reads "12/10".
    struct Bar {
        int held, price, frame, barFrame;
        const char* text;
    };
    for (Bar b :
         {Bar{3, 10, 1, 3, "3/10"}, Bar{10, 10, 2, 0, "10/10"}, Bar{12, 10, 2, 0, "12/10"}, Bar{0, 4, 1, 1, "0/4"}}) {
        CostBar bar(b.held, b.price);
        EXPECT_EQ(bar.vGraf->currentFrame(), b.frame) << b.text;
        if (b.barFrame) {
            EXPECT_EQ(bar.vGraf->getChild<rt::MovieClip>("mcBar")->currentFrame(), b.barFrame) << b.text;
        }
        EXPECT_EQ(bar.vGraf->getChild<rt::TextField>("txtCost")->text(), b.text);
    }
    // A gold card's code carries its amount: G10 shows the gold face with "10" written on it.
    Card gold("Card", "G10", 0, false);
    auto face = std::dynamic_pointer_cast<rt::MovieClip>(gold.vGraf->getChildAt(0));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->currentLabel(), "Gold_A");
    EXPECT_EQ(face->getChild<rt::TextField>("txtGold")->text(), "10");
    Card back("Card", "?");
    EXPECT_EQ(back.vGraf->numChildren(), 1);
    EXPECT_EQ(Card::imageName("?"), "card_back");
    Card other("Trophy", "AF");
    EXPECT_FALSE(other.vGraf) << "another type shows nothing";
}

TEST_F(WidgetsTest, ArtDrawnIntoBitmapsLooksAsOnTheStage) {
    // The places of the art hide themselves in their first frame, which a slot drawn into a
    // bitmap before it reaches the stage would otherwise never run.
    for (const char* symbol : {"RecruitSlot", "ShirtSlot"}) {
        auto slot = teamui::art(symbol);
        // Runs the slot's first frame while it is off the stage. Without it the markers would
        // still be visible when the slot is drawn into a bitmap.
        ButtonGrafBitmap::settle(*slot);
        // The list covers both slots; a marker that one of them lacks is passed over.
        for (const char* marker : {"mcForm", "mcCost", "mcTime", "mcShirt", "mcButton"})
            if (auto m = slot->getChildByName(marker)) {
                EXPECT_FALSE(m->visible()) << symbol << "." << marker;
            }
    }
    // A category's card sits inside its title's band, 200 left of the centre.
    auto title = teamui::art("ListTitle");
    // Moved away from 0 so that the card's height of 300 proves it follows the title.
    title->setY(300);
    Card card("Card", "PA");
    teamui::placeOnTitle(card, *title);
    EXPECT_LE(card.scaleX(), 0.7);
    EXPECT_LE(card.height(), title->height());
    EXPECT_EQ(card.x(), -200);
    EXPECT_EQ(card.y(), 300);
}

TEST_F(WidgetsTest, FlyingIconsStartStaggeredAndArrive) {
    auto layer = root->layerTop;
    std::vector<double> arrivals;
    auto one = AddIcon::create(*layer, "icon_gold", rt::Point(100, 100), rt::Point(500, 40),
                               [&] { arrivals.push_back(rt::getTimer()); });
    double made = rt::getTimer();
    advance(140);
    EXPECT_TRUE(one->vIcon) << "a single icon starts within 0.125 s";
    // Brings the total to 1440 ms, past the latest arrival accepted below (1200 + 150).
    advance(1300);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_NEAR(arrivals[0] - made, 1200, 150);
    EXPECT_EQ(one->parent(), nullptr);

    // Weak pointers, so that the test itself does not keep the icons alive and their release can
    // be checked at the end.
    std::vector<std::weak_ptr<AddIcon>> burst;
    int arrived = 0;
    for (int i = 0; i < 15; ++i)
        burst.push_back(AddIcon::create(*layer, "icon_xp", rt::Point(320, 480), rt::Point(60, 40), [&] { ++arrived; }));
    step(1);
    int shown = 0;
    for (const auto& icon : burst) shown += icon.lock() && icon.lock()->vIcon != nullptr;
    EXPECT_LT(shown, 15) << "the icons of a burst do not all start together";
    // Takes the icons off the layer one frame into the burst, while some have not even started.
    // Their delay, flight and callback must not depend on having a parent, or whoever waits for
    // the arrivals would never be told.
    layer->removeChildren();
    advance(4000);
    EXPECT_EQ(arrived, 15) << "icons whose parent was emptied still report";
    EXPECT_GE(AddIcon::vGlobalDelay, 0);
    for (const auto& icon : burst) EXPECT_TRUE(icon.expired()) << "an icon that arrived is gone";
}

}  // namespace
}  // namespace teamtest
