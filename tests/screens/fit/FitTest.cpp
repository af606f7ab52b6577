// Every screen and popup of the game, in each of the ten languages, keeps its buttons and its
// texts on the stage (the 640 x 960 design area), shows no markup as characters, draws no
// text at less than half the size of the same text in English, and answers the pointer at
// every button the player sees: the account screens and the hub's popups, the squad and the
// shop, the tutorial, matchmaking and its bot match, the online match with its chat window,
// booster confirmation, quit box and rewards, and the local matches. Each state is walked on
// the headless host with a session whose backend the test plays; what leaves the stage is
// listed (see StageFit.h for what counts), and so is every button that a press at its place,
// through the hit test as the window's mouse goes, does not reach (see StageReach.h); a
// picture of each state goes to the build folder (screenshots/fit/<language>/). Outside
// English each walk runs twice, first in English to note the size of every text, then in the
// language.
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "app/Init.h"
#include "app/Lang.h"
#include "app/LangChoice.h"
#include "app/MsgBox.h"
#include "app/Raster.h"
#include "app/SlidePanel.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "display/mcToBitmapMk2.h"
#include "match/CoreLinksToGlobal.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Brob.h"
#include "match/perso/PersoClasses.h"
#include "online/Online.h"
#include "runtime/input/InputRouter.h"
#include "runtime/render/Renderer.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Leaderboard.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"
#include "screens/fit/StageFit.h"
#include "screens/fit/StageReach.h"
#include "screens/match/LocalMatch.h"
#include "screens/match/MatchScreens.h"
#include "screens/match/Matchmaking.h"
#include "screens/match/PlayOnline.h"
#include "screens/match/Tutorial.h"
#include "screens/team/TeamScreens.h"
#include "screens/team/TeamTest.h"
#include "screens/team/UpgradeChar.h"
#include "support/Pictures.h"

namespace fittest {
namespace {

using Json = nlohmann::json;

// A guest in the middle of the game: a squad with a bench in training and injured, cards of
// every kind, three shirts, and the free card due now (the hub shows its finish button).
Json account() {
    Json a = teamtest::account(
        5, 140, {{"AF", 6}, {"AS", 1}, {"AV", 3}, {"BA", 2}, {"BV", 2}, {"PA", 3}, {"PB", 1}, {"SA", 2}},
        teamtest::squad(teamtest::pictureBench()), {{"SA_001", true}, {"SA_003", true}, {"SB_002", true}});
    a["displayName"] = "Marcelo";
    a["scriptData"]["trophies"] = 1234;
    return a;
}

// The server configuration: the match rules of the session kit and the squad's tables.
Json serverConfig() {
    Json c = onlinetest::serverConfig();
    c.update(teamtest::config());
    return c;
}

Json team(const std::string& shirt) {
    Json t = {{"shirt", shirt}, {"boosters", {"BA", "BB"}}};
    for (int i = 1; i <= 3; ++i)
        t["player" + std::to_string(i)] = {{"code", "PA_00" + std::to_string(i)},
                                           {"name", "Maximiliano" + std::to_string(i)},
                                           {"force", 2},
                                           {"speed", 2},
                                           {"vitality", 2},
                                           {"category", "A"}};
    return t;
}

struct FitTest : accounttest::AccountTest, ::testing::WithParamInterface<std::string> {
    // Each fault once, with the first state it was seen in, in the order found.
    std::vector<std::string> faults;
    std::set<std::string> seen;

    // The English pass of a walk in another language: it only notes the texts' sizes.
    bool english = false;
    // The smallest size a text is drawn at in English, by state and path.
    std::map<std::string, double> englishSizes;
    // The texts drawn into bitmaps (message boxes, labelled buttons) since the last state.
    std::vector<ShownText> drawnTexts;

