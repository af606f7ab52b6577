// Pictures of every screen and popup of the squad and the shop for a person to look at,
// written to the build folder (screenshots/team/); each is checked to show something.
#include "TeamTest.h"
#include "app/TopBar.h"
#include "screens/team/AddIcon.h"
#include "screens/team/TeamManager.h"

namespace teamtest {
namespace {

struct ScreenshotsTest : TeamTest {
    void SetUp() override {
        TeamTest::SetUp();
        Json bench = {{"PA_004", piece("Nico", 0, "A", 1, 2, 1)},
                      {"PB_005", piece("Lou", 0, "B", 3, 1, 2, "training",
                                       {{"Started", rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS - 60000},
                                        {"Duration", 3600},
                                        {"Attribute", "Speed"}})},
                      {"PC_006", piece("Max", 0, "C", 5, 4, 4, "injury",
                                       {{"Started", rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS}, {"Duration", 600}})}};
        signIn(account(5, 140, {{"AF", 6}, {"AS", 1}, {"AV", 3}, {"BV", 2}, {"PA", 3}, {"PB", 1}, {"SA", 2}},
                       squad(bench), {{"SA_001", true}, {"SA_003", true}, {"SB_002", true}}));
        auto bar = TopBar::create();
        Global::vTopBar = bar;
        bar->refresh();
    }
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
    open("TeamManager");
    reply("Char_GetList", offers());
    advance(1500);
    shoot("team_manager_help");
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
}

TEST_F(ScreenshotsTest, StoreScreens) {
    open("Shop");
    reply("Shop_GetVG",
          {{"Cards",
            {{{"_id", "AF"}, {"Price", 20}, {"Time", 0}},
             {{"_id", "AS"}, {"Price", 20}, {"Time", 0}},
             {{"_id", "BV"}, {"Price", 150}, {"Time", 0}},
             {{"_id", "PA"}, {"Price", 40}, {"Time", 5400}}}},
           {"Packs", {{{"_id", "PACK1"}, {"Price", 10}, {"Nb", 1}}, {{"_id", "PACK5"}, {"Price", 45}, {"Nb", 5}}}}});
    advance(800);
    shoot("shop");
    open("CardManager");
    advance(500);
    shoot("card_manager");
    open("ShirtManager");
    reply("Shirt_GetList",
          {{"shirts",
            {{{"Code", "SA_002"}, {"Categ", "A"}, {"XPLevel", 1}, {"Price", 50}, {"Currency", "Currency1"}},
             {{"Code", "SA_004"}, {"Categ", "A"}, {"XPLevel", 2}, {"Price", 200}, {"Currency", "Currency1"}},
             {{"Code", "SB_005"}, {"Categ", "B"}, {"XPLevel", 3}, {"Price", 3}, {"Card", "SB"}},
             {{"Code", "SC_001"}, {"Categ", "C"}, {"XPLevel", 9}, {"Price", 900}, {"Currency", "Currency1"}}}}});
    advance(800);
    shoot("shirt_manager");
}

}  // namespace
}  // namespace teamtest
