// The top bar on a test account: tab layout and tab switching, the gain animations (how many
// icons fly, the counters they leave, one level-up box per level), a missing account or level
// table, the team icon, and the log view.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/ButtonGrafBitmap.h"
#include "app/MsgBox.h"
#include "app/ScreenLinks.h"
#include "app/TopBar.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/text/TextField.h"

namespace {

// Tests the bar with its flying icons held back. The fixture replaces the icon hook, so each icon
// a gain sends off is stored as a record with its end points and its arrival callback. Nothing
// arrives until land() runs those callbacks, which lets a test count the icons first and read the
// account's counters afterwards. The account comes from a bound test session that the tests change
// directly, and message boxes are counted on the popup layer.
struct Flight {
    std::string image;
    rt::Point from, to;
    std::function<void()> done;
    double scale;
};

struct TopBarTest : apptest::ShellTest {
    std::shared_ptr<Online> session;
    std::shared_ptr<TopBar> bar;
    std::vector<Flight> flights;

    void SetUp() override {
        ShellTest::SetUp();
        session = apptest::bindSession();
        // Level n gets the entry 100 * n, and a bar at level n is measured against entry n + 1: at
        // level 3 it is full at 400.
        for (int level = 1; level <= 10; ++level) session->xpForLevel[level] = 100 * level;
        ScreenLinks::vAddIcon = [this](rt::DisplayObjectContainer&, const std::string& image, rt::Point from,
                                       rt::Point to, std::function<void()> done, double scale) {
            flights.push_back({image, from, to, std::move(done), scale});
        };
        bar = TopBar::create();
        Global::vTopBar = bar;
    }
    // Lands every flying icon, in the order they took off.
    void land() {
        // The list is moved out first because a callback may send off new icons; those go into the
        // emptied list and wait for the next land() without disturbing this loop.
        auto now = std::move(flights);
        flights.clear();
        for (auto& f : now) f.done();
    }
    size_t boxes() const {
        size_t n = 0;
        // Looks only at direct children of the popup layer, and other kinds of popup are not
        // counted.
        for (const auto& c : root->layerPopup->children())
            if (std::dynamic_pointer_cast<MsgBox>(c)) ++n;
        return n;
    }
    std::shared_ptr<rt::TextField> xpField(const char* name) const {
        return bar->vTopBar->getChild<rt::MovieClip>("mcXP")->getChild<rt::TextField>(name);
    }
};

TEST_F(TopBarTest, TabLayout) {
    EXPECT_EQ(bar->parent(), root->layerTop.get());
    // The widths add up: four small tabs and one big one make 4 * 112 + 176 = 624.
    EXPECT_DOUBLE_EQ(bar->vLowWidth, 624);
    EXPECT_DOUBLE_EQ(bar->vLowSizeSmall, 112);
    EXPECT_DOUBLE_EQ(bar->vLowSizeBig, 176);
    bar->setTab(3);
    // With tab 3 big, the row runs from -312 to 312. Tab 1 is centred at -312 + 56 = -256, tab 2
    // at -144, and tab 3 at -312 + 224 + 88 = 0; the right side mirrors the left.
    const double centres[] = {-256, -144, 0, 144, 256};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(bar->vLowBar->getChildByName("mcButton" + std::to_string(i))->x(), centres[i - 1]) << i;
    EXPECT_NE(bar->vCurTitle, nullptr);
    EXPECT_EQ(bar->vCurTitle->parent(), bar->vLowBar.get());
}

TEST_F(TopBarTest, TabsOpenTheirScreensOnce) {
    // setTab only selects the tab, so no screen is requested. changeTab requests one, but not for
    // the tab that is already current.
    bar->setTab(3);
    EXPECT_TRUE(root->vNextMenu.empty());
    bar->changeTab(3);
    EXPECT_TRUE(root->vNextMenu.empty());
    bar->changeTab(4);
    EXPECT_EQ(root->vNextMenu, "TeamManager");
    EXPECT_EQ(bar->vCurTab, 4);
    const std::pair<int, const char*> screens[] = {
        {1, "Shop"}, {2, "CardManager"}, {3, "Home"}, {4, "TeamManager"}, {5, "ShirtManager"}};
    for (const auto& [tab, name] : screens) EXPECT_EQ(TopBar::tabScreen(tab), name);
    // After a language change no tab counts as current: -1 lies outside the tab numbers 1 to 5.
    bar->onLangChanged();
    EXPECT_EQ(bar->vCurTab, -1);
}

TEST_F(TopBarTest, HowManyIconsFly) {
    struct Case {
        std::string kind;
        int gain;
        size_t icons;
        int perIcon;
    };
    // The icon count is the gain divided by the worth of one icon, rounded up: 31 XP at 3 each
    // gives 11, and 31 gold at 2 each gives 16. Going from 30 to 31 raises the worth, which keeps
    // the number of icons down. A gain of zero or less sends none.
    const Case cases[] = {
        {"xp", 30, 15, 2},     {"xp", 31, 11, 3}, {"gold", 31, 16, 2}, {"gold", 30, 30, 1},
        {"trophy", 31, 11, 3}, {"xp", 0, 0, 2},   {"gold", -5, 0, 1},
    };
    for (const auto& c : cases) {
        flights.clear();
        // setNewXP takes the new total and not a gain, so starting from level 1 with 0 XP makes
        // the two equal.
        session->user.level = 1;
        session->user.xp = 0;
        if (c.kind == "xp") bar->setNewXP(1, c.gain);
        if (c.kind == "gold") bar->onGoldAdded(c.gain);
        if (c.kind == "trophy") bar->setNewTrophy(c.gain, rt::Point(10, 10));
        EXPECT_EQ(flights.size(), c.icons) << c.kind << " " << c.gain;
        int per = c.kind == "xp" ? bar->vNbIconPerXP : c.kind == "gold" ? bar->vNbIconPerGold : bar->vNbIconPerTrophy;
        EXPECT_EQ(per, c.perIcon) << c.kind << " " << c.gain;
    }
}

TEST_F(TopBarTest, CountersReachTheGivenValues) {
    session->user.gold = 40;
    bar->onGoldAdded(31);
    // Sixteen icons at 2 gold each would make 32, yet the counter must end at 40 + 31 = 71, so the
    // rounding must not reach the account.
    ASSERT_EQ(flights.size(), 16u);
    EXPECT_EQ(flights[0].image, "icon_gold");
    land();
    EXPECT_EQ(session->user.gold, 71);

    session->user.trophy = 7;
    auto rank = rt::make<rt::TextField>();
    // The rank text is linked from outside the bar and has to follow the trophy counter.
    ScreenLinks::vTrophyRank = rank;
    bar->setNewTrophy(5, rt::Point(100, 200));
    // Counts the new icons alone, as land() emptied the list. Five trophies need three icons, and
    // the total still ends at exactly 12.
    EXPECT_EQ(flights.size(), 3u);
    EXPECT_EQ(flights[0].to.x, 100);
    land();
    EXPECT_EQ(session->user.trophy, 12);
    EXPECT_EQ(rank->text(), "12");
}

TEST_F(TopBarTest, ExperienceAcrossALevelShowsOneBox) {
    struct Case {
        int level, xp;  // start
        int toLevel, toXP;
    };
    // Bars: level 1 holds 200, level 2 holds 300 (the table's entry for the next level).
    const Case cases[] = {{1, 190, 2, 10}, {1, 150, 2, 150}, {1, 10, 1, 40}};
    for (const auto& c : cases) {
        session->user.level = c.level;
        session->user.xp = c.xp;
        // Boxes from earlier cases may still be open, so only the difference is checked.
        size_t before = boxes();
        bar->setNewXP(c.toLevel, c.toXP);
        land();
        EXPECT_EQ(session->user.level, c.toLevel);
        EXPECT_EQ(session->user.xp, c.toXP);
        EXPECT_EQ(boxes() - before, c.toLevel != c.level ? 1u : 0u) << c.xp;
        advance(100);
    }
}

TEST_F(TopBarTest, AGivenCardIsRevealedAfterTheLevelUp) {
    session->user.level = 1;
    session->user.xp = 190;
    // The step from 190 of 200 to level 2 brings up the level-up box; the card code in the last
    // argument has to wait until that box is closed.
    bar->setNewXP(2, 10, std::nullopt, std::string("PA"));
    land();
    ASSERT_EQ(boxes(), 1u);
    advance(500);
    press(320, 480);  // closes the congratulations
    advance(600);
    // The count is again one, so the type check below is what tells the card box from the
    // congratulations.
    ASSERT_EQ(boxes(), 1u);
    // The last child is the topmost one, here the box opened most recently.
    auto box = std::dynamic_pointer_cast<MsgBox>(root->layerPopup->getChildAt(root->layerPopup->numChildren() - 1));
    EXPECT_EQ(box->vType, MsgBox::TYPE_NEWCARD);
    EXPECT_FALSE(bar->vNewGivenCard.has_value());
}

TEST_F(TopBarTest, RefreshWithoutAccountOrLevelTable) {
    session->user.level = 3;
    session->user.xp = 150;
    session->user.gold = 1234;
    bar->refresh();
    EXPECT_EQ(xpField("txtXP")->text(), "150/400");
    EXPECT_EQ(xpField("txtLevel")->text(), "3");
    EXPECT_DOUBLE_EQ(bar->vTopBar->getChild<rt::MovieClip>("mcXP")->getChildByName("mcMask")->scaleX(), 150.0 / 400);

    // With no entry for the next level the limit reads 0, and the mask must show a full bar
    // instead of the result of a division by zero.
    session->xpForLevel.clear();  // no level table yet
    bar->refresh();
    EXPECT_EQ(xpField("txtXP")->text(), "150/0");
    EXPECT_DOUBLE_EQ(bar->vTopBar->getChild<rt::MovieClip>("mcXP")->getChildByName("mcMask")->scaleX(), 1);
    // XP gained within the same level still reaches the account without a table, and must not be
    // taken for a level-up.
    bar->setNewXP(3, 170);
    land();
    EXPECT_EQ(session->user.level, 3);
    EXPECT_EQ(session->user.xp, 170);
    EXPECT_EQ(boxes(), 0u);

    // Without an account these calls must do no harm. The bar turns inactive at once, and it is
    // checked as hidden only after time has passed; appear() shows it again even so.
    session->hasUser = false;
    bar->refresh();
    bar->onStarReceived();
    bar->onGoldAdded(10);
    EXPECT_FALSE(bar->vActive);
    advance(700);
    EXPECT_FALSE(bar->visible());
    bar->appear();
    EXPECT_TRUE(bar->visible());
}

TEST_F(TopBarTest, TeamIconFollowsTheSquad) {
    int before = session->user.figures;
    bar->refreshTeamIcon();
    // The squad is the same as when the bar was made, so no figure is drawn again.
    EXPECT_EQ(session->user.figures, before);
    session->user.chars[1] = "C9";
    bar->refreshTeamIcon();
    // Changing one character redraws all three figures.
    EXPECT_EQ(session->user.figures, before + 3);
    EXPECT_EQ(bar->vLastTeamChecksum, "S1_C3_C9_C1");
}

TEST_F(TopBarTest, TheLogViewNeverCopiesCredentials) {
    Global::vLogInfo = true;
    Global::addSecret("device-42");
    // The two values are hidden on different grounds: device-42 was registered as a secret, while
    // abc123 was not and is caught by the token= before it.
    Global::vLogTrace = "12:00:00 guest login device-42\n12:00:01 token=abc123\n";
    bar->toggleTrace();
    ASSERT_NE(bar->vClientTrace, nullptr);
    EXPECT_TRUE(bar->vClientTrace->visible());
    EXPECT_EQ(bar->vClientTrace->parent(), root->layerLogTrace.get());
    std::string copied = rt::PlatformServices::clipboard().getText();
    // The ordinary words must survive, otherwise an empty copy would pass the checks that follow.
    EXPECT_NE(copied.find("guest login"), std::string::npos);
    EXPECT_EQ(copied.find("device-42"), std::string::npos);
    EXPECT_EQ(copied.find("abc123"), std::string::npos);
    bar->toggleTrace();
    EXPECT_FALSE(bar->vClientTrace->visible());
    // Closing the view also empties its text, so the log does not stay in a hidden field.
    EXPECT_EQ(bar->vClientTrace->getChild<rt::TextField>("txtTrace")->text(), "");
}

}  // namespace
