// The match screens on their own, on the headless host with its virtual clock: the tutorial's
// steps, stored step and skip; the online match screen's reaction to the session's messages
// (exchange numbers, goals, game over, forfeits, the leaver clock, the character labels, the
// development trace view) with a session whose backend the test plays; the matchmaking
// screen's search, training match and failed creations; the local matches and the replay
// viewer.
#include <filesystem>

#include "app/MsgBox.h"
#include "app/Raster.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "display/mcToBitmapMk2.h"
#include "display/particles.h"
#include "match/CharsInfo.h"
#include "match/CoreLinksToGlobal.h"
#include "match/VRN_Challenge.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/InstantReplay.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Bot.h"
#include "match/core/VRN_Brob.h"
#include "match/core/VRN_Team.h"
#include "match/perso/PersoClasses.h"
#include "match/perso/PersoGrafMain.h"
#include "online/Login.h"
#include "online/MyFacebook.h"
#include "online/Online.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextField.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Settings.h"
#include "screens/match/LocalMatch.h"
#include "screens/match/MatchScreens.h"
#include "screens/match/Matchmaking.h"
#include "screens/match/PlayOnline.h"
#include "screens/match/Tutorial.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamScreens.h"
#include "support/StagePictures.h"

namespace accounttest {
namespace {

struct MatchScreensTest : AccountTest {
    void SetUp() override {
        AccountTest::SetUp();
        match::linkCoreToGlobal();
        match::registerPersoClasses();
        registerMatchScreens();
        // The character labels' cards are the team screens' piece forms.
        registerTeamScreens();
        // The shared images the start-up makes: the world map and the particles.
        Global::vImages = std::make_shared<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
        auto queue = raster::newQueue();
        for (const char* name : {"MapMonde", "particle_confetti", "particle_smoke"})
            if (auto clip = rt::ArtLibrary::createAs<rt::MovieClip>(name))
                (*Global::vImages)[name == std::string("MapMonde") ? "mapmonde" : name] =
                    raster::convert(clip, *queue, 1);
        bool done = false;
        raster::start(*queue, [&done] { done = true; });
        until([&] { return done; });
    }
    void TearDown() override {
        AccountTest::TearDown();
        Global::vImages.reset();
        Global::vLogInfo = false;
        Global::vLogTrace.clear();
        match::CharsInfo::vMakeCard = nullptr;
    }
    std::string trail() const {
        std::string t;
        for (const auto& l : rig->traces) t += l + "\n";
        return t.size() > 5000 ? t.substr(t.size() - 5000) : t;
    }
    void shoot(const std::string& name) {
        EXPECT_TRUE(testsupport::writeStageScreenshot(*stage, "matchscreens", name));
    }
};

TEST_F(MatchScreensTest, AFirstRunWelcomesThePlayerAndStoresTheStep) {
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_NE(tuto, nullptr);
    ASSERT_TRUE(until([&] { return find("btWelcome") != nullptr; }));
    EXPECT_EQ(tuto->vStep, 0);
    EXPECT_EQ(store::value("tuto_step").toNumber(), -1);
    EXPECT_EQ(analytics->count("view Tutorial 0"), 1);
    EXPECT_EQ(analytics->countStarting("event Funnel|Tuto Step 0|Timer|"), 1);
}

TEST_F(MatchScreensTest, TheStoredStepIsResumedWithoutASecondFunnelEvent) {
    // Left during step 3: the box of step 3 comes back; the step is not new.
    store::write("tuto_step", 2);
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return tuto->vStep == 3; }));
    EXPECT_EQ(analytics->countStarting("event Funnel|"), 0);
    EXPECT_EQ(analytics->count("event Tuto|Step_3|Start|0"), 1);
    EXPECT_NE(popup<MsgBox>(), nullptr);
    EXPECT_TRUE(tuto->vGame->isChallenge());
    EXPECT_EQ(tuto->vGame->vChallenge->vArrowHelp.size(), 2u);

    // Left during the match (step 5 is stored as 4): back at step 4's invite.
    for (auto [stored, expected] : {std::pair{3, 4}, std::pair{-1, 0}}) {
        store::write("tuto_step", stored);
        EXPECT_EQ(Tutorial::loadStep() + 1, expected);
    }
}

TEST_F(MatchScreensTest, TheWelcomeLeadsToTheFirstChallenge) {
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return find("btWelcome") != nullptr; }));
    advance(300);
    ASSERT_TRUE(press("btWelcome"));
    ASSERT_TRUE(until([&] { return tuto->vStep == 1; }));
    EXPECT_EQ(find("btWelcome"), nullptr);
    EXPECT_TRUE(tuto->vGame->isChallenge());
    EXPECT_EQ(analytics->count("event Tuto|Step_1|Start|0"), 1);
    EXPECT_EQ(analytics->count("view Tutorial 1"), 1);
    EXPECT_NE(popup<MsgBox>(), nullptr) << "the invite of step 1";
}

TEST_F(MatchScreensTest, TwoQuickTapsOnTheHiddenCornerEndTheTutorial) {
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return find("btWelcome") != nullptr; }));
    advance(500);
    // One tap, or two taps far apart, do nothing; two within 200 ms end the tutorial.
    ASSERT_TRUE(press("btSkip"));
    advance(400);
    ASSERT_TRUE(press("btSkip"));
    EXPECT_FALSE(tuto->vEnded);
    ASSERT_TRUE(press("btSkip"));
    EXPECT_TRUE(tuto->vEnded);
    EXPECT_TRUE(::Login::isTutorialDone());
    EXPECT_EQ(store::value("tuto_step").toNumber(), -1);
}

TEST_F(MatchScreensTest, TheTutorialBotWeakensAtEachAttempt) {
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return tuto->vStep == 0; }));
    std::vector<double> coefs;
    for (int i = 0; i < 6; ++i) {
        tuto->prepareBot(1);
        coefs.push_back(tuto->vBot->vFirstShootCoef);
    }
    std::vector<double> want = {0.7, 0.6, 0.5, 0.4, 0.3, 0.3};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(coefs[i], want[i], 1e-9) << i;
}