    void SetUp() override { start("en"); }
    void start(const std::string& code) {
        AccountTest::SetUp();
        raster::vOnConvert = [this](const rt::MovieClip& clip) {
            for (auto& t : textsIn(clip)) drawnTexts.push_back({"bitmap " + t.path, t.text, t.size});
        };
        match::linkCoreToGlobal();
        match::registerPersoClasses();
        registerMatchScreens();
        registerTeamScreens();
        Lang::vDeviceLanguage = [code] { return std::string(code); };
        Global::vLang = std::make_shared<Lang>(code, nullptr);
        step(1);
        ASSERT_EQ(Global::vLang->vCur, code);
        // The shared images (cards, icons, particles, the world map), as the start-up makes them.
        auto init = std::make_shared<Init>(nullptr);
        ASSERT_TRUE(until([] {
            if (!Global::vImages) return false;
            for (auto& [name, converter] : *Global::vImages)
                if (!converter || !raster::ready(*converter)) return false;
            return true;
        }));
    }
    void stop() {
        raster::vOnConvert = nullptr;
        drawnTexts.clear();
        UpgradeChar::vChar = nullptr;
        UpgradeChar::vTeamManager.reset();
        InstantReplay::vReplay.clear();
        AccountTest::TearDown();
        Global::vImages.reset();
    }
    void TearDown() override {
        std::string list;
        for (const auto& f : faults) list += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << GetParam() << ":" << list;
        stop();
    }

    // Runs a walk through the game's states: in English, or first in English and then again,
    // from a new start, in the language.
    void walk(const std::function<void()>& states) {
        if (GetParam() != "en") {
            english = true;
            states();
            english = false;
            if (HasFatalFailure()) return;
            stop();
            start(GetParam());
            if (HasFatalFailure()) return;
        }
        states();
    }

    // Lists what leaves the stage, what shows markup and what is drawn at less than half its
    // English size in the state reached, and keeps its picture.
    void check(const std::string& state) {
        step(1);
        std::map<std::string, double> sizes;
        StageWalk shown = walkStage(*stage);
        std::vector<ShownText> texts = std::move(shown.texts);
        texts.insert(texts.end(), drawnTexts.begin(), drawnTexts.end());
        drawnTexts.clear();
        for (const auto& t : texts) {
            if (t.text.empty() || t.size <= 0) continue;
            auto [at, added] = sizes.emplace(t.path, t.size);
            if (!added) at->second = std::min(at->second, t.size);
            if (!english && showsMarkup(t.text) && seen.insert("markup " + t.path).second)
                faults.push_back("text " + t.path + " shows markup: \"" + t.text + "\" (" + state + ")");
        }
        if (english) {
            for (const auto& [path, size] : sizes) englishSizes[state + " " + path] = size;
            return;
        }
        for (const auto& [path, size] : sizes) {
            auto en = englishSizes.find(state + " " + path);
            if (en == englishSizes.end() || size >= en->second / 2 || !seen.insert("size " + path).second) continue;
            char numbers[80];
            std::snprintf(numbers, sizeof numbers, " drawn at %.1f, in English at %.1f", size, en->second);
            faults.push_back("text " + path + numbers + " (" + state + ")");
        }
        for (const auto& f : shown.outside)
            if (seen.insert(f.kind + " " + f.path).second) faults.push_back(f.describe() + " (" + state + ")");
        for (const auto& d : pressEveryButton(*stage).dead)
            if (seen.insert("dead " + d.path).second) faults.push_back(d.describe() + " (" + state + ")");
        auto picture = rt::Renderer::stageToBitmap(*stage);
        ASSERT_NE(picture, nullptr);
        if (int n = markerPixels(*picture); n > 3 && seen.insert("marker").second)
            faults.push_back("an art marker shows (" + std::to_string(n) + " magenta pixels) (" + state + ")");
        EXPECT_NE(testsupport::writeScreenshot(picture->surface(), "fit/" + GetParam(), state), "");
    }

