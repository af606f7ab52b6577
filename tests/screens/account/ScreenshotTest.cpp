// Pictures of every account screen and popup: the loading screen, the account choice, the
// hub, the settings, the name entry, the account choice of a social link, the profile, the
// three leaderboard tabs (one with ranks up to the largest) and the developer screens, each
// compared with its stored reference (tests/reference/account/) and written to the build
// folder (screenshots/account/).
#include "app/Store.h"
#include "app/TopBar.h"
#include "online/Online_User.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Leaderboard.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"
#include "support/StagePictures.h"

namespace accounttest {
namespace {

// Drives the account screens on a stage with a backend whose answers the tests write themselves,
// then hands the stage to a picture comparison. The usual path is to sign in, open a screen or
// launch a popup, advance the clock so that requests go out, answer them with fixed data, advance
// again and shoot. Static fields such as Profile::vId and Settings::vAskPseudo carry input to a
// screen, so they are set before it opens. Answers name the latest request of a kind, so they come
// after the step that sends it.
struct ScreenshotTest : AccountTest {
    void SetUp() override {
        AccountTest::SetUp();
        Global::vVersion = "0.1";  // the pictures show a version, the one the test backend runs
    }
    // A mismatch is recorded without ending the test, so the later pictures of the same walk are
    // still compared.
    void shoot(const std::string& name) { EXPECT_TRUE(testsupport::stageMatchesReference(*stage, "account", name)); }
    // The job and the next card time count from one fixed base, 1767268800000, not from the real
    // clock. Both must be in the details before signIn takes them.
    void signedIn() {
        connect();
        Json details = onlinetest::accountDetails("U1", "Marcelo");
        details["scriptData"]["Characters"]["PA_003"]["Job"] = {
            {"Started", 1767268800000.0}, {"Duration", 3600}, {"Attribute", "Speed"}};
        details["scriptData"]["NextRegCardTime"] = 1767268800000.0 + 5400000;
        signIn(details);
    }
};

TEST_F(ScreenshotTest, LoadingAndLogin) {
    open("Loading");
    advance(1000);
    shoot("loading");
    store::write("login_type", "tutorialdone");
    open("Login");
    advance(1000);
    shoot("login_choice");
}

// One session serves the whole walk. The leaderboard popup stays open to the end, because the
// later boards are loaded into it through popup<Leaderboard>().
TEST_F(ScreenshotTest, HubAndPopups) {
    signedIn();
    open("Home");
    advance(1500);
    shoot("home");

    root->launchPopup("Settings", rt::Point(144, 114));
    advance(1500);
    shoot("settings");
    root->quitPopup();
    advance(600);

    // launchPopup takes just a name and a point, so the player to show is passed here; U2 is not
    // the signed-in U1.
    Profile::vId = "U2";
    root->launchPopup("Profile", rt::Point(244, 114));
    advance(100);
    rig->answerData(rig->lastEvent("User_GetInfos"),
                    {{"displayName", "Rival"},
                     {"levelXP", 6},
                     {"trophies", 15},
                     {"stats", {{"maxTrophies", 21}, {"victories", 9}}},
                     {"team",
                      {{{"PA_001",
                         {{"Name", "Paulo"},
                          {"Attributes", {{"Force", 3}, {"Speed", 5}, {"Vitality", 2}}},
                          {"Position", 1},
                          {"Categ", "A"}}},
                        {"PB_004",
                         {{"Name", "Hugo"},
                          {"Attributes", {{"Force", 6}, {"Speed", 1}, {"Vitality", 4}}},
                          {"Position", 2},
                          {"Categ", "B"}}},
                        {"PC_007",
                         {{"Name", "Enzo"},
                          {"Attributes", {{"Force", 2}, {"Speed", 2}, {"Vitality", 7}}},
                          {"Position", 3},
                          {"Categ", "C"}}}}}}});
    advance(1500);
    shoot("profile");
    root->quitPopup();
    advance(600);

    root->launchPopup("Leaderboard", rt::Point(496, 114));
    advance(100);
    Json rows = Json::array();
    // Row 4 is the signed-in player: 400 - 17 * 4 gives 332 trophies, the same figure as in the
    // separate entry answered below.
    for (int i = 1; i <= 14; ++i)
        rows.push_back({{"rank", i},
                        {"userId", i == 4 ? "U1" : "U" + std::to_string(100 + i)},
                        {"userName", i == 4 ? "Marcelo" : "Player " + std::to_string(i)},
                        {"XP", 20 - i},
                        {"trophies", 400 - 17 * i}});
    rig->answer(lastOf(".LeaderboardDataRequest"), {{"@class", ".LeaderboardDataResponse"}, {"data", rows}});
    rig->answer(lastOf(".LeaderboardsEntriesRequest"),
                {{"@class", ".LeaderboardsEntriesResponse"},
                 {"Trophies", {{{"rank", 4}, {"trophies", 332}, {"userName", "Marcelo"}}}}});
    advance(1500);
    shoot("leaderboard_world");
    // The test answers no request for this tab, so the picture shows it without rows from here.
    popup<Leaderboard>()->loadLeaderboard(Leaderboard::CATEGORY_FRIENDS);
    advance(1500);
    shoot("leaderboard_friends");
    // A board of one player: the row at the top of the list.
    popup<Leaderboard>()->loadLeaderboard(Leaderboard::CATEGORY_GENERAL);
    // The earlier world board used the same request class; lastOf must find the new request, not
    // the one already answered.
    advance(100);
    rig->answer(lastOf(".LeaderboardDataRequest"),
                {{"@class", ".LeaderboardDataResponse"},
                 {"data", {{{"rank", 1}, {"userId", "U1"}, {"userName", "Marcelo"}, {"XP", 2}, {"trophies", 20}}}}});
    rig->answer(lastOf(".LeaderboardsEntriesRequest"),
                {{"@class", ".LeaderboardsEntriesResponse"},
                 {"Trophies", {{{"rank", 1}, {"trophies", 20}, {"userName", "Marcelo"}}}}});
    advance(1500);
    shoot("leaderboard_single_row");
    // Ranks and trophies of one digit to the largest a board can give, each whole.
    popup<Leaderboard>()->loadLeaderboard(Leaderboard::CATEGORY_GENERAL);
    advance(100);
    // Emptied first, or the 14 rows of the world board would stay in front of these five.
    rows = Json::array();
    const int64_t counts[] = {1, 9999, 10000, 123456, 2147483647};
    // Trophies run through the counts backwards: the first row pairs rank 1 with 2147483647
    // trophies, the third has 10000 for both, the last pairs rank 2147483647 with 1.
    for (int i = 0; i < 5; ++i)
        rows.push_back({{"rank", counts[i]},
                        {"userId", "U" + std::to_string(200 + i)},
                        {"userName", "Player " + std::to_string(i + 1)},
                        {"XP", 12},
                        {"trophies", counts[4 - i]}});
    rig->answer(lastOf(".LeaderboardDataRequest"), {{"@class", ".LeaderboardDataResponse"}, {"data", rows}});
    rig->answer(lastOf(".LeaderboardsEntriesRequest"),
                {{"@class", ".LeaderboardsEntriesResponse"},
                 {"Trophies", {{{"rank", 2147483647}, {"trophies", 0}, {"userName", "Marcelo"}}}}});
    advance(1500);
    shoot("leaderboard_large_ranks");
}

// The preview stage of the backend: its notice along the bottom of the screen.
TEST_F(ScreenshotTest, PreviewStageNotice) {
    // Set before connect, so that the client is made with the flag already on.
    Global::vServerPreview = true;
    connect();
    open("Loading");
    advance(1000);
    // Stops here if there is no notice, before a picture is compared.
    ASSERT_NE(online().vClient->previewNotice(), nullptr);
    shoot("preview_notice");
}

TEST_F(ScreenshotTest, SettingsFlows) {
    signedIn();
    Settings::vAskPseudo = true;
    open("Settings");
    advance(1500);
    shoot("settings_name");
    // The link's result is handed straight to the open form, with no provider involved. U2 differs
    // from the signed-in U1, which brings up the account choice.
    screen<Settings>()->vFacebookToken = "T";
    screen<Settings>()->onFacebookLink(true, false, "U2", "Rival");
    advance(1500);
    shoot("settings_choice");
}

// Both screens share one sign-in, and opening the second needs no step to close the first.
TEST_F(ScreenshotTest, DeveloperScreens) {
    signedIn();
    open("MenuDev");
    advance(1000);
    shoot("menu_dev");
    open("MenuOptions");
    advance(1000);
    shoot("menu_options");
}

}  // namespace
}  // namespace accounttest