TEST_F(MatchScreensTest, AChallengeLostIsSetUpAgainAndAChallengeWonSkipsStepTwo) {
    store::write("tuto_step", 0);
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return tuto->vStep == 1 && popup<MsgBox>(); }));
    ASSERT_TRUE(answerBox());
    // Lost: the failure event, then the same step and its box again 2.5 s later.
    tuto->onChallengeResult(0);
    EXPECT_EQ(analytics->count("event Tuto|Step_1|Fail|0"), 1);
    advance(2600);
    EXPECT_EQ(tuto->vStep, 1);
    EXPECT_EQ(analytics->count("event Tuto|Step_1|Start|0"), 2);
    EXPECT_FALSE(tuto->vButtonLaunchDone);
    ASSERT_TRUE(answerBox());
    // Won: step 2 is passed over (its page view only), step 3 follows.
    tuto->onChallengeResult(1);
    EXPECT_EQ(analytics->count("event Tuto|Step_1|Success|0"), 1);
    ASSERT_TRUE(until([&] { return tuto->vStep == 3; }));
    EXPECT_EQ(analytics->count("view Tutorial 2"), 1);
    EXPECT_EQ(analytics->countStarting("event Funnel|Tuto Step 2|"), 1);
    EXPECT_EQ(store::value("tuto_step").toNumber(), 2);
}

TEST_F(MatchScreensTest, TheTutorialMatchIsWonLostOrGivenUp) {
    // Resumed during the match: step 4's invite, then the match against a first bot.
    store::write("tuto_step", 3);
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return tuto->vStep == 4 && popup<MsgBox>(); }));
    EXPECT_FALSE(Global::vHitPoints);
    EXPECT_FALSE(tuto->vGame->hitPoints()) << "the screen turns its own match's hit points off";
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(until([&] { return tuto->vStep == 5 && popup<MsgBox>(); }));
    EXPECT_EQ(store::value("tuto_step").toNumber(), 3) << "the match is stored as step 4";
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(until([&] { return tuto->vGame->hasTouchControls(); }));
    EXPECT_NEAR(tuto->vBot->vFirstShootCoef, 0.7, 1e-9);

    // The bot scores first: back to step 4 with the failure event, then a weaker bot.
    tuto->vGame->vInterface->vScore2 = 1;
    tuto->afterGoal();
    EXPECT_EQ(analytics->count("event Tuto|Step_4|Fail|0"), 1);
    ASSERT_TRUE(until([&] { return tuto->vStep == 4 && popup<MsgBox>(); }));
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(until([&] { return tuto->vStep == 5 && popup<MsgBox>(); }));
    EXPECT_NEAR(tuto->vBot->vFirstShootCoef, 0.6, 1e-9);
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(until([&] { return tuto->vGame->hasTouchControls(); }));

    // Ten turns without a decision give the match up.
    tuto->vGame->vNbRound = 10;
    tuto->nextRound();
    EXPECT_EQ(tuto->vStep, 6);
    EXPECT_EQ(analytics->count("event Funnel|Tuto Bot Aborted|null|0"), 1);
    EXPECT_EQ(analytics->count("event Tuto|Step_End|Start|0"), 1);
    // The closing box ends the tutorial and starts the connection.
    ASSERT_TRUE(answerBox());
    EXPECT_TRUE(tuto->vEnded);
    EXPECT_TRUE(::Login::isTutorialDone());
}

// The online match screen against a session whose backend the test plays.
struct PlayOnlineTest : MatchScreensTest {
    std::shared_ptr<PlayOnline> game;

    void start(int seat) {
        connect();
        signIn(onlinetest::accountDetails("U1"));
        online().vMatchId = "M1";
        online().vSeat = seat;
        PlayOnline::vSeat = seat;
        open("PlayOnline");
        game = screen<PlayOnline>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(until([&] { return game->vSendReadyDone; }));
        EXPECT_EQ(rig->countEvents("Game_PlayerReady"), 1);
    }
    void push(const std::string& info, const Json& args = Json::object()) {
        game->onServerInfo(onlinetest::matchMessage(info, &args));
    }
    static Json team(const std::string& shirt) {
        Json t = {{"shirt", shirt}};
        for (int i = 1; i <= 3; ++i)
            t["player" + std::to_string(i)] = {{"code", "PA_00" + std::to_string(i)},
                                               {"name", "P" + std::to_string(i)},
                                               {"force", 1},
                                               {"speed", 1},
                                               {"vitality", 1},
                                               {"category", "A"}};
        return t;
    }
    void startMatch() {
        push("onGameStart", {{"gameId", "G1"},
                             {"team1", team("SA_001")},
                             {"team2", team("SA_004")},
                             {"name1", "Ann"},
                             {"name2", "Bob"},
                             {"hitpoints", {{"HP_Start", 3}, {"HP_Regen", 1}}}});
        EXPECT_EQ(game->vStatus, "Running");
        ASSERT_TRUE(until([&] { return game->vGame->hasTouchControls(); })) << "no order phase";
    }
    // The launch: the side's orders go out; returns the exchange number sent.
    int launch() {
        game->vGame->sendOrders();
        step(1);
        Json sent = rig->lastEvent("Game_Orders");
        return sent.value("Round", -1);
    }
    // Both sides' orders of a quiet turn (nobody moves).
    std::string quietTurn() {
        std::string mine = rig->lastEvent("Game_Orders").value("Orders", "");
        std::vector<std::string> items;
        for (const auto& b : game->vGame->brobs())
            if (b->vTeam == 3 - game->vGame->vCurTeam) items.push_back(std::to_string(b->vId) + ",0,0");
        return mine + "_" + match::OrderString::buildSide(items, 3 - game->vGame->vCurTeam, 30, "");
    }
    void playQuietTurn() {
        int round = game->vGame->vNbRound;
        push("onOrders", {{"orders", quietTurn()}});
        ASSERT_TRUE(until([&] { return game->vGame->vNbRound == round + 1 && game->vGame->hasTouchControls(); }));
    }
    // A new online match screen on the same session and seat.
    void reopen() {
        open("PlayOnline");
        game = screen<PlayOnline>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(until([&] { return game->vSendReadyDone; }));
    }
    // A match (seat 1) that the opponent leaves; the player closes the box that says so, and
    // the rewards are asked: `ask` is that request.
    void rewardsAskedOnceTheOpponentLeft(Json& ask) {
        start(1);
        startMatch();
        push("onOpponentLeft");
        ASSERT_TRUE(until([&] { return popup<MsgBox>() != nullptr; }));
        ASSERT_TRUE(answerBox());
        step(2);
        ask = rig->lastEvent("Game_GetRewards");
        ASSERT_FALSE(ask.is_null());
    }
    int goalExchanges() {
        int n = 0;
        for (const auto& f : rig->requests())
            n += f.value("eventKey", "") == "Game_Orders" && f.value("Orders", "").rfind("goal", 0) == 0;
        return n;
    }
};

