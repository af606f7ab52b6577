// The home hub: the free card (none, not yet due, due once), Play with and without a ready
// team, the state badges of the team preview, the social invitation, the welcome and the
// gains of a match played once, and the buttons that open the popups.
#include "app/MsgBox.h"
#include "app/ScreenLinks.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "art/ArtClasses.h"
#include "online/Login.h"
#include "online/Online_User.h"
#include "runtime/text/TextField.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Leaderboard.h"
#include "screens/account/Login.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"
#include "screens/match/PlayOnline.h"

namespace accounttest {
namespace {

constexpr double NOW_MS = 1767268800000.0;  // the server time of the test account

struct HomeTest : AccountTest {
    Json details = onlinetest::accountDetails("U1");

    void SetUp() override {
        AccountTest::SetUp();
        connect();
    }
    Json& characters() { return details["scriptData"]["Characters"]; }
    void readyTeam() { characters()["PA_003"]["Status"] = "active"; }
    void openHome() {
        signIn(details);
        open("Home");
        advance(500);  // the Play button's bitmap is drawn
        ASSERT_NE(screen<Home>(), nullptr);
    }
};

TEST_F(HomeTest, TheFreeCardIsAskedForOnceWhenDue) {
    struct Case {
        const char* name;
        Json next;  // NextRegCardTime in server ms; null: absent
        bool block;
        bool due;
    };
    const Case cases[] = {
        {"never received", Json(), false, false},
        {"tomorrow", NOW_MS + 86400000.0, true, false},
        {"due", NOW_MS - 1000, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.next.is_null()) details["scriptData"].erase("NextRegCardTime");
        else details["scriptData"]["NextRegCardTime"] = c.next;
        openHome();
        EXPECT_EQ(find("mcRegCard") != nullptr, c.block);
        if (!c.block) continue;
        int before = rig->countEvents("Shop_GetRegCard");
        ASSERT_TRUE(press("btRegCard"));
        if (!c.due) {
            EXPECT_EQ(boxText(), Global::getText("txtRegCardInvite"));
            EXPECT_EQ(rig->countEvents("Shop_GetRegCard"), before);
            ASSERT_TRUE(answerBox());
            continue;
        }
        EXPECT_EQ(rig->countEvents("Shop_GetRegCard"), before + 1);
        ASSERT_TRUE(press("btRegCard"));
        EXPECT_EQ(rig->countEvents("Shop_GetRegCard"), before + 1) << "one request per hub";
        rig->answerData(rig->lastEvent("Shop_GetRegCard"),
                        {{"GivenCard", "AF"}, {"NextRegCardTime", NOW_MS + 3600000.0}});
        advance(100);
        auto box = popup<MsgBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->vType, MsgBox::TYPE_NEWCARD);
        ASSERT_TRUE(answerBox());
        advance(500);
        EXPECT_GT(online().getTimeTo(online().vUser->vNextRegCardTime), 3000) << "the hub shows the next due time";
        EXPECT_NE(find("mcRegCard"), nullptr);
    }
}

// A refused free card (the backend's budget spent, its storage busy) is said, and the card
// can be asked for again from the same hub.
TEST_F(HomeTest, ARefusedFreeCardIsSaidAndTheCardCanBeAskedForAgain) {
    details["scriptData"]["NextRegCardTime"] = NOW_MS - 1000;
    openHome();
    for (const char* refusal : {"TOO_FAST", "BUSY"}) {
        SCOPED_TRACE(refusal);
        int before = rig->countEvents("Shop_GetRegCard");
        ASSERT_TRUE(press("btRegCard"));
        ASSERT_EQ(rig->countEvents("Shop_GetRegCard"), before + 1);
        Json error = std::string(refusal) == "BUSY" ? Json{{"server", "BUSY"}} : Json{{"request", "TOO_FAST"}};
        rig->answerError(rig->lastEvent("Shop_GetRegCard"), error);
        advance(100);
        EXPECT_EQ(boxText(), Global::getText("txtErrorOccured"));
        ASSERT_TRUE(answerBox());
    }
    ASSERT_TRUE(press("btRegCard"));
    rig->answerData(rig->lastEvent("Shop_GetRegCard"), {{"GivenCard", "AF"}, {"NextRegCardTime", NOW_MS + 3600000.0}});
    advance(100);
    auto box = popup<MsgBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->vType, MsgBox::TYPE_NEWCARD) << "the third tap gets the card";
}