    void signInGuest() {
        connect();
        online().loginGuestAccount([](const std::string&, bool) {}, "IOS", "UI_ABCDEFGHIJKL");
        rig->answer(rig->last(), {{"@class", ".AuthenticationResponse"},
                                  {"userId", "U1"},
                                  {"displayName", "Marcelo"},
                                  {"newPlayer", false},
                                  {"scriptData", serverConfig()}});
        rig->answer(rig->last(), account());
        step(1);
        ASSERT_NE(online().vUser, nullptr);
    }
    // Answers the last logged event of that key with script data.
    void reply(const std::string& key, const Json& data) {
        Json request = rig->lastEvent(key);
        ASSERT_FALSE(request.is_null()) << "nothing sent as " << key;
        rig->answerData(request, data);
        step(1);
    }
    void openTopBar() {
        if (!Global::vTopBar) Global::vTopBar = TopBar::create();
        Global::vTopBar->refresh();
    }
    void closePopup() {
        root->quitPopup(0.3);
        advance(800);
    }
    void closeBoxes() {
        for (int i = 0; i < 6 && popup<MsgBox>(); ++i) answerBox(false);
    }
};

TEST_P(FitTest, TheHubAndItsPopups) {
    walk([&] {
        signInGuest();
        open("Home");
        advance(1500);
        check("home");
        // The free card taken: its clock counts down to the next one.
        double due = online().vUser->vNextRegCardTime;
        online().vUser->vNextRegCardTime = (online().vNowServer + rt::getTimer() - online().vNow0) / 1000 + 4 * 3600;
        open("Home");
        advance(1500);
        check("home_card_clock");
        online().vUser->vNextRegCardTime = due;
        // The guest panel opens the settings as a screen, under the hub's top bar.
        ASSERT_TRUE(tap("btFacebookInvite"));
        ASSERT_TRUE(until([&] { return screen<Settings>() && popup<MsgBox>(); }));
        advance(800);
        check("settings_screen_social_unavailable");
        closeBoxes();
        check("settings_screen");
        open("Home");
        advance(1500);

        Global::vTopBar->showHelpXP();
        advance(800);
        check("home_xp_help");
        closeBoxes();
        Global::vTopBar->setNewXP(6, 2, std::nullopt, std::string("AF"));
        advance(2500);
        check("home_level_up");
        closeBoxes();
        advance(1500);

        root->launchPopup("Settings", rt::Point(144, 114));
        advance(1500);
        check("settings");
        ASSERT_TRUE(tap("btConnectFacebook"));
        advance(800);
        check("settings_social_unavailable");
        closeBoxes();
        if (auto* list = dynamic_cast<LangChoice*>(find("mcLangChoice"))) {
            list->onStart();
            advance(300);
            check("settings_languages");
            list->onStart();
        } else {
            ADD_FAILURE() << "no language list";
        }
        closePopup();

        Profile::vId = "U2";
        root->launchPopup("Profile", rt::Point(244, 114));
        advance(100);
        Json pieces;
        for (auto [code, position] : {std::pair{"PA_001", 1}, std::pair{"PB_004", 2}, std::pair{"PC_007", 3}})
            pieces[code] = {{"Name", "Maximiliano"},
                            {"Attributes", {{"Force", 3}, {"Speed", 5}, {"Vitality", 2}}},
                            {"Position", position},
                            {"Categ", std::string(1, code[1])}};
        rig->answerData(rig->lastEvent("User_GetInfos"), {{"displayName", "Maximiliano Rodriguez"},
                                                          {"levelXP", 16},
                                                          {"trophies", 12345},
                                                          {"stats", {{"maxTrophies", 23456}, {"victories", 999}}},
                                                          {"team", pieces}});
        advance(1500);
        check("profile");
        closePopup();

        root->launchPopup("Leaderboard", rt::Point(496, 114));
        advance(100);
        Json rows = Json::array();
        for (int i = 1; i <= 14; ++i)
            rows.push_back({{"rank", i * 1000},
                            {"userId", i == 4 ? "U1" : "U" + std::to_string(100 + i)},
                            {"userName", i == 4 ? "Marcelo" : "Maximiliano Rodriguez " + std::to_string(i)},
                            {"XP", 20 - i},
                            {"trophies", 40000 - 17 * i}});
        rig->answer(lastOf(".LeaderboardDataRequest"), {{"@class", ".LeaderboardDataResponse"}, {"data", rows}});
        rig->answer(lastOf(".LeaderboardsEntriesRequest"),
                    {{"@class", ".LeaderboardsEntriesResponse"},
                     {"Trophies", {{{"rank", 4000}, {"trophies", 33200}, {"userName", "Marcelo"}}}}});
        advance(1500);
        check("leaderboard_world");
        auto board = popup<Leaderboard>();
        ASSERT_NE(board, nullptr);
        board->loadLeaderboard(Leaderboard::CATEGORY_LOCAL);
        advance(100);
        rig->answer(lastOf(".LeaderboardDataRequest"), {{"@class", ".LeaderboardDataResponse"}, {"data", rows}});
        rig->answer(lastOf(".LeaderboardsEntriesRequest"), {{"@class", ".LeaderboardsEntriesResponse"}});
        advance(1500);
        check("leaderboard_country");
        board->loadLeaderboard(Leaderboard::CATEGORY_FRIENDS);
        advance(1500);
        check("leaderboard_friends");
    });
}

TEST_P(FitTest, TheAccountScreens) {
    walk([&] {
        open("Loading");
        advance(1000);
        check("loading");
        store::write("login_type", "tutorialdone");
        open("Login");
        advance(1000);
        check("login_choice");

        signInGuest();
        Settings::vAskPseudo = true;
        open("Settings");
        advance(1500);
        check("settings_name");
        screen<Settings>()->vFacebookToken = "T";
        screen<Settings>()->onFacebookLink(true, false, "U2", "Maximiliano Rodriguez");
        advance(1500);
        check("settings_choice");
        open("MenuDev");
        advance(1000);
        check("menu_dev");
        open("MenuOptions");
        advance(1000);
        check("menu_options");
    });
}

TEST_P(FitTest, TheSquadScreens) {
    walk([&] {
        signInGuest();
        openTopBar();
        open("TeamManager");
        auto offer = [](const std::string& code, const std::string& categ, int price, int level, int minutes) {
            return Json{{"Code", code},
                        {"Name", "Maximiliano"},
                        {"Attributes", {{"Force", 3}, {"Speed", 3}, {"Vitality", 3}}},
                        {"Categ", categ},
                        {"Card", "P" + categ},
                        {"Price", price},
                        {"XPLevel", level},
                        {"Time", minutes}};
        };
        reply("Char_GetList", {{"categ", "ABC"},
                               {"chars",
                                {offer("PA_010", "A", 3, 1, 30), offer("PA_011", "A", 3, 1, 30),
                                 offer("PB_010", "B", 5, 4, 120), offer("PC_010", "C", 8, 9, 1500)}}});
        advance(1500);
        check("team_manager_help");
        closePopup();
        check("team_manager");
        ASSERT_TRUE(tap("form_PA_004"));
        advance(400);
        check("team_manager_selected");
        ASSERT_TRUE(tap("btDetails"));
        advance(1000);
        check("training_popup");
        ASSERT_TRUE(tap("btGo1"));
        advance(800);
        check("training_confirm");
        closeBoxes();
        closePopup();
        // The roster is longer than its window: the wheel scrolls it, as a drag does.
        auto list = dynamic_cast<SlidePanel*>(find("mcList"));
        ASSERT_NE(list, nullptr);
        rt::Point middle = list->localToGlobal(rt::Point(0, 0));
        double top = list->vContent->y();
        stage->input().wheel(middle.x, middle.y, -3);
        EXPECT_LT(list->vContent->y(), top) << "the wheel scrolls the roster";
        list->vContent->setY(list->vContent->y() - 2000);
        advance(1500);
        check("team_manager_offers");
        UpgradeChar::vChar = online().vUser->getChar("PB_005");
        root->launchPopup("UpgradeChar");
        advance(1000);
        check("training_popup_busy");
        closePopup();
    });
}

TEST_P(FitTest, TheShopCardsAndShirts) {
    walk([&] {
        signInGuest();
        openTopBar();
        open("Shop");
        reply("Shop_GetVG", teamtest::shopGoods());
        advance(800);
        check("shop");
        ASSERT_TRUE(tap("good_AS"));
        advance(800);
        check("shop_confirm");
        ASSERT_TRUE(answerBox(true));
        reply("Shop_Buy", {{"BoughtCards", {"AS"}}, {"NewBalance", 120}});
        advance(1500);
        check("shop_new_card");
        closeBoxes();

        open("CardManager");
        advance(500);
        check("card_manager");
        ASSERT_TRUE(tap("card_AF"));
        advance(800);
        check("card_help");
        closeBoxes();

        open("ShirtManager");
        reply("Shirt_GetList", teamtest::shirtsOnSale());
        advance(800);
        check("shirt_manager");
    });
}

TEST_P(FitTest, TheTutorial) {
    walk([&] {
        open("Tutorial");
        ASSERT_TRUE(until([&] { return find("btWelcome") != nullptr; }));
        advance(600);
        check("tutorial_welcome");
        for (int stored : {0, 2, 3}) {
            store::write("tuto_step", stored);
            open("Tutorial");
            auto tuto = screen<Tutorial>();
            ASSERT_TRUE(until([&] { return tuto && tuto->vStep == stored + 1 && popup<MsgBox>(); }));
            advance(600);
            check("tutorial_step" + std::to_string(stored + 1) + "_box");
            answerBox();
            advance(1500);
            check("tutorial_step" + std::to_string(stored + 1));
        }
    });
}

TEST_P(FitTest, MatchmakingAndItsBotMatch) {
    walk([&] {
        signInGuest();
        open("Matchmaking");
        auto mm = screen<Matchmaking>();
        ASSERT_NE(mm, nullptr);
        ASSERT_TRUE(until([&] { return mm->vStatus == "Matchmake"; }));
        rig->answer(lastOf(".MatchmakingRequest"), {{"@class", ".MatchmakingResponse"}});
        advance(3000);
        check("matchmaking_map");
        advance(7300);
        check("matchmaking_invite");
        advance(4500);
        ASSERT_TRUE(until([&] { return mm->vBotStarted && mm->vGame->hasTouchControls(); }));
        advance(600);
        check("matchmaking_training");
    });
}

TEST_P(FitTest, TheOnlineMatch) {
    walk([&] {
        signInGuest();
        for (bool won : {false, true}) {
            online().vMatchId = "M1";
            online().vSeat = 1;
            PlayOnline::vSeat = 1;
            open("PlayOnline");
            auto game = screen<PlayOnline>();
            ASSERT_NE(game, nullptr);
            ASSERT_TRUE(until([&] { return game->vSendReadyDone; }));
            Json start = {{"gameId", "G1"},
                          {"team1", team("SA_001")},
                          {"team2", team("SA_004")},
                          {"name1", "Maximiliano Rodriguez"},
                          {"name2", "Bartholomew Fitzgerald"},
                          {"hitpoints", {{"HP_Start", 3}, {"HP_Regen", 1}}}};
            game->onServerInfo(onlinetest::matchMessage("onGameStart", &start));
            ASSERT_TRUE(until([&] { return game->vGame->hasTouchControls(); }));
            advance(600);
            if (!won) {
                check("online_match");
                game->vGame->vInterface->openChatMessage();
                advance(600);
                check("online_chat");
                game->vGame->vInterface->onChatMessage("U1", 10);
                game->vGame->vInterface->onChatMessage("U2", 7);
                advance(300);
                check("online_chat_bubbles");
                game->vGame->vInterface->closeChatBox();
                advance(600);
                game->vGame->vInterface->showCharsInfos();
                advance(300);
                check("online_labels");
                game->vGame->vInterface->hideCharsInfos();
                game->onButtonQuitGame();
                advance(800);
                check("online_forfeit_box");
                answerBox(false);
                ASSERT_TRUE(tap("booster_" + std::to_string(PlayOnline::vSeat - 1) + "_0"));
                advance(800);
                ASSERT_NE(popup<MsgBox>(), nullptr) << "a booster asks first";
                check("online_booster_confirm");
                answerBox(false);
                game->vGame->sendOrders();
                advance(800);
                check("online_waiting");
            }
            // A defeat brings no card; a victory brings one.
            Json rewards = {{"winnerId", won ? "U1" : "U2"},
                            {"NewTrophies", won ? 1264 : 1220},
                            {"NewXP", {{"level", 6}, {"points", 12}}}};
            if (won) rewards["GivenCard"] = "AF";
            game->onRewards(&rewards);
            advance(2500);
            check(won ? "online_victory" : "online_defeat");
        }
    });
}

TEST_P(FitTest, TheLocalMatches) {
    walk([&] {
        signInGuest();
        open("DemoSolo");
        ASSERT_TRUE(until([&] { return screen<DemoSolo>() && screen<DemoSolo>()->vGame->hasTouchControls(); }));
        advance(600);
        check("demo_solo");

        open("DemoOffline");
        auto demo = screen<DemoOffline>();
        ASSERT_TRUE(until([&] { return demo->vGame && demo->vGame->hasTouchControls(); }));
        advance(600);
        check("demo_offline");
        auto piece = demo->vGame->brobs()[0];
        piece->aimAt(match::DPoint{piece->vPos.x + 40, piece->vPos.y - 90});
        demo->vGame->sendOrders();
        step(1);
        InstantReplay::vReplay = demo->vGame->getInstantReplayDesc();
        open("InstantReplay");
        ASSERT_TRUE(until([&] { return screen<InstantReplay>() && screen<InstantReplay>()->vGame; }));
        advance(600);
        check("instant_replay");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, FitTest,
                         ::testing::Values("en", "fr", "de", "it", "ja", "ko", "pt", "ru", "zh", "es"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace fittest