TEST_F(PlayOnlineTest, ExchangesAreNumberedWithoutGapsThroughTurnsAndGoals) {
    start(1);
    startMatch();
    EXPECT_EQ(launch(), 1);
    // The log has the launch with its orders, then the exchange's counters.
    std::string orders = rig->lastEvent("Game_Orders").value("Orders", "");
    EXPECT_EQ(traced("[Game] onOrdersPlayed pOrders=" + orders), 1);
    EXPECT_EQ(traced("[Game] Round=1 Goals=0"), 1);
    playQuietTurn();
    EXPECT_EQ(launch(), 2);
    // A goal by the player in that turn: the goal exchange 4 s later, numbered 3.
    game->vGame->stopRunning();
    game->vGame->vRunning = true;
    game->afterResolution(1);
    advance(3900);
    EXPECT_EQ(rig->countEvents("Game_Orders"), 2);
    advance(200);
    Json goal = rig->lastEvent("Game_Orders");
    EXPECT_EQ(goal.value("Orders", ""), "goal:1");
    EXPECT_EQ(goal.value("Round", -1), 3);
    // The backend's answer: kick-off and the next turn, numbered 4.
    push("onOrders", {{"orders", "goal:1"}});
    ASSERT_TRUE(until([&] { return game->vGame->hasTouchControls() && game->vGame->vNbRound == 3; }));
    EXPECT_EQ(launch(), 4);
}

TEST_F(PlayOnlineTest, TheDecidingGoalLeadsToGameOverAndTheRewards) {
    start(2);
    EXPECT_EQ(game->vGame->vCurTeam, 2);
    startMatch();
    EXPECT_EQ(launch(), 1);
    game->vGame->vInterface->vScore2 = 2;
    game->afterResolution(2);
    EXPECT_EQ(game->vWinner, 2);
    advance(4100);
    EXPECT_EQ(rig->lastEvent("Game_Orders").value("Orders", ""), "goal:2");
    push("onOrders", {{"orders", "goal:2"}});
    Json over = rig->lastEvent("Game_Orders");
    EXPECT_EQ(over.value("Orders", ""), "gameover");
    EXPECT_EQ(over.value("Round", -1), 3);
    // A winner is known: the quit button does nothing.
    game->onButtonQuitGame();
    EXPECT_EQ(popup<MsgBox>(), nullptr);
    push("onOrders", {{"orders", "gameover"}});
    step(1);
    Json ask = rig->lastEvent("Game_GetRewards");
    ASSERT_FALSE(ask.is_null());
    rig->answerData(ask, {{"winner", 2}, {"trophies", {{"add", 20}}}});
    ASSERT_TRUE(until([&] { return find("mcRewardPopup") != nullptr; }));
}

// The match ends a second after the deciding goal (the opponent left and the backend sent the
// game over at once): the goal's second burst still plays 2 s after the goal, and the reward
// popup opens over the pitch only once both bursts have played.
TEST_F(PlayOnlineTest, TheDecidingGoalsBurstsPlayBeforeTheRewardPopupCoversThem) {
    start(1);
    startMatch();
    launch();
    game->vGame->vInterface->vScore1 = 2;
    game->vGame->stopRunning();
    game->vGame->vRunning = true;
    game->afterResolution(1);
    EXPECT_EQ(game->vWinner, 1);
    advance(1000);
    push("onOrders", {{"orders", "gameover"}});
    step(1);
    Json ask = rig->lastEvent("Game_GetRewards");
    ASSERT_FALSE(ask.is_null());
    rig->answerData(ask, {{"winner", 1}, {"trophies", {{"add", 20}}}});
    step(2);
    EXPECT_TRUE(game->goalBurstsPlaying());
    EXPECT_EQ(find("mcRewardPopup"), nullptr) << "the popup waits for the goal's bursts";
    auto secondBurst = [&] {
        for (const auto& child : root->layerPopup->children())
            if (auto burst = std::dynamic_pointer_cast<torvik::particles>(child); burst && burst->vActive) return true;
        return false;
    };
    EXPECT_FALSE(secondBurst());
    advance(1100);
    EXPECT_TRUE(secondBurst()) << "2 s after the goal, though the match has ended";
    EXPECT_EQ(find("mcRewardPopup"), nullptr);
    ASSERT_TRUE(until([&] { return find("mcRewardPopup") != nullptr; }));
    EXPECT_FALSE(game->goalBurstsPlaying());
    EXPECT_FALSE(secondBurst());
}

TEST_F(PlayOnlineTest, WithoutRewardsTheQuitButtonLeadsHomeOnceTheMatchIsOver) {
    Json ask;
    ASSERT_NO_FATAL_FAILURE(rewardsAskedOnceTheOpponentLeft(ask));
    rig->answerData(ask, {{"warning", "already counted"}});
    step(2);
    EXPECT_EQ(find("mcRewardPopup"), nullptr);
    ASSERT_TRUE(press("mcQuitButton"));
    ASSERT_TRUE(until([&] { return screen<Home>() != nullptr; }));
}

// The backend refuses the rewards (its budget spent): the player is told, and the quit button
// leads home.
TEST_F(PlayOnlineTest, RefusedRewardsAreSaidAndTheQuitButtonLeadsHome) {
    Json ask;
    ASSERT_NO_FATAL_FAILURE(rewardsAskedOnceTheOpponentLeft(ask));
    rig->answerError(ask, {{"request", "TOO_FAST"}});
    step(2);
    EXPECT_EQ(find("mcRewardPopup"), nullptr);
    EXPECT_EQ(boxText(), Global::getText("txtErrorOccured"));
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(press("mcQuitButton"));
    ASSERT_TRUE(until([&] { return screen<Home>() != nullptr; }));
}