TEST_F(HomeTest, TheCardClockRunsOutIntoAFinishButtonThatAsksForTheCard) {
    details["scriptData"]["NextRegCardTime"] = NOW_MS + 3000;
    openHome();
    EXPECT_EQ(find("btFinish", find("mcRegCard")), nullptr) << "the clock counts while the card is not due";
    advance(4000);
    ASSERT_NE(find("btFinish", find("mcRegCard")), nullptr);
    int before = rig->countEvents("Shop_GetRegCard");
    ASSERT_TRUE(tap("btFinish"));
    EXPECT_EQ(rig->countEvents("Shop_GetRegCard"), before + 1);
}

TEST_F(HomeTest, PlayNeedsAReadyTeamElseLeadsToTheTeamScreen) {
    openHome();
    ASSERT_TRUE(press("btPlay"));
    EXPECT_EQ(boxText(), Global::getText("txtTeamNotReady"));
    ASSERT_TRUE(answerBox());
    EXPECT_EQ(Global::vTopBar->vCurTab, 4);
    EXPECT_EQ(launched("TeamManager"), 1);

    advance(500);
    readyTeam();
    openHome();
    ASSERT_TRUE(press("btPlay"));
    EXPECT_EQ(popup<MsgBox>(), nullptr);
    advance(100);
    EXPECT_EQ(launched("Matchmaking"), 1);
}

