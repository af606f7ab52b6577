// Pictures of every screen and popup of the squad and the shop, each compared with its stored
// reference (tests/reference/team/) and written to the build folder (screenshots/team/).
#include "TeamTest.h"
#include "app/SlidePanel.h"
#include "app/TopBar.h"
#include "screens/account/AccountScreens.h"
#include "screens/team/AddIcon.h"
#include "screens/team/Countdown.h"
#include "screens/team/TeamManager.h"
#include "screens/team/UpgradeChar.h"

namespace teamtest {
namespace {

// Each test starts from the same signed-in account and from a top bar published in
// Global::vTopBar. A test then opens a screen by its tab, feeds the server's answer by hand with
// reply, lets time pass with advance, and only then calls shoot, so a picture depends on fixed
// data and fixed waits.
struct ScreenshotsTest : TeamTest {
    void SetUp() override {
        TeamTest::SetUp();
        signIn(account(5, 140, {{"AF", 6}, {"AS", 1}, {"AV", 3}, {"BV", 2}, {"PA", 3}, {"PB", 1}, {"SA", 2}},
                       squad(pictureBench()), {{"SA_001", true}, {"SA_003", true}, {"SB_002", true}}));
        bar = TopBar::create();
        Global::vTopBar = bar;
        bar->refresh();
    }
    std::shared_ptr<TopBar> bar;
    // Opens a hub screen as the player does, through its tab in the bar at the bottom.
    void openTab(int tab, const std::string& screen) {
        auto button = find("mcButton" + std::to_string(tab), bar.get());
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(button) << "no tab " << tab;
        tap(button);
        advance(300);
        ASSERT_FALSE(analytics->views.empty());
        ASSERT_EQ(analytics->views.back(), screen) << "tab " << tab << " opens its screen";
    }
    std::shared_ptr<SlidePanel> list() const { return std::dynamic_pointer_cast<SlidePanel>(find("mcList")); }
    // The account is level 5, so the offers fall on both sides of it: levels 1, 1 and 4 are within
    // reach, while Zed asks for level 9. One number fills all three attributes of an offer.
    Json offers() {
        auto offer = [](const std::string& code, const std::string& name, const std::string& categ, int attr, int price,
                        int level, int minutes) {
            return Json{{"Code", code},
                        {"Name", name},
                        {"Attributes", {{"Force", attr}, {"Speed", attr}, {"Vitality", attr}}},
                        {"Categ", categ},
                        {"Card", "P" + categ},
                        {"Price", price},
                        {"XPLevel", level},
                        {"Time", minutes}};
        };
        return {{"categ", "ABC"},
                {"chars",
                 {offer("PA_010", "Rico", "A", 2, 3, 1, 30), offer("PA_011", "Tom", "A", 2, 3, 1, 30),
                  offer("PB_010", "Ivan", "B", 4, 5, 4, 120), offer("PC_010", "Zed", "C", 6, 8, 9, 1500)}}};
    }
};

TEST_F(ScreenshotsTest, TeamManagerAndItsPopups) {
    openTab(4, "TeamManager");
    reply("Char_GetList", offers());
    advance(1500);
    shoot("team_manager_help");
    // The help picture is taken with the popup still up; it has to be gone before the bare screen
    // is shot.
    root->quitPopup(0.3);
    advance(800);
    shoot("team_manager");
    tap(find("form_PA_004"));
    advance(400);
    shoot("team_manager_selected");
    tap(find("btDetails"));
    advance(1000);
    shoot("training_popup");
    root->quitPopup(0.3);
    advance(800);
    tap(find("form_PB_005"));
    advance(400);
    tap(find("form_PB_005"));
    advance(800);
    shoot("team_manager_training_selected");
    root->quitPopup(0.3);
    advance(800);
    reveal(list(), find("slot_PB_010"));
    shoot("team_manager_offers");
    // The training popup of a piece in training: its job and the attributes only.
    UpgradeChar::vChar = rig->online->vUser->getChar("PB_005");
    // launchPopup receives nothing but the class name, so the piece is handed over through the
    // static UpgradeChar::vChar, which must be set before this call.
    root->launchPopup("UpgradeChar");
    advance(1000);
    shoot("training_popup_busy");
    root->quitPopup(0.3);
    advance(800);
}

TEST_F(ScreenshotsTest, StoreScreens) {
    openTab(1, "Shop");
    reply("Shop_GetVG", shopGoods());
    advance(800);
    shoot("shop");
    tap(find("good_AS"));
    advance(600);
    answer(true);
    // The request exists only once the confirmation box is accepted, hence answer(true) before
    // this reply. The balance goes from 140 to 120.
    reply("Shop_Buy", {{"BoughtCards", {"AS"}}, {"NewBalance", 120}});
    advance(1500);
    shoot("shop_new_card");
    closeBox();
    openTab(2, "CardManager");
    advance(500);
    shoot("card_manager");
    tap(find("card_AF"));
    advance(800);
    shoot("card_help");
    closeBox();
    openTab(5, "ShirtManager");
    reply("Shirt_GetList", shirtsOnSale());
    advance(800);
    shoot("shirt_manager");
    reveal(list(), find("sale_SB_005"));
    shoot("shirt_manager_sale");
}

TEST_F(ScreenshotsTest, HomeWithTheFreeCardClock) {
    // Must run before the Home tab is opened, since that screen is not one of the squad and shop
    // screens.
    registerAccountScreens();
    // In seconds of the server clock: the next free card in 3 h 2 mn.
    rig->online->vUser->vNextRegCardTime =
        (rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS + 3 * 3600 * 1000.0 + 125000) / 1000;
    openTab(3, "Home");
    // The target is 3 h plus 125 s away, that is 3 h 2 min 5 s. The spare 5 s cover the 300 ms of
    // openTab and these 1500 ms, so the minute shown does not change before the picture.
    advance(1500);
    ASSERT_TRUE(std::dynamic_pointer_cast<Countdown>(find("mcRegCardCountdown")));
    shoot("home_free_card");
}

}  // namespace
}  // namespace teamtest