TEST_F(PlayOnlineTest, SuddenDeathWithUnequalScoresEndsTheMatchInsteadOfAskingOrders) {
    start(1);
    startMatch();
    EXPECT_EQ(launch(), 1);
    playQuietTurn();
    auto& g = *game->vGame;
    g.vSuddenDeath = g.vSuddenDeathEffective = g.vSuddenDeathBothTeam = true;
    // Level scores: the turn is played, the count still rises.
    int sent = rig->countEvents("Game_Orders");
    game->askOrders(0);
    EXPECT_EQ(game->vNbRoundInSuddenDeath, 1);
    EXPECT_EQ(rig->countEvents("Game_Orders"), sent);
    // 1 to 0: "gameover" with the turn's own number, no orders asked.
    g.vInterface->vScore1 = 1;
    game->askOrders(1);
    Json over = rig->lastEvent("Game_Orders");
    EXPECT_EQ(over.value("Orders", ""), "gameover");
    EXPECT_EQ(over.value("Round", -1), g.vNbRound + g.vNbGoal);
    // The match's log tells each order phase and the turn that ended the match.
    EXPECT_EQ(traced("[Game] askOrders pWinner=1"), 1);
    EXPECT_EQ(traced("[Game] vNbRoundInSuddenDeath=2"), 1);
}

TEST_F(PlayOnlineTest, MatchMessagesOfEveryKind) {
    start(1);
    // A second seat message: the seat as text, and no second readiness (an analytics error).
    online().vOpponentId = "U2";
    push("onSeatChange", {{"seat", "2"}});
    EXPECT_EQ(game->vGame->vCurTeam, 2);
    EXPECT_EQ(rig->countEvents("Game_PlayerReady"), 1);
    EXPECT_EQ(analytics->countStarting("error vSendReadyDone=true vStatus:"), 1);
    EXPECT_EQ(analytics->countStarting("error"), 1);
    for (const auto& line : analytics->lines) {
        // Neither the player's nor the match's nor the opponent's id goes to analytics.
        for (const char* id : {"U1", "M1", "U2"}) EXPECT_EQ(line.find(id), std::string::npos) << line;
    }
    push("Success");
    EXPECT_GE(traced("onServerInfo unknown info : Success"), 1);
    push("MatchFound");
    EXPECT_EQ(game->vStatus, "MatchFound");
    push("Trace", {{"trace", "hello"}});
    EXPECT_GE(traced("[Server] hello"), 1);
    // Messages without their arguments are taken as empty, never a crash.
    game->onServerInfo(onlinetest::matchMessage("onOrders"));
    game->onServerInfo(onlinetest::matchMessage("ChatMsg"));
    // The backend's fatal error is shown as written, markup characters included.
    const std::string fatal = "<b>Server</b> stopped & <i>sorry</i>";
    push("onFatalError", {{"message", fatal}});
    ASSERT_NE(popup<MsgBox>(), nullptr);
    rt::TextField shown;  // the box's text field gets the box's text as HTML
    shown.setHtmlText("<B>" + boxText() + "</B>");
    EXPECT_EQ(shown.text(), fatal);
}

TEST_F(PlayOnlineTest, TheLeaverClockAsksTheBackendEveryTenSecondsWhileAnAnswerIsOverdue) {
    start(1);
    startMatch();
    launch();
    advance(9900);
    EXPECT_EQ(rig->countEvents("Game_CheckLeaver"), 0);
    advance(300);
    EXPECT_EQ(rig->countEvents("Game_CheckLeaver"), 1);
    advance(10000);
    EXPECT_EQ(rig->countEvents("Game_CheckLeaver"), 2);
    // The answer stops the clock.
    push("onOrders", {{"orders", quietTurn()}});
    advance(15000);
    EXPECT_EQ(rig->countEvents("Game_CheckLeaver"), 2);
}

TEST_F(PlayOnlineTest, TheForfeitAsksFirstAndGoesOutOnce) {
    start(1);
    startMatch();
    game->onButtonQuitGame();
    ASSERT_TRUE(until([&] { return popup<MsgBox>() != nullptr; }));
    ASSERT_TRUE(answerBox(false));
    EXPECT_EQ(rig->countEvents("Game_Forfeit"), 0);
    EXPECT_EQ(game->vWinner, 0);
    ASSERT_TRUE(press("mcQuitButton"));
    ASSERT_TRUE(until([&] { return popup<MsgBox>() != nullptr; }));
    ASSERT_TRUE(answerBox(true));
    EXPECT_EQ(rig->countEvents("Game_Forfeit"), 1);
    EXPECT_EQ(game->vWinner, 2);
    game->onForfeitConfirm(true);
    EXPECT_EQ(rig->countEvents("Game_Forfeit"), 1);
}

TEST_F(PlayOnlineTest, TheOpponentLeavingBeforeTheStartKeepsWaitingAndAfterItWins) {
    start(1);
    push("onOpponentLeft");
    EXPECT_EQ(rig->countEvents("Game_PlayerReady"), 1);
    startMatch();
    push("onOpponentLeft");
    EXPECT_EQ(game->vWinner, 1);
    ASSERT_TRUE(until([&] { return popup<MsgBox>() != nullptr; }));
    ASSERT_TRUE(answerBox());
    step(2);
    EXPECT_EQ(rig->countEvents("Game_GetRewards"), 1);
}

TEST_F(PlayOnlineTest, NoGoalExchangeGoesOutForAMatchThatHasEnded) {
    struct Row {
        const char* ending;
        int result;  // the goal (1, the player's) or both sides out (3)
    };
    const Row rows[] = {{"forfeit", 1}, {"opponent left", 1}, {"fatal error", 1}, {"game over", 1}, {"fatal error", 3}};
    bool first = true;
    for (const Row& r : rows) {
        if (first) start(1);
        else reopen();
        first = false;
        startMatch();
        launch();
        int before = goalExchanges();
        game->vGame->stopRunning();
        game->vGame->vRunning = true;
        game->afterResolution(r.result);
        advance(1000);  // the goal's steps wait (2 s and 4 s, or the tie box's 3 s)
        std::string ending = r.ending;
        if (ending == "forfeit") game->onForfeitConfirm(true);
        if (ending == "opponent left") push("onOpponentLeft");
        if (ending == "fatal error") push("onFatalError", {{"message", "The match broke."}});
        if (ending == "game over") push("onOrders", {{"orders", "gameover"}});
        EXPECT_TRUE(game->vMatchOver) << ending;
        advance(5000);
        EXPECT_EQ(goalExchanges(), before) << ending << " after result " << r.result;
        // Nor does a late answer start another turn.
        int round = game->vGame->vNbRound;
        push("onOrders", {{"orders", "goal:1"}});
        advance(500);
        EXPECT_EQ(game->vGame->vNbRound, round) << ending;
    }
}

