// The profile and leaderboard popups: the team entry of each position, the profile drawn
// from the answer (or an error when none came), the lists of the three tabs with the
// player's own line and ranks of every length, the friends tab's invitation, answers to a
// tab left behind, and taps and drags on the lines.
#include "app/Raster.h"
#include "app/SlidePanel.h"
#include "art/ArtClasses.h"
#include "online/Login.h"
#include "online/Online_User.h"
#include "runtime/input/InputRouter.h"
#include "runtime/text/TextField.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Leaderboard.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"

namespace accounttest {
namespace {

// The position is taken as Json, not as an int, so that a test can give it as a number or as a
// string. The attributes and category are the same for each entry; the name and the position tell
// entries apart.
Json teamEntry(const std::string& name, const Json& position) {
    return {{"Name", name},
            {"Attributes", {{"Force", 3}, {"Speed", 4}, {"Vitality", 5}}},
            {"Position", position},
            {"Categ", "B"}};
}

TEST(ProfileTeam, TheEntryOfAPositionIsTheFirstThatClaimsIt) {
    // The team is a list of groups, each keyed by piece code. Position 1 is claimed twice, by
    // PA_001 in the first group and PC_003 in the second, and the first group must win. PB_002
    // gives its position as the string "2", which must still match the number 2.
    Json data = {{"team",
                  {{{"PB_002", teamEntry("Two", "2")}, {"PA_001", teamEntry("One", 1)}},
                   {{"PC_003", teamEntry("Again", 1)}, {"PC_004", teamEntry("Bench", 0)}}}}};
    struct Case {
        int position;
        std::string code;
    };
    // No entry claims position 3, so the empty code stands for a null result.
    const Case cases[] = {{1, "PA_001"}, {2, "PB_002"}, {3, ""}};
    for (const auto& c : cases) {
        auto entry = Profile::getCharAtPos(data, c.position);
        if (c.code.empty()) {
            EXPECT_EQ(entry, nullptr) << c.position;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.position;
        // The code is only the key in the data, so getCharAtPos has to copy it into the entry it
        // returns.
        EXPECT_EQ((*entry)["vCharId"], c.code);
    }
    // A missing team, or one that is a string instead of a list, gives null like an empty position
    // and must not throw.
    EXPECT_EQ(Profile::getCharAtPos(Json::object(), 1), nullptr);
    EXPECT_EQ(Profile::getCharAtPos({{"team", "broken"}}, 1), nullptr);
}

// Starts each popup test with the session connected and U1 signed in. A row whose userId is U1 is
// therefore the player's own.
struct PopupTest : AccountTest {
    void SetUp() override {
        AccountTest::SetUp();
        connect();
        signIn(onlinetest::accountDetails("U1"));
    }
};

TEST_F(PopupTest, TheProfileShowsTheAnswerAndItsTeam) {
    // The id goes into the static before the popup opens, because the request is sent during the
    // opening and carries it.
    Profile::vId = "U2";
    openPopup("Profile");
    Json ask = rig->lastEvent("User_GetInfos");
    EXPECT_EQ(ask.value("uid", ""), "U2");
    rig->answerData(ask, {{"displayName", "Rival <i>"},
                          {"levelXP", 6},
                          {"trophies", 15},
                          {"stats", {{"maxTrophies", 21}, {"victories", 9}}},
                          {"team", {{{"PA_001", teamEntry("One", 1)}, {"PB_002", teamEntry("Two", 2)}}}}});
    advance(300);
    auto profile = popup<Profile>();
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(profile->vScreen, nullptr);
    // The markup in the name must come back character for character; read as HTML, it would vanish
    // from the text.
    EXPECT_EQ(profile->vScreen->txtName->text(), "Rival <i>");
    EXPECT_EQ(profile->vScreen->mcLevel_txtLevel()->text(), "6");
    // The line joins two values of the answer: the current 15 from trophies, and the best, 21,
    // from stats, which replaces the # of the label.
    EXPECT_EQ(profile->vScreen->txtTrophy->text(),
              "15 " + Global::fillText(Global::getText("txtTrophyMax"), {{"#", "21"}}, false));
    EXPECT_EQ(profile->vScreen->txtVictory->text(), Global::fillText(Global::getText("txtVictories"), {{"#", "9"}}));
    EXPECT_NE(find("mcForm1"), nullptr);
    EXPECT_NE(find("mcForm2"), nullptr);
    EXPECT_EQ(find("mcForm3"), nullptr) << "an empty position gets no form";
    // The signed-in account has four pieces. Drawing the rival's two must leave that count alone,
    // otherwise looking at a profile would add to the player's own collection.
    EXPECT_EQ(online().vUser->vChars.size(), 4u) << "the shown pieces are not the player's";
    ASSERT_TRUE(press("btQuit"));
    advance(600);
    EXPECT_EQ(popup<Profile>(), nullptr);
}

TEST_F(PopupTest, AProfileWithoutIdAsksNothingAndAFailedOneSaysSo) {
    openPopup("Profile");
    EXPECT_EQ(rig->countEvents("User_GetInfos"), 0);
    EXPECT_EQ(popup<Profile>()->layerMenu->numChildren(), 0);
    // Nothing was drawn, so there is no btQuit to press and the popup is closed through the root.
    root->quitPopup();
    advance(600);

    Profile::vId = "U2";
    openPopup("Profile");
    rig->answerError(rig->lastEvent("User_GetInfos"), {{"uid", "UNKNOWN"}});
    advance(300);
    EXPECT_EQ(boxText(), Global::getText("txtErrorOccured"));
    ASSERT_TRUE(answerBox());
    advance(600);
    EXPECT_EQ(popup<Profile>(), nullptr) << "the popup closes with the box";
}

// Adds board answers to the signed-in popup tests and collects the art of the lines, since a line
// ends up as a bitmap whose text fields could not be read afterwards.
struct LeaderboardTest : PopupTest {
    // The values follow from the rank: rank 2 gives 98 trophies and 5 XP. The own entries passed
    // with rank 2 use the same 98.
    static Json row(int rank, const std::string& id, const std::string& name) {
        return {{"rank", rank}, {"userId", id}, {"userName", name}, {"XP", 3 + rank}, {"trophies", 100 - rank}};
    }
    // Answers the board's lines, then the player's own entry in that board.
    void answerBoard(const Json& rows, const std::string& code, const Json& own) {
        // Both answers go to the latest request of their kind, so the tab under test must have
        // been opened before this is called.
        rig->answer(lastOf(".LeaderboardDataRequest"), {{"@class", ".LeaderboardDataResponse"}, {"data", rows}});
        Json entries = {{"@class", ".LeaderboardsEntriesResponse"}};
        // A null entry leaves the board's code out of the answer, as for a player who has no rank
        // there. Otherwise the entry is wrapped in an array, the shape each board has in this
        // answer.
        if (!own.is_null()) entries[code] = Json::array({own});
        rig->answer(lastOf(".LeaderboardsEntriesRequest"), entries);
        advance(500);
    }
    // The art of every line made, in order, as its button draws it into a bitmap.
    std::vector<std::shared_ptr<symbols::LeaderBoardLine>> lines;
    void SetUp() override {
        PopupTest::SetUp();
        raster::vOnConvert = [this](const rt::MovieClip& clip) {
            // The hook sees each clip that is converted, not just lines: empty clips are skipped
            // here, and the cast drops those whose first child is other art.
            if (clip.numChildren() == 0) return;
            if (auto line = std::dynamic_pointer_cast<symbols::LeaderBoardLine>(clip.getChildAt(0)))
                lines.push_back(line);
        };
    }
    void TearDown() override {
        // The hook is global and captures this fixture, so it must be cleared before the fixture
        // goes; a later conversion would otherwise write to a destroyed list.
        raster::vOnConvert = nullptr;
        PopupTest::TearDown();
    }
};

TEST_F(LeaderboardTest, TheWorldTabListsTheLinesAndPinsThePlayersOwn) {
    openPopup("Leaderboard");
    EXPECT_EQ(lastOf(".LeaderboardDataRequest").value("leaderboardShortCode", ""), "Trophies");
    EXPECT_EQ(lastOf(".LeaderboardDataRequest").value("entryCount", 0), 50);
    answerBoard({row(1, "U9", "Ace"), row(2, "U1", "Player"), row(3, "U8", "Bob")}, "Trophies",
                {{"rank", 2}, {"trophies", 98}, {"userName", "Player"}});
    // Lines are numbered from 0: three rows give mcLine0 to mcLine2, and U1, second in the answer,
    // is mcLine1.
    ASSERT_NE(find("mcLine2"), nullptr);
    EXPECT_EQ(find("mcLine3"), nullptr);
    EXPECT_NE(find("mcOwnLine"), nullptr);
    EXPECT_EQ(find("btTab0")->getProperty("vId").toNumber(), 0);
    EXPECT_EQ(dynamic_cast<rt::MovieClip*>(find("btTab0"))->currentFrame(), 22) << "the chosen tab";
    EXPECT_EQ(dynamic_cast<rt::MovieClip*>(find("btTab1"))->currentFrame(), 1);
    EXPECT_EQ(find("mcLine1")->getProperty("vId").toString(), "U1");
    EXPECT_EQ(analytics->count("view Leaderboard"), 1);
}

// Every rank shows whole, up to the largest a board gives (as many as there are accounts): a
// short one at the art's size, a long one shrunk to its box; the player's own line too.
TEST_F(LeaderboardTest, EveryRankShowsWhole) {
    // The values lie on both sides of 10000, where shrinking becomes allowed, and end at the
    // largest signed 32-bit number.
    const int64_t ranks[] = {1, 9999, 10000, 123456, 2147483647};
    openPopup("Leaderboard");
    Json rows = Json::array();
    for (int64_t rank : ranks)
        rows.push_back({{"rank", rank}, {"userId", "U" + std::to_string(rank)}, {"userName", "P"}, {"trophies", rank}});
    answerBoard(rows, "Trophies", {{"rank", 2147483647}, {"trophies", 2147483647}, {"userName", "Player"}});
    // Five ranks and the own line make six. The checks below rely on this order: lines[i] belongs
    // to ranks[i], and the last is the player's own.
    ASSERT_EQ(lines.size(), std::size(ranks) + 1) << "the rows, then the player's own line";
    auto check = [](const std::shared_ptr<rt::TextField>& field, int64_t value) {
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), std::to_string(value));
        // A horizontal scroll range above 0 would mean that the text is wider than its field and
        // partly hidden.
        EXPECT_EQ(field->maxScrollH(), 0) << value << " is cut";
        EXPECT_LE(field->textWidth(), field->width()) << value;
    };
    for (size_t i = 0; i < std::size(ranks); ++i) {
        SCOPED_TRACE(ranks[i]);
        const auto& line = lines[i];
        ASSERT_NE(line, nullptr);
        check(line->txtRank, ranks[i]);
        check(line->txtTrophy, ranks[i]);
        // Only 1 and 9999 are held to size 17; from five digits on, the size is free as long as
        // the text fits.
        if (ranks[i] < 10000) {
            EXPECT_EQ(line->txtRank->getTextFormat().size, 17) << "shrunk though it fits";
        }
    }
    const auto& own = lines.back();
    check(own->txtRank, 2147483647);
    check(own->txtTrophy, 2147483647);
}

// However many rows a board has, the first one stands at the top of the list's window.
TEST_F(LeaderboardTest, AShortBoardStartsAtTheTopOfTheList) {
    std::vector<double> tops;
    for (int rows : {1, 3, 14}) {
        SCOPED_TRACE(rows);
        openPopup("Leaderboard");
        Json list = Json::array();
        for (int i = 1; i <= rows; ++i) list.push_back(row(i, "U" + std::to_string(100 + i), "P" + std::to_string(i)));
        answerBoard(list, "Trophies", Json());
        ASSERT_NE(find("mcLine0"), nullptr);
        // Measured in stage coordinates, so that the positions from three separately opened popups
        // can be compared.
        tops.push_back(find("mcLine0")->getBounds(stage.get()).y);
        root->quitPopup();
        advance(600);
    }
    // tops follows the order of the loop: 1, 3, then 14 rows. The longest board is the reference,
    // with a tolerance of one pixel.
    EXPECT_NEAR(tops[0], tops[2], 1) << "one row sits where the first of many does";
    EXPECT_NEAR(tops[1], tops[2], 1);
}

TEST_F(LeaderboardTest, TheFriendsTabInvitesAGuestAndNeverPinsAnOwnLine) {
    openPopup("Leaderboard");
    // The world tab gets an own entry first, so the check after the tab change also shows that a
    // line pinned there does not stay behind.
    answerBoard({row(1, "U9", "Ace")}, "Trophies", {{"rank", 2}, {"trophies", 98}, {"userName", "Player"}});
    ASSERT_TRUE(tap("btTab2"));
    advance(300);
    // No answer is given for this tab: a guest gets the invitation without waiting for the
    // backend.
    EXPECT_NE(find("btConnectFacebook"), nullptr);
    EXPECT_EQ(find("mcLine0"), nullptr);
    EXPECT_EQ(find("mcOwnLine"), nullptr);
    ASSERT_TRUE(press("btConnectFacebook"));
    EXPECT_TRUE(Settings::vFacebookDirect || launched("Settings") == 0);

    ::Login::saveSOFacebook("TOKEN");
    root->quitPopup();
    advance(600);
    openPopup("Leaderboard");
    answerBoard({row(1, "U9", "Ace")}, "Trophies", Json());
    ASSERT_TRUE(tap("btTab2"));
    // With a social login stored, the friends tab sends its own kind of request, which answerBoard
    // does not answer. The own entry is supplied all the same, so the missing mcOwnLine comes from
    // the tab and not from a lack of data.
    rig->answer(lastOf(".SocialLeaderboardDataRequest"),
                {{"@class", ".LeaderboardDataResponse"}, {"data", {row(1, "U9", "Ace")}}});
    rig->answer(lastOf(".LeaderboardsEntriesRequest"),
                {{"@class", ".LeaderboardsEntriesResponse"},
                 {"Trophies", {{{"rank", 1}, {"trophies", 99}, {"userName", "Player"}}}}});
    advance(500);
    EXPECT_NE(find("mcLine0"), nullptr);
    EXPECT_EQ(find("mcOwnLine"), nullptr);
    EXPECT_EQ(find("btConnectFacebook"), nullptr);
}

TEST_F(LeaderboardTest, AnAnswerForATabLeftBehindIsDropped) {
    openPopup("Leaderboard");
    // The world's request is kept so that it can be answered after the category has changed.
    Json world = lastOf(".LeaderboardDataRequest");
    ASSERT_TRUE(find("btTab1") == nullptr);  // nothing drawn before an answer
    // Called directly, because the tabs are not drawn until a first answer arrives and so cannot
    // be tapped yet.
    popup<Leaderboard>()->loadLeaderboard(Leaderboard::CATEGORY_LOCAL);
    EXPECT_EQ(lastOf(".LeaderboardDataRequest").value("leaderboardShortCode", ""), "TrophiesPerCountry.country.FR");
    rig->answer(world, {{"@class", ".LeaderboardDataResponse"}, {"data", {row(1, "U9", "World")}}});
    rig->answer(lastOf(".LeaderboardsEntriesRequest"), {{"@class", ".LeaderboardsEntriesResponse"}});
    advance(300);
    EXPECT_EQ(find("mcList"), nullptr) << "the world's answer came after the country was chosen";
    // The answer for the chosen category must still draw the list, so dropping the late one has
    // not blocked the popup.
    answerBoard({row(1, "U7", "Local")}, "TrophiesPerCountry.country.FR", Json());
    EXPECT_NE(find("mcList"), nullptr);
    EXPECT_EQ(popup<Leaderboard>()->vCurCategory, Leaderboard::CATEGORY_LOCAL);
}

TEST_F(LeaderboardTest, ATapOpensTheProfileButADragDoesNot) {
    openPopup("Leaderboard");
    Json rows = Json::array();
    for (int i = 1; i <= 20; ++i) rows.push_back(row(i, "U" + std::to_string(100 + i), "P" + std::to_string(i)));
    answerBoard(rows, "Trophies", Json());
    rt::DisplayObject* line = find("mcLine3");
    ASSERT_NE(line, nullptr);
    rt::Point p = centreOf(*line);
    stage->input().mouseDown(p.x, p.y);
    // Five moves of 12 pixels, each followed by a step so that the list can follow, bring the
    // pointer 60 pixels up, to the point where it is released.
    for (int i = 1; i <= 5; ++i) {
        stage->input().mouseMove(p.x, p.y - 12 * i);
        step(1);
    }
    stage->input().mouseUp(p.x, p.y - 60);
    step(1);
    EXPECT_EQ(popup<Profile>(), nullptr) << "a drag is not a tap";
    advance(500);
    // The list glided on after the drag: the line now shown in the middle of the window.
    ASSERT_TRUE(tap("mcLine12"));
    advance(400);
    EXPECT_NE(popup<Profile>(), nullptr);
    // mcLine12 is the thirteenth row, whose id is "U" followed by 100 + 13.
    EXPECT_EQ(Profile::vId, "U113");
    // The leaderboard stays open under the profile, with its list paused.
    EXPECT_TRUE(popup<Leaderboard>()->vPanel->vPause);
    // Closes only the profile on top; the leaderboard is still there to be checked below.
    root->quitPopup();
    advance(600);
    EXPECT_FALSE(popup<Leaderboard>()->vPanel->vPause) << "the list scrolls again once the profile closed";
}

}  // namespace
}  // namespace accounttest
