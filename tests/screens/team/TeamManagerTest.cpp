// The squad screen: the bench grid and the recruitment section, locked and available offers,
// recruiting, swaps between positions and the bench, details and training by level, the
// first-visit help.
#include "TeamTest.h"
#include "app/SlidePanel.h"
#include "app/Store.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "screens/team/HelpChar.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamManager.h"
#include "screens/team/UpgradeChar.h"

namespace teamtest {
namespace {

// The card code is "P" plus the category, so an offer in category A is paid with PA cards, the key
// that the cards given to openWith must hold. The name is "N" plus the code, as in NPA_100.
Json offer(const std::string& code, const std::string& categ, int price, int level) {
    return {{"Code", code},     {"Name", "N" + code},  {"Attributes", {{"Force", 2}, {"Speed", 2}, {"Vitality", 2}}},
            {"Categ", categ},   {"Card", "P" + categ}, {"Price", price},
            {"XPLevel", level}, {"Time", 30}};
}

struct TeamManagerTest : TeamTest {
    std::shared_ptr<TeamManager> screen;

    // The help flag is written before the screen opens, or the help popup would come up after a
    // second and cover what the tests tap. Signing in comes before opening, because the screen
    // shows the squad of the loaded account.
    void openWith(int level, const Json& bench, const Json& cards = {{"PA", 3}}) {
        store::write("HelpCharDone", 1);
        signIn(account(level, 100, cards, squad(bench)));
        screen = std::dynamic_pointer_cast<TeamManager>(open("TeamManager"));
        ASSERT_TRUE(screen);
    }
    // Answers the list request the screen has sent, so it must follow openWith. The 300 ms let the
    // screen lay out the offers before a test looks for them.
    void offers(const Json& chars) {
        reply("Char_GetList", {{"categ", "ABC"}, {"chars", chars}});
        advance(300);
    }
    // The name must exist somewhere below vContent. The value is relative to the object's own
    // parent, so it compares directly only with siblings.
    double yOf(const std::string& name) { return find(name, screen->vContent.get())->y(); }
    void checkBench(int bench);
    // Codes run PA_010, PA_011 and so on, clear of PA_001 in squad(), where an equal code would
    // replace the piece in position 1 and leave the bench one short.
    Json benchOf(int n) {
        Json b = Json::object();
        for (int i = 0; i < n; ++i) b["PA_01" + std::to_string(i)] = piece("B" + std::to_string(i), 0, "A", 1, 1, 1);
        return b;
    }
};

// Runs one layout case: opens the screen with that many bench pieces, checks the grid cell by
// cell, then checks where the first category title lands.
void TeamManagerTest::checkBench(int bench) {
    bool notice = bench == 0;
    openWith(5, benchOf(bench));
    offers(Json::array({offer("PA_100", "A", 3, 1)}));
    EXPECT_EQ(find("mcNoPlayerYet", screen->vContent.get()) != nullptr, notice);
    std::vector<std::shared_ptr<PersoForm>> forms;
    // Only direct children of vContent are counted. The three pieces that squad() puts in
    // positions have forms too, and the size check below holds only while those sit elsewhere.
    for (const auto& child : screen->vContent->children())
        if (auto f = std::dynamic_pointer_cast<PersoForm>(child)) forms.push_back(f);
    ASSERT_EQ(forms.size(), static_cast<size_t>(bench));
    // The last row is the reference: with four pieces that is the second row, with none it is the
    // notice.
    double rowTop = notice ? yOf("mcNoPlayerYet") : forms.back()->y();
    for (size_t i = 0; i < forms.size(); ++i) {
        // Piece 3 gives column 3 % 3 = 0 and row 3 / 3 = 1, so x is -200 and y is 150 below the
        // first. The casts keep the sum signed; with size_t, -200 would wrap to a huge number.
        EXPECT_EQ(forms[i]->x(), -200 + 200 * static_cast<int>(i % 3));
        EXPECT_EQ(forms[i]->y(), forms[0]->y() + 150 * static_cast<int>(i / 3));
    }
    // The spacer height is asked of the screen itself, on a throwaway sprite so that the real
    // layout does not move. The expected position then follows any change of that margin.
    int M = screen->addMarge(*rt::make<rt::Sprite>(), 0, 0);
    auto title = find("title_A", screen->vContent.get());
    ASSERT_TRUE(title) << "offers " << screen->vChars.size();
    // The title is placed by its centre, so half its height is taken off to get the top edge.
    EXPECT_NEAR(title->y() - title->height() / 2, rowTop + 2 * M, 1) << "two spacers below the last row's top";
}

// No bench piece: the notice where the grid would be; three fill one row; a fourth starts
// a second row 150 lower. The offers start two spacers below the top of the last row.
TEST_F(TeamManagerTest, NoBenchPiece) { checkBench(0); }
TEST_F(TeamManagerTest, OneFullBenchRow) { checkBench(3); }
TEST_F(TeamManagerTest, SecondBenchRow) { checkBench(4); }

TEST_F(TeamManagerTest, OffersLockedByLevelAndCategoriesThatEndWithAPartialRow) {
    // Level 4 sits between the two A offers, which need 4 and 5, so the comparison is tested on
    // both sides of its limit.
    openWith(4, Json::object());
    // Two offers in A leave a row of three unfinished, three in B fill one exactly, and the one in
    // C only serves to give a title to measure.
    offers({offer("PA_100", "A", 3, 4), offer("PA_101", "A", 3, 5), offer("PB_100", "B", 2, 1),
            offer("PB_101", "B", 2, 1), offer("PB_102", "B", 2, 1), offer("PC_100", "C", 2, 1)});
    auto available = std::dynamic_pointer_cast<RecruitButton>(find("slot_PA_100"));
    auto locked = std::dynamic_pointer_cast<RecruitButton>(find("slot_PA_101"));
    ASSERT_TRUE(available && locked);
    EXPECT_TRUE(available->vIsAvailable) << "XPLevel equal to the level";
    EXPECT_FALSE(locked->vIsAvailable) << "XPLevel one above";
    // Category A ends with a partial row: B's title is pushed 275 lower; B ends with a full
    // row: C's title follows at once.
    double slotHeight = rt::ArtLibrary::create("RecruitSlot")->height();
    int M = screen->addMarge(*rt::make<rt::Sprite>(), 0, 0);
    // Top edge of a centred object, in the coordinates of its parent.
    auto top = [&](const std::string& name) {
        auto o = find(name, screen->vContent.get());
        return o->y() - o->height() / 2;
    };
    // Slots are centred as well: y minus half a slot is the top of the row, and the 275 is counted
    // from there.
    EXPECT_NEAR(top("title_B"), yOf("slot_PA_100") - slotHeight / 2 + 275, 1);
    EXPECT_NEAR(top("title_C"), yOf("slot_PB_102") - slotHeight / 2 + slotHeight + M, 1);
    // The third offer of B stands in the third column: -200 + 2 * 200 = 200.
    EXPECT_EQ(find("slot_PB_102")->x(), 200);
    boxes.clear();
    // A tap lands on a stage point, so the slot is first brought into view. Otherwise the tap
    // could miss it and the empty box list would prove nothing.
    reveal(screen->vPanel, locked);
    tap(locked);
    EXPECT_TRUE(openBoxes().empty()) << "a locked offer ignores taps";
}

TEST_F(TeamManagerTest, RecruitingAsksForTheCardsAndRebuildsTheScreen) {
    // The PA cards match the price of 3 exactly, while the single PB card is one short of the 2
    // asked.
    openWith(5, Json::object(), {{"PA", 3}, {"PB", 1}});
    offers({offer("PA_100", "A", 3, 1), offer("PB_100", "B", 2, 1)});
    reveal(screen->vPanel, find("slot_PB_100"));
    tap(find("slot_PB_100"));
    ASSERT_EQ(openBoxes().size(), 1u) << "one card fewer: the not-enough-cards box";
    EXPECT_TRUE(screen->vPanel->vPause);
    answer(false);
    EXPECT_FALSE(screen->vPanel->vPause) << "a no lets the list move again";
    // The list keeps closed boxes too, so it is emptied to make index 0 the confirmation that
    // comes next.
    boxes.clear();
    reveal(screen->vPanel, find("slot_PA_100"));
    tap(find("slot_PA_100"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "Use 3 \"Recruit A\" card(s)?");
    answer(true);
    ASSERT_EQ(sent("Char_Recruit").size(), 1u);
    EXPECT_EQ(sent("Char_Recruit")[0]["cCode"], "PA_100");
    EXPECT_EQ(screen->layerMenu->numChildren(), 0) << "the screen is empty while the request runs";
    // The account is read again only after this answer, so replyDetails has to come second.
    reply("Char_Recruit", Json::object());
    // The reloaded account shows the outcome: the new piece is on the bench with a recruit job,
    // and the three PA cards are gone, 3 - 3 = 0, leaving only PB.
    Json bench = {{"PA_100", piece("NPA_100", 0, "A", 2, 2, 2, "recruit",
                                   {{"Started", rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS}, {"Duration", 1800}})}};
    replyDetails(account(5, 100, {{"PB", 1}}, squad(bench)));
    advance(400);
    auto next = std::dynamic_pointer_cast<TeamManager>(root->vMenu);
    ASSERT_TRUE(next);
    EXPECT_NE(next, screen) << "a new squad screen from the reloaded account";
    EXPECT_TRUE(find("form_PA_100"));
}

// A refused recruitment rebuilds the screen and says so: the box outlasts the new screen's
// clean-up of the popups and stays until the player closes it.
TEST_F(TeamManagerTest, ARefusedRecruitmentIsSaidOverTheRebuiltScreen) {
    // No cards are passed, so the default of three PA applies and covers the price. The refusal
    // can then come only from the backend.
    openWith(5, Json::object());
    offers(Json::array({offer("PA_100", "A", 3, 1)}));
    reveal(screen->vPanel, find("slot_PA_100"));
    tap(find("slot_PA_100"));
    answer(true);
    boxes.clear();
    replyError("Char_Recruit", {{"request", "TOO_FAST"}});
    // The account is read back after a refusal as well, here with the three cards still there.
    replyDetails(account(5, 100, {{"PA", 3}}, squad()));
    advance(50);
    advance(1000);
    EXPECT_NE(root->vMenu, screen) << "a new squad screen";
    ASSERT_EQ(openBoxes().size(), 1u);
    // One box still on the popup layer and one recorded in total: it was shown once and was not
    // replaced by a second.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, Global::getText("txtErrorOccured"));
    advance(5000);
    EXPECT_EQ(openBoxes().size(), 1u) << "it waits for the player";
    closeBox();
    EXPECT_TRUE(openBoxes().empty());
}

TEST_F(TeamManagerTest, SwapsBetweenTheBenchAndThePositions) {
    openWith(5, {{"PA_004", piece("Nico", 0, "A", 1, 2, 1)}, {"PA_005", piece("Ana", 0, "A", 1, 1, 1)}});
    offers(Json::array());
    // Reads the position from the account data, not from the display, and looks the piece up again
    // at each call, so it also holds after a reload.
    auto pos = [&](const std::string& code) { return rig->online->vUser->getChar(code)->vPosition; };
    // A bench piece, then another bench piece: only a cancel.
    tap(find("form_PA_004"));
    EXPECT_TRUE(screen->vCurForm);
    tap(find("form_PA_005"));
    EXPECT_FALSE(screen->vCurForm);
    EXPECT_TRUE(sent("Char_SwapPos").empty());
    // A bench piece, then position 2: one swap of the two.
    tap(find("form_PA_004"));
    // The array counts from 0: index 1 is position 2, held by PB_002 in squad().
    tap(screen->vFormInPosition[1]);
    ASSERT_EQ(sent("Char_SwapPos").size(), 1u);
    EXPECT_EQ(sent("Char_SwapPos")[0]["cCode1"], "PA_004");
    EXPECT_EQ(sent("Char_SwapPos")[0]["cCode2"], "PB_002");
    EXPECT_EQ(pos("PA_004"), 0) << "nothing moves before the backend swapped them";
    EXPECT_TRUE(find("mcWaiting", screen.get())) << "the spinner covers the screen until the answer";
    reply("Char_SwapPos", Json::object());
    EXPECT_EQ(pos("PA_004"), 2);
    EXPECT_FALSE(find("mcWaiting", screen.get()));
    EXPECT_EQ(screen->vFormInPosition[1]->vChar->vCharId, "PA_004");
    // Position 1 then its own form: a cancel (on the screen the selection's overlay covers the
    // form, so the form's own callback is called); position 1 then position 3: a swap.
    tap(screen->vFormInPosition[0]);
    screen->onClickForm(*screen->vFormInPosition[0]);
    EXPECT_FALSE(screen->vCurForm);
    EXPECT_EQ(sent("Char_SwapPos").size(), 1u);
    tap(screen->vFormInPosition[0]);
    tap(screen->vFormInPosition[2]);
    // Requests add up over the whole test, so the second swap brings the count to 2.
    ASSERT_EQ(sent("Char_SwapPos").size(), 2u);
    reply("Char_SwapPos", Json::object());
    // The two exchange places: PA_001 goes from 1 to 3 and PC_003 from 3 to 1.
    EXPECT_EQ(pos("PA_001"), 3);
    EXPECT_EQ(pos("PC_003"), 1);
}

// A swap the backend refuses: the team shows what the backend holds, and the player is told.
TEST_F(TeamManagerTest, ARefusedSwapIsUndoneAndSaidSo) {
    openWith(5, {{"PA_004", piece("Nico", 0, "A", 1, 2, 1)}});
    offers(Json::array());
    auto pos = [&](const std::string& code) { return rig->online->vUser->getChar(code)->vPosition; };
    tap(find("form_PA_004"));
    tap(screen->vFormInPosition[1]);
    ASSERT_EQ(sent("Char_SwapPos").size(), 1u);
    boxes.clear();
    replyError("Char_SwapPos", {{"cCode1", "UNKNOWN"}});
    EXPECT_TRUE(find("mcWaiting", screen.get())) << "the account is read back first";
    // This account has the places as they were before the taps: PA_004 on the bench and PB_002 in
    // position 2.
    replyDetails(account(5, 100, Json::object(), squad({{"PA_004", piece("Nico", 0, "A", 1, 2, 1)}})));
    advance(300);
    EXPECT_EQ(pos("PA_004"), 0);
    EXPECT_EQ(pos("PB_002"), 2);
    EXPECT_FALSE(find("mcWaiting", screen.get()));
    EXPECT_EQ(screen->vFormInPosition[1]->vChar->vCharId, "PB_002");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, Global::getText("txtErrorOccured"));
}

TEST_F(TeamManagerTest, DetailsByLevel) {
    for (int level : {2, 3}) {
        SCOPED_TRACE(level);
        // Each level needs its own game and account, so the fixture is taken down and built again
        // by hand. The framework takes down the last one.
        TearDown();
        SetUp();
        openWith(level, {{"PA_004", piece("Nico", 0, "A", 1, 2, 1)}}, {{"AF", 5}});
        offers(Json::array());
        tap(find("form_PA_004"));
        auto details = find("btDetails");
        ASSERT_TRUE(details);
        // The box record is not emptied by SetUp, so what came before the tap is dropped here.
        boxes.clear();
        tap(details);
        advance(600);
        if (level == 2) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].html, "Training unlocks at level 3. Keep playing!");
            EXPECT_FALSE(find("mcScreen"));
        } else {
            EXPECT_TRUE(boxes.empty());
            ASSERT_TRUE(find("mcScreen")) << "the training popup";
            EXPECT_EQ(UpgradeChar::vChar->vCharId, "PA_004");
            EXPECT_TRUE(screen->vPanel->vPause) << "the list waits for the popup";
            root->quitPopup(0.3);
            // The popup takes 0.3 s to leave; 800 ms cover that before the list is checked.
            advance(800);
            EXPECT_FALSE(screen->vPanel->vPause);
        }
    }
}

TEST_F(TeamManagerTest, HelpOpensByItselfOnTheFirstVisitOnly) {
    // Signs in directly, since openWith would mark the help as already seen.
    signIn(account(5, 100, Json::object(), squad()));
    open("TeamManager");
    // Opening takes 500 ms of game time, still short of the 1 s delay; the next 1200 ms bring it
    // to 1700.
    EXPECT_FALSE(find("mcLine1"));
    advance(1200);
    EXPECT_TRUE(find("mcLine1")) << "the help after 1 s";
    EXPECT_EQ(store::value("HelpCharDone").toNumber(), 1);
    root->quitPopup(0.3);
    advance(800);
    open("TeamManager");
    // Now 2000 ms have passed since the opening began, well over the delay, so only the stored
    // flag can keep the help closed.
    advance(1500);
    EXPECT_FALSE(find("mcLine1"));
}

}  // namespace
}  // namespace teamtest