TEST_F(PlayOnlineTest, TheCharacterLabelsArePieceFormsOfEachPiecesOwnValues) {
    struct Piece {
        const char* code;
        const char* name;
        int force, speed, vitality;
        const char* category;
    };
    // Each row has what a look-alike card got wrong: attributes other than 0 (the bars), the
    // categories B and C (the background) and heads other than one default.
    const Piece pieces[6] = {{"PA_007", "Zed", 0, 0, 0, "A"},    {"PB_002", "Lou", 7, 1, 3, "B"},
                             {"PC_011", "Max", 10, 10, 10, "C"}, {"PC_001", "Ida", 2, 9, 4, "C"},
                             {"PA_015", "Ugo", 5, 0, 8, "A"},    {"PB_009", "Kim", 1, 6, 0, "B"}};
    auto teamOf = [&](const std::string& shirt, int first) {
        Json t = {{"shirt", shirt}};
        for (int i = 0; i < 3; ++i) {
            const Piece& p = pieces[first + i];
            t["player" + std::to_string(i + 1)] = {{"code", p.code},         {"name", p.name},
                                                   {"force", p.force},       {"speed", p.speed},
                                                   {"vitality", p.vitality}, {"category", p.category}};
        }
        return t;
    };
    start(1);
    push("onGameStart", {{"gameId", "G1"},
                         {"team1", teamOf("SA_001", 0)},
                         {"team2", teamOf("SA_004", 3)},
                         {"name1", "Ann"},
                         {"name2", "Bob"}});
    ASSERT_TRUE(until([&] { return game->vGame->hasTouchControls(); }));
    game->showInfo();
    auto labels = game->vGame->vInterface->vCharsInfos;
    ASSERT_NE(labels, nullptr);
    int cards = 0;
    for (const auto& e : labels->vTab) {
        if (e.fixed) continue;
        ++cards;
        const Piece* p = nullptr;
        for (const Piece& q : pieces)
            if (e.brob->vName == q.name) p = &q;
        ASSERT_NE(p, nullptr) << e.brob->vName;
        auto form = std::dynamic_pointer_cast<PersoForm>(e.graf);
        ASSERT_NE(form, nullptr) << p->name << ": the card is a piece form";
        int side = e.brob->vTeam;
        EXPECT_EQ(form->vTeam, side);
        EXPECT_EQ(form->vForm->currentFrame(), 1) << p->name << ": the attributes, not a job";
        const int values[3] = {p->force, p->speed, p->vitality};
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i + 1);
            auto bar = form->vForm->getChild<rt::MovieClip>("mc" + n);
            auto add = form->vForm->getChild<rt::TextField>("txtAdd" + n);
            ASSERT_TRUE(bar && add);
            EXPECT_EQ(bar->currentFrame(), values[i] + 1) << p->name << " bar " << n;
            EXPECT_EQ(add->text(), "+" + std::to_string(values[i])) << p->name;
        }
        auto bg = form->vForm->getChild<rt::MovieClip>("mcBG");
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->currentLabel(), p->category) << p->name << ": the category's background";
        auto colour = bg->getChild<rt::MovieClip>("mcTeam");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->currentFrame(), side + 1) << p->name << ": the side's colour";
        auto figure = std::dynamic_pointer_cast<match::PersoGrafMain>(form->vForm->getChildByName("mcFigure"));
        ASSERT_NE(figure, nullptr) << p->name;
        std::string type = std::string(p->code).substr(1, 1);
        EXPECT_EQ(figure->vPersoType, type) << p->name;
        auto head = figure->part("mcHead");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->currentLabel(), type) << p->name << ": its head's type";
        auto face = head->getChild<rt::MovieClip>("mcFace");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->currentFrame(), match::PersoGrafMain::getHeadFrame(p->code)) << p->name << ": its own face";
        auto more = form->vForm->getChildByName("mcMore");
        EXPECT_FALSE(more && more->visible()) << p->name << ": nothing to train on the pitch";
    }
    EXPECT_EQ(cards, 6);
    advance(300);
    shoot("match_character_labels");
}

TEST_F(PlayOnlineTest, InDevelopmentModeTheTraceViewShowsTheLog) {
    // Not in a player's build: no control for it.
    start(1);
    EXPECT_EQ(find("mcTraceButton"), nullptr);
    Global::vDev = true;
    Global::vLogInfo = true;
    reopen();
    startMatch();
    ASSERT_NE(find("mcTraceButton"), nullptr);
    advance(300);
    shoot("online_match_dev");
    ASSERT_TRUE(press("mcTraceButton"));
    ASSERT_NE(game->vClientTrace, nullptr);
    EXPECT_TRUE(game->vClientTrace->visible());
    EXPECT_EQ(game->vClientTrace->parent(), root->layerLogTrace.get());
    auto text = game->vClientTrace->getChild<rt::TextField>("txtTrace");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text().find("[Game] onTeamsReady"), std::string::npos) << "the screen's own steps are in it";
    advance(300);
    shoot("online_match_trace");
    // A tap on the panel hides it again.
    ASSERT_TRUE(tap("mcClientTrace"));
    EXPECT_FALSE(game->vClientTrace->visible());
    EXPECT_EQ(text->text(), "");
    game->showTrace();
    EXPECT_TRUE(game->vClientTrace->visible());
    // It leaves with the screen.
    open("Home");
    EXPECT_EQ(root->layerLogTrace->numChildren(), 0);
}