TEST_F(HomeTest, BusyPiecesShowTheirStateOnThePlayButton) {
    struct Case {
        const char* name;
        Json piece;
        std::string label;
        int background;
    };
    auto busy = [](const char* status, double startedAgoS, Json attribute) {
        Json p = onlinetest::piece("Enzo", 3, status);
        p["Job"] = {{"Started", NOW_MS - startedAgoS * 1000}, {"Duration", 600}};
        if (!attribute.is_null()) p["Job"]["Attribute"] = attribute;
        return p;
    };
    const Case cases[] = {
        {"training", busy("training", 10, "Speed"), "Speed", 1},
        {"injured", busy("injury", 10, Json()), "injury", 1},
        {"recruit done", busy("recruit", 601, Json()), "end", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        characters()["PA_003"] = c.piece;
        openHome();
        auto button = screen<Home>()->getStartButton();
        std::vector<std::shared_ptr<symbols::WarningGraf>> badges;
        for (const auto& child : button->children())
            if (auto badge = std::dynamic_pointer_cast<symbols::WarningGraf>(child)) badges.push_back(badge);
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_EQ(badges[0]->currentLabel(), c.label);
        ASSERT_NE(badges[0]->mcBG, nullptr);
        EXPECT_EQ(badges[0]->mcBG->currentFrame(), c.background);
    }
}

TEST_F(HomeTest, OnlyAGuestIsInvitedToLinkASocialAccount) {
    ::Login::saveSOGuest("UI_ABCDEFGHIJKL", "IOS");
    openHome();
    EXPECT_NE(find("btFacebookInvite"), nullptr);
    ASSERT_TRUE(press("btFacebookInvite"));
    // The settings open as a screen straight into the social link; this desktop has no
    // social sign-in, which the player is told, and the settings show with their way back.
    advance(300);
    ASSERT_NE(screen<Settings>(), nullptr);
    EXPECT_FALSE(Settings::vFacebookDirect);
    EXPECT_EQ(traced("onFacebookMsg:Facebook not supported"), 1);
    EXPECT_EQ(boxText(), Global::getText("txtFacebookUnavailable"));
    ASSERT_TRUE(answerBox());
    EXPECT_NE(find("btConnectFacebook"), nullptr);
    EXPECT_NE(find("btQuit"), nullptr);
    EXPECT_EQ(pending(), "") << "no sign-in anew";

    advance(500);
    ::Login::saveSOFacebook("TOKEN");
    open("Home");
    advance(300);
    EXPECT_EQ(find("btFacebookInvite"), nullptr);
}

// A new account comes from the backend at level 2 with its welcome card: the hub shows the
// rise from level 1 and the card's reveal, and ends with the backend's values, no others.
TEST_F(HomeTest, TheWelcomeAndAMatchsGainsPlayOnce) {
    Home::vAccountFirstTime = true;
    Global::vNewTrophy = rt::Value::newObject();
    Global::vNewTrophy.set("add", 12);
    details["scriptData"]["XP"] = {{"points", 0}, {"level", 2}};
    signIn(details);
    online().vWelcomePending = true;
    online().vWelcomeCard = "AS";  // the backend holds 1 of it, the gift included
    open("Home");
    advance(500);
    Online_User& account = *online().vUser;
    EXPECT_FALSE(Home::vAccountFirstTime);
    EXPECT_FALSE(online().vWelcomePending);
    EXPECT_TRUE(Global::vNewTrophy.isNull());
    EXPECT_EQ(Global::vTopBar->vNewLevel, 2) << "the welcome rises to level 2";
    EXPECT_EQ(Global::vTopBar->vNewGivenCard.value_or(""), "AS") << "the card the backend gave";
    EXPECT_EQ(account.getCards("AS"), 0) << "shown without the gift until its reveal";
    EXPECT_EQ(account.getCards("BA"), 2) << "no other count changes";
    for (int i = 0; i < 8 && (popup<MsgBox>() || i < 2); ++i) {
        advance(1500);
        if (popup<MsgBox>()) answerBox();
    }
    advance(1500);
    EXPECT_EQ(account.vLevel, 2);
    EXPECT_EQ(account.vXP, 0);
    EXPECT_EQ(account.getCards("AS"), 1) << "the reveal gives the gift back: the backend's count";
    EXPECT_EQ(account.getCards("BA"), 2);
    EXPECT_EQ(online().vUser->vTrophy, 7 + 12);
    EXPECT_EQ(ScreenLinks::vTrophyRank.lock()->text(), "19");

    Global::vNewXP = rt::Value::newObject();
    Global::vNewXP.set("level", 3);
    Global::vNewXP.set("points", 4);
    screen<Home>()->showMenu();
    EXPECT_TRUE(Global::vNewXP.isNull());
    EXPECT_EQ(Global::vTopBar->vNewLevel, 3);
}

// An account that was not just made (a known guest after the account choice) is shown as
// the backend holds it: no welcome, no count set aside.
TEST_F(HomeTest, AKnownAccountIsNotWelcomed) {
    Home::vAccountFirstTime = true;
    openHome();
    EXPECT_FALSE(Home::vAccountFirstTime);
    EXPECT_EQ(Global::vTopBar->vNbItemXP, 0) << "no experience flies";
    EXPECT_EQ(online().vUser->vLevel, 2);
    EXPECT_EQ(online().vUser->getCards("BA"), 2);
    advance(3000);
    EXPECT_EQ(popup<MsgBox>(), nullptr);
}

// Back on the hub, the notice that the bot match was left for the online match is dropped.
TEST_F(HomeTest, TheHubDropsTheTrainingDoneNotice) {
    PlayOnline::showMessageTrainingDone = true;
    openHome();
    EXPECT_FALSE(PlayOnline::showMessageTrainingDone);
}

TEST_F(HomeTest, TheProfileButtonsOpenTheirPopups) {
    openHome();
    struct Case {
        const char* button;
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {"bSettings", [this] { return popup<Settings>() != nullptr; }},
        {"bProfile", [this] { return popup<Profile>() != nullptr && Profile::vId == "U1"; }},
        {"bLeaderboard", [this] { return popup<Leaderboard>() != nullptr; }},
        // The player's avatar beside them opens the player's profile too.
        {"mcParam", [this] { return popup<Profile>() != nullptr && Profile::vId == "U1"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(press(c.button));
        advance(400);
        EXPECT_TRUE(c.opened());
        root->quitPopup();
        advance(600);
    }
    // Every round button the block draws answers a press: none is a picture that does nothing.
    auto* block = dynamic_cast<rt::DisplayObjectContainer*>(find("mcProfile"));
    ASSERT_NE(block, nullptr);
    int round = 0;
    for (const auto& child : block->children()) {
        if (!child->visible() || child->className().rfind("ProfileGraf_", 0) != 0) continue;
        SCOPED_TRACE(child->className());
        ++round;
        press(*child);
        advance(400);
        EXPECT_NE(popup<rt::DisplayObject>(), nullptr) << "a press opens a popup";
        root->quitPopup();
        advance(600);
    }
    EXPECT_EQ(round, 4);
}

}  // namespace
}  // namespace accounttest