// The matchmaking screen: the search, the invitation to the training match, the quit.
struct MatchmakingTest : MatchScreensTest {
    std::shared_ptr<Matchmaking> mm;
    void start() {
        connect();
        signIn(onlinetest::accountDetails("U1"));
        search();
    }
    // The screen opened again on the signed-in session; the seat of an earlier match is gone.
    void search() {
        PlayOnline::vSeat = 2;
        open("Matchmaking");
        mm = screen<Matchmaking>();
        ASSERT_NE(mm, nullptr);
        ASSERT_TRUE(until([&] { return mm->vStatus == "Matchmake"; }));
        EXPECT_EQ(PlayOnline::vSeat, 0) << "each match starts without a seat";
        // The backend takes the search (it answers a match later, by a pushed message).
        Json ask = lastOf(".MatchmakingRequest");
        ASSERT_FALSE(ask.is_null());
        rig->answer(ask, {{"@class", ".MatchmakingResponse"}});
        step(1);
    }
};

TEST_F(MatchmakingTest, AFoundMatchThatIsNeverCreatedLeadsBackToTheHubWithTheErrorText) {
    struct Row {
        const char* what;
        double wait;  // seconds after "MatchFound" before the failure shows
    };
    const Row rows[] = {{"creation failed", 1}, {"no seat in time", Matchmaking::MATCH_FOUND_TIMEOUT}};
    bool first = true;
    for (const Row& r : rows) {
        if (first) start();
        else search();
        first = false;
        mm->onServerInfo(onlinetest::matchMessage("MatchFound"));
        EXPECT_EQ(mm->vStatus, "MatchFound");
        advance(r.wait * 1000 - 500);
        ASSERT_EQ(screen<Matchmaking>(), mm) << r.what;
        if (std::string(r.what) == "creation failed")
            mm->onServerInfo(onlinetest::matchMessage("onError:Match creation failed"));
        ASSERT_TRUE(until([&] { return screen<Home>() != nullptr && popup<MsgBox>() != nullptr; })) << r.what;
        EXPECT_EQ(boxText(), "Something went wrong. Please try again.") << r.what;
        ASSERT_NE(Global::vTopBar, nullptr);
        EXPECT_TRUE(Global::vTopBar->visible()) << r.what;
        ASSERT_TRUE(answerBox());
        EXPECT_NE(find("btPlay"), nullptr) << "the hub is usable";
    }
    // A seat within the time: the online match opens and stays.
    search();
    mm->onServerInfo(onlinetest::matchMessage("MatchFound"));
    Json seat = {{"seat", 1}};
    mm->onServerInfo(onlinetest::matchMessage("onSeatChange", &seat));
    ASSERT_TRUE(until([&] { return screen<PlayOnline>() != nullptr; }));
    advance(Matchmaking::MATCH_FOUND_TIMEOUT * 1000 + 1000);
    EXPECT_NE(screen<PlayOnline>(), nullptr);
}

TEST_F(MatchmakingTest, InDevelopmentModeTheTraceViewShowsTheSearch) {
    Global::vDev = true;
    Global::vLogInfo = true;
    start();
    advance(300);
    shoot("matchmaking_dev");
    ASSERT_TRUE(press("mcTraceButton"));
    ASSERT_NE(mm->vClientTrace, nullptr);
    auto text = mm->vClientTrace->getChild<rt::TextField>("txtTrace");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text().find("[Matchmake] createMatchmakingRequest"), std::string::npos);
    ASSERT_TRUE(press("mcQuitButton"));
    ASSERT_TRUE(until([&] { return screen<Home>() != nullptr; }));
    EXPECT_EQ(root->layerLogTrace->numChildren(), 0) << "the panel left with its screen";
}

TEST_F(MatchmakingTest, AFoundMatchOpensTheOnlineMatchWithItsSeat) {
    start();
    EXPECT_EQ(analytics->count("event Matchmaking|Start|Timer|0"), 1);
    Json args = {{"seat", 2}};
    mm->onServerInfo(onlinetest::matchMessage("MatchFound"));
    mm->onServerInfo(onlinetest::matchMessage("onSeatChange", &args));
    EXPECT_EQ(PlayOnline::vSeat, 2);
    EXPECT_FALSE(PlayOnline::showMessageTrainingDone);
    ASSERT_TRUE(until([&] { return screen<PlayOnline>() != nullptr; }));
}

TEST_F(MatchmakingTest, AfterTenSecondsTheTrainingMatchStartsAndStopsWhenAMatchIsFound) {
    start();
    advance(9000);
    EXPECT_EQ(popup<MsgBox>(), nullptr);
    advance(1500);
    ASSERT_NE(popup<MsgBox>(), nullptr) << trail();
    advance(3000 + 1500);
    ASSERT_TRUE(until([&] { return mm->vBotStarted && mm->vGame->hasTouchControls(); }));
    EXPECT_FALSE(Global::vHitPoints);
    EXPECT_FALSE(mm->vGame->hitPoints()) << "the screen turns its own match's hit points off";
    mm->onServerInfo(onlinetest::matchMessage("MatchFound"));
    EXPECT_FALSE(mm->canContinue());
    Json args = {{"seat", "1"}};
    mm->onServerInfo(onlinetest::matchMessage("onSeatChange", &args));
    EXPECT_TRUE(PlayOnline::showMessageTrainingDone);
    EXPECT_EQ(PlayOnline::vSeat, 1);
}

// Each match screen makes its match with its own hit-point rule, whatever the screen before it
// left in the game's switch.
struct HitPointRuleTest : MatchmakingTest {
    template <class T>
    bool ruleOf(const std::string& name) {
        auto s = screen<T>();
        EXPECT_TRUE(until([&] { return (s = screen<T>()) && s->vGame; })) << name << " made no match";
        if (!s || !s->vGame) return false;
        EXPECT_EQ(Global::vHitPoints, s->vGame->hitPoints()) << name << ": the switch is the rule of the match";
        return s->vGame->hitPoints();
    }
    template <class T>
    bool ruleAfterAMatchWithout(const std::string& name) {
        Global::vHitPoints = false;
        open(name);
        return ruleOf<T>(name);
    }
};

TEST_F(HitPointRuleTest, AMatchOpenedAfterTheTrainingMatchPlaysByItsOwnRule) {
    start();
    advance(10500 + 4500);
    ASSERT_TRUE(until([&] { return mm->vBotStarted && mm->vGame->hasTouchControls(); }));
    EXPECT_FALSE(ruleOf<Matchmaking>("Matchmaking")) << "the training match plays without hit points";
    // The solo demo opened from the hub afterwards plays with them.
    open("Home");
    ASSERT_NE(screen<Home>(), nullptr);
    screen<Home>()->goDemoSolo();
    EXPECT_TRUE(ruleOf<DemoSolo>("DemoSolo"));
    // So does every other local match, the tutorial's until its fourth step.
    EXPECT_TRUE(ruleAfterAMatchWithout<DemoOffline>("DemoOffline"));
    EXPECT_TRUE(ruleAfterAMatchWithout<InstantReplay>("InstantReplay"));
    EXPECT_TRUE(ruleAfterAMatchWithout<Tutorial>("Tutorial"));
}

TEST_F(MatchmakingTest, QuittingCancelsTheSearchOnce) {
    start();
    advance(2000);
    ASSERT_TRUE(press("mcQuitButton"));
    EXPECT_EQ(mm->vStatus, "Quit");
    EXPECT_EQ(analytics->count("event Matchmaking|Cancel|Timer|2"), 1);
    mm->onButtonQuitGame();
    EXPECT_EQ(analytics->countStarting("event Matchmaking|Cancel"), 1);
    ASSERT_TRUE(until([&] { return screen<Home>() != nullptr; }));
}

// The player chose in the settings to move to another account that their social account
// belongs to, closed them and began a search before the backend answered the move. The
// answer takes the player to the other account's hub: the search ends first, so that the
// backend does not seat a player who has left the matchmaking screen.
TEST_F(MatchmakingTest, AnAccountMoveAnsweredDuringTheSearchEndsItBeforeTheHub) {
    connect();
    signIn(onlinetest::accountDetails("U1"));
    ::Login::saveSOGuest("UI_GUEST0000001", "IOS");
    open("Home");
    Global::vMyFacebook = std::make_shared<MyFacebook>(std::make_unique<FakeSignIn>(true, "TOKEN9"));
    openPopup("Settings");
    ASSERT_TRUE(press("btConnectFacebook"));
    Json other = {{"@class", ".AuthenticationResponse"},
                  {"scriptData", onlinetest::serverConfig()},
                  {"userId", "U2"},
                  {"displayName", "Other"},
                  {"newPlayer", false}};
    rig->answer(lastOf(".FacebookConnectRequest"), other);
    advance(300);
    ASSERT_TRUE(press("btChooseFacebook"));
    Json move = lastOf(".FacebookConnectRequest");
    root->quitPopup();
    advance(600);
    search();
    ASSERT_EQ(mm->vStatus, "Matchmake");

    // The move's answer, then the other account's details.
    auto cancels = [&] {
        int n = 0;
        for (const auto& r : rig->requests())
            n += r.value("@class", "") == ".MatchmakingRequest" && r.value("action", "") == "cancel";
        return n;
    };
    rig->answer(move, other);
    rig->answer(lastOf(".AccountDetailsRequest"), onlinetest::accountDetails("U2", "Other"));
    ASSERT_TRUE(until([&] { return cancels() > 0 || screen<Matchmaking>() != mm; }));
    EXPECT_EQ(cancels(), 1) << "the search ends as the move is answered";
    EXPECT_EQ(mm->vStatus, "Quit");
    ASSERT_TRUE(until([&] { return screen<Home>() != nullptr; }));
    EXPECT_EQ(online().vUser->vUserId, "U2");
    EXPECT_EQ(cancels(), 1);
}

TEST_F(MatchmakingTest, PicturesOfTheWorldMapAndTheTrainingMatch) {
    start();
    advance(3000);
    EXPECT_GE(mm->vPersoMC.size(), 5u);
    EXPECT_LE(mm->vPersoMC.size(), 11u);
    shoot("matchmaking_map");
    advance(7300);
    shoot("matchmaking_invite");
    advance(3000 + 1500);
    ASSERT_TRUE(until([&] { return mm->vBotStarted && mm->vGame->hasTouchControls(); }));
    advance(600);
    shoot("matchmaking_training");
}

TEST_F(MatchScreensTest, PicturesOfTheTutorialSteps) {
    store::write("tuto_step", 0);
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return tuto->vStep == 1 && popup<MsgBox>(); }));
    advance(600);
    shoot("tutorial_step1_invite");
    ASSERT_TRUE(answerBox());
    advance(900);
    shoot("tutorial_step1_hand");
    store::write("tuto_step", 2);
    open("Tutorial");
    tuto = screen<Tutorial>();
    ASSERT_TRUE(until([&] { return tuto && tuto->vStep == 3 && popup<MsgBox>(); }));
    ASSERT_TRUE(answerBox());
    advance(900);
    shoot("tutorial_step3");
}

// The local matches: both sides ordered by one player, no backend.
struct LocalMatchTest : MatchScreensTest {
    template <class T>
    std::shared_ptr<T> openLocal(const std::string& name) {
        open(name);
        auto s = screen<T>();
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        EXPECT_TRUE(until([&] { return s->vGame && s->vGame->hasTouchControls(); })) << name << " asks no orders";
        return s;
    }
};

TEST_F(LocalMatchTest, TheSoloDemoPlaysOnAfterGoalsAndTiesUntilQuit) {
    connect();
    signIn(onlinetest::accountDetails("U1", "Ann"));
    auto demo = openLocal<DemoSolo>("DemoSolo");
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->vGame->vDemoSolo);
    EXPECT_NE(find("mcQuitButton"), nullptr);
    advance(500);
    shoot("demo_solo");
    // A goal: the kick-off and a new turn 4 s later.
    demo->vGame->stopRunning();
    demo->vGame->vRunning = true;
    int round = demo->vGame->vNbRound;
    demo->afterResolution(1);
    advance(3900);
    EXPECT_EQ(demo->vGame->vNbRound, round);
    ASSERT_TRUE(until([&] { return demo->vGame->vNbRound == round + 1 && demo->vGame->hasTouchControls(); }));
    // Both sides out: the next turn only once the box is closed.
    demo->vGame->stopRunning();
    demo->vGame->vRunning = true;
    demo->afterResolution(3);
    advance(5000);
    EXPECT_EQ(demo->vGame->vNbRound, round + 1);
    ASSERT_TRUE(answerBox());
    ASSERT_TRUE(until([&] { return demo->vGame->vNbRound == round + 2; }));
    ASSERT_TRUE(press("mcQuitButton"));
    ASSERT_TRUE(until([&] { return screen<Home>() != nullptr; }));
}

TEST_F(LocalMatchTest, TheSoloDemoKeepsItsBoostersAndChatOnTheDevice) {
    connect();
    signIn(onlinetest::accountDetails("U1", "Ann"));
    online().vMatchId = "M-OLD";  // the last online match's id, still held by the session
    auto demo = openLocal<DemoSolo>("DemoSolo");
    ASSERT_NE(demo, nullptr);
    size_t sent = rig->requests().size();
    auto hud = demo->vGame->vInterface;
    ASSERT_FALSE(hud->vBoosterButtons.empty());
    ASSERT_TRUE(press(hud->vBoosterButtons[0].clip->name()));
    ASSERT_TRUE(answerBox(true));
    EXPECT_EQ(demo->vGame->vTeams[0]->vBoosters[0].used, 1);
    ASSERT_TRUE(press("mcChatButton"));
    advance(300);
    hud->onChatSelect(5);
    advance(300);
    EXPECT_EQ(hud->vBubbles.size(), 1u);
    advance(1000);
    EXPECT_EQ(rig->countEvents("Game_UseBooster"), 0);
    EXPECT_EQ(rig->countEvents("Game_Chat"), 0);
    EXPECT_EQ(rig->requests().size(), sent) << "nothing at all went to the backend";
}

TEST_F(LocalMatchTest, TheOfflineDemoNeedsNoAccountAndADevBuildSeesSide2) {
    for (bool dev : {false, true}) {
        Global::vDev = dev;
        auto demo = openLocal<DemoOffline>("DemoOffline");
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(demo->vGame->vCurTeam, dev ? 2 : 1);
        EXPECT_NE(find("btQuit"), nullptr);
        EXPECT_NE(find("btInfo"), nullptr);
        if (!dev) {
            advance(500);
            shoot("demo_offline");
        }
    }
    Global::vDev = false;
    ASSERT_TRUE(press("btQuit"));
    step(2);
    EXPECT_EQ(screen<DemoOffline>(), nullptr);
}

TEST_F(LocalMatchTest, TheReplayViewerSetsARecordedTurnUpAgain) {
    // A turn of the offline demo with one piece aimed gives the record.
    auto demo = openLocal<DemoOffline>("DemoOffline");
    ASSERT_NE(demo, nullptr);
    auto& g = *demo->vGame;
    auto piece = g.brobs()[0];
    piece->aimAt(match::DPoint{piece->vPos.x + 40, piece->vPos.y - 90});
    g.sendOrders();
    step(1);
    std::string record = g.getInstantReplayDesc();
    ASSERT_FALSE(record.empty());
    InstantReplay::vReplay = record;
    auto viewer = openLocal<InstantReplay>("InstantReplay");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->vGame->vInstantReplayTab.size(), 5u);
    EXPECT_EQ(viewer->vGame->vNbRound, std::stoi(viewer->vGame->vInstantReplayTab[3])) << trail();
    advance(600);
    EXPECT_NE(find("btQuit"), nullptr);
    shoot("instant_replay");
}

TEST_F(LocalMatchTest, AMalformedReplayRecordIsSaidOnScreenAndTheViewerStaysUsable) {
    // A good record to spoil, from a turn of the offline demo.
    auto demo = openLocal<DemoOffline>("DemoOffline");
    ASSERT_NE(demo, nullptr);
    demo->vGame->sendOrders();
    step(1);
    std::vector<std::string> good = match::InstantReplay::split(demo->vGame->getInstantReplayDesc());
    ASSERT_EQ(good.size(), 5u);
    auto join = [](std::vector<std::string> f) {
        std::string t;
        for (size_t i = 0; i < f.size(); ++i) t += (i ? std::string(match::InstantReplay::SEP) : "") + f[i];
        return t;
    };
    auto with = [&](size_t index, const std::string& value) {
        auto f = good;
        f[index] = value;
        return join(f);
    };
    struct Row {
        std::string record;
        const char* says;  // a piece of what the box says
        bool asRecorded;   // the readable rest is set up as recorded
    };
    const Row rows[] = {
        {"garbage", "replay record has 1 fields", false},
        {join({good[0], good[1], good[2]}), "replay record has 3 fields", false},
        {with(1, "{\"shirt\":"), "side 1", false},
        {with(3, "seven"), "turn number", false},
        {with(4, "0,12x,0,0"), "body state", false},
        {with(4, good[4] + "_40,0,0,0"), "names no body (40)", true},
        {with(0, "0,100,100_99,5,5_timer,1,200_zz"), "no body 99", true},
    };
    for (const Row& r : rows) {
        InstantReplay::vReplay = r.record;
        open("InstantReplay");
        auto viewer = screen<InstantReplay>();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(until([&] { return viewer->vGame->hasTouchControls() && popup<MsgBox>() != nullptr; }))
            << r.says << ": " << trail();
        std::string text = boxText();
        EXPECT_NE(text.find("malformed"), std::string::npos) << text;
        EXPECT_NE(text.find(r.says), std::string::npos) << text;
        EXPECT_NE(text.find(r.asRecorded ? "as recorded" : "kick-off"), std::string::npos) << text;
        if (&r == &rows[5]) {
            advance(600);
            shoot("instant_replay_malformed");
        }
        ASSERT_TRUE(answerBox());
        // Usable: the launch plays the turn and the next one is asked for.
        int round = viewer->vGame->vNbRound;
        viewer->vGame->sendOrders();
        ASSERT_TRUE(until([&] { return viewer->vGame->vNbRound > round && viewer->vGame->hasTouchControls(); }, 4000))
            << r.says;
    }
    ASSERT_TRUE(press("btQuit"));
    step(2);
    EXPECT_EQ(screen<InstantReplay>(), nullptr);
}

}  // namespace
}  // namespace accounttest
