// The turn playback and the controller's turn loop on the headless host: the arrows shown for
// half a second, the movement over two seconds whatever the frame rate, late frames, goals,
// the events' effects, and what a stopped or destroyed match still does (nothing).
#include <cmath>

#include "match/ArrowGraf.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Resolution.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Team.h"
#include "match/perso/PersoGrafMain.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "match/present/MatchFixture.h"
#include "runtime/host/Host.h"

namespace presenttest {
namespace {

// Both sides' first pieces shoot at the ball from the kick-off: contacts, ball sounds.
const std::string KICKS = "0,0,-9000_timer,1,200_3,0,9000_timer,2,200";

struct PlaybackTest : MatchTest {
    // The ball just below the top goal mouth, side 1's first piece behind it, side 2 aside.
    void shotAtTheTopGoal() {
        const auto& list = game->brobs();
        for (int i = 3; i < 6; ++i) list[static_cast<size_t>(i)]->setPos(-150 + 60 * (i - 3), 100);
        list[6]->setPos(0, -330);
        list[0]->setPos(0, -290);
        for (const auto& b : list) b->refresh();
    }
    // The turn the playback will compute, computed beforehand on copies of the same bodies.
    std::unique_ptr<match::VRN_Compute> reference(const std::string& joined) {
        std::vector<match::BrobPtr> copies;
        for (const auto& b : game->brobs()) copies.push_back(b->clone());
        for (auto& c : copies) c->setGame(game.get());
        return std::make_unique<match::VRN_Compute>(game.get(), copies, joined);
    }
    // The sounds the record's events make, in record order.
    std::vector<std::string> soundsOf(const match::VRN_Compute& c) {
        std::vector<std::string> out;
        for (const auto& e : c.vEvents) {
            if (e.type == "soundImpact") out.push_back("onImpact");
            else if (e.type == "soundImpactSoft") out.push_back("onImpactSoft");
            else if (e.type == "soundBall") out.push_back("onHitBall");
            else if (e.type == "soundWall") out.push_back("onImpactWall");
            else if (e.type == "killed") {
                const auto& b = *game->brobs()[static_cast<size_t>(e.number("id"))];
                out.push_back("onPlayerFall");
                if (b.vTeam != 3 && b.vTeam != game->vCurTeam) out.push_back("firework");
                if (b.vTeam == 3) out.pop_back();
            }
        }
        return out;
    }
    std::vector<std::string> playedSounds() {
        std::vector<std::string> out;
        for (const auto& s : sound->played)
            if (s != "onButton") out.push_back(s);
        return out;
    }
};

TEST_F(PlaybackTest, ArrowsForHalfASecondThenStep75AtOneSecondThenTheLastFrame) {
    startMatch();
    auto ref = reference(KICKS);
    sound->played.clear();
    int result = -1;
    game->startResolution(KICKS, [&result](int r) { result = r; });
    auto res = game->vResolution;
    ASSERT_NE(res, nullptr);
    ASSERT_TRUE(game->arrowOf(*game->brobs()[0]).shown());
    ASSERT_TRUE(game->arrowOf(*game->brobs()[3]).shown());
    host->advance(480);
    EXPECT_EQ(res->vTimeStart, 0) << "the movement started before 0.5 s";
    EXPECT_TRUE(game->arrowOf(*game->brobs()[0]).shown());
    host->advance(40);
    ASSERT_NE(res->vTimeStart, 0) << "the movement never started";
    EXPECT_FALSE(game->arrowOf(*game->brobs()[0]).shown());
    EXPECT_FALSE(game->arrowOf(*game->brobs()[3]).shown());

    // One second after the start: half the record, that is step 75, exactly.
    host->skip(res->vTimeStart + 1000 - rt::getTimer());
    res->onFrame();
    const auto& at75 = ref->vMovie[75].pos;
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(game->brobs()[i]->vPos.x, at75[i].x) << i;
        EXPECT_DOUBLE_EQ(game->brobs()[i]->vPos.y, at75[i].y) << i;
    }
    EXPECT_EQ(result, -1);

    // A frame that comes late plays every event left, in record order, and ends on the last
    // frame.
    host->skip(5000);
    res->onFrame();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(playedSounds(), soundsOf(*ref));
    const auto& last = ref->vMovie.back().pos;
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(game->brobs()[i]->vPos.x, last[i].x) << i;
        EXPECT_EQ(game->brobs()[i]->vPos.y, last[i].y) << i;
    }
    EXPECT_EQ(game->vResolution, nullptr);
    host->step(5);
    EXPECT_EQ(result, 0) << "called back once";
}

TEST_F(PlaybackTest, AGoalEndsAtTheWinnerEventWithTheBodiesOnTheRecordsLastFrame) {
    startMatch();
    // The ball just below the top goal mouth, side 1's first piece behind it.
    shotAtTheTopGoal();
    const std::string joined = "0,0,-9000_timer,1,200";
    auto ref = reference(joined);
    ASSERT_EQ(ref->getResult(), 1);
    int result = -1;
    game->startResolution(joined, [&result](int r) { result = r; });
    ASSERT_TRUE(stepUntil([&] { return result >= 0; }, 400));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(game->vInterface->vScore1, 1);
    EXPECT_EQ(sound->count("onGoalWon"), 1);
    // Whatever frame showed the goal, the displayed bodies (and their graphics) take the
    // record's last frame, as the model does on every device.
    const auto& last = ref->vMovie.back();
    for (size_t i = 0; i < 7; ++i) {
        const auto& b = *game->brobs()[i];
        EXPECT_EQ(b.vPos.x, last.pos[i].x) << i;
        EXPECT_EQ(b.vPos.y, last.pos[i].y) << i;
        if (!b.isKilled) {
            EXPECT_NEAR(game->persoOf(b)->y(), last.pos[i].y, 1e-9) << i;
        }
    }
    EXPECT_TRUE(game->brobs()[6]->isKilled);
}

TEST_F(PlaybackTest, EventsPlayTheirEffects) {
    startMatch(2);  // the local player is side 2: an eliminated piece of side 1 is the opponent's
    struct Row {
        std::string type;
        match::EventArgs args;
        std::vector<std::string> sounds;
    };
    const std::vector<Row> rows = {
        {"soundImpact", {}, {"onImpact"}},
        {"soundImpactSoft", {}, {"onImpactSoft"}},
        {"soundWall", {{"coef", 0.5}}, {"onImpactWall"}},
        {"soundBall", {{"x", 10.0}, {"y", 20.0}}, {"onHitBall"}},
        {"killed", {{"id", 0.0}}, {"onPlayerFall", "firework"}},  // an opponent's piece
        {"killed", {{"id", 4.0}}, {"onPlayerFall"}},              // an own piece
        {"killed", {{"id", 6.0}}, {}},                            // the ball
        {"killed", {{"id", 99.0}}, {}},                           // no such body: skipped
        {"unknown", {}, {}},
    };
    auto res = rt::make<match::VRN_Resolution>(game.get(), "", [](int) {});
    for (const Row& row : rows) {
        sound->played.clear();
        match::TurnEvent e{row.type, 1, row.args};
        res->executeEvent(e);
        EXPECT_EQ(sound->played, row.sounds) << row.type;
    }
    EXPECT_TRUE(game->brobs()[0]->isKilled);
    EXPECT_TRUE(game->brobs()[4]->isKilled);
    EXPECT_TRUE(game->brobs()[6]->isKilled);
    // Hit points and boosters reach the bodies and the HUD.
    res->executeEvent(match::TurnEvent{"setHP", 1, {{"id", 1.0}, {"hp", 1.0}}});
    EXPECT_EQ(game->brobs()[1]->vHP, 1);
    res->executeEvent(match::TurnEvent{"booster", 1, {{"team", std::string("1")}, {"num", std::string("1")}}});
    EXPECT_EQ(game->vTeams[1]->vBoosters[1].used, 1);
    res->executeEvent(match::TurnEvent{"booster", 1, {{"team", std::string("1")}, {"num", std::string("7")}}});
    res->stopRunning();
}

TEST_F(PlaybackTest, WinnerLoopsWinAndLoseFromOffsetFrames) {
    startMatch();
    shotAtTheTopGoal();
    int result = -1;
    game->startResolution("0,0,-9000_timer,1,200", [&result](int r) { result = r; });
    ASSERT_TRUE(stepUntil([&] { return result >= 0; }, 400));
    ASSERT_EQ(result, 1);
    // The pieces still on the pitch loop their animation; side 1 won.
    for (int i = 0; i < 6; ++i) {
        auto* puppet = dynamic_cast<match::VRN_Perso_Puppet*>(game->brobs()[static_cast<size_t>(i)]->vPerso.get());
        if (!puppet || game->brobs()[static_cast<size_t>(i)]->isKilled) continue;
        EXPECT_EQ(puppet->vPuppet->vAnim, i < 3 ? "win" : "lose") << i;
    }
}

TEST_F(PlaybackTest, StopRunningFreezesTheBodiesAndNothingIsCalledBack) {
    startMatch();
    int result = -1;
    game->startResolution(KICKS, [&result](int r) { result = r; });
    host->advance(900);
    match::DPoint frozen = game->brobs()[6]->vPos;
    game->stopRunning();
    host->advance(3000);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(game->brobs()[6]->vPos.x, frozen.x);
    EXPECT_EQ(game->brobs()[6]->vPos.y, frozen.y);
    EXPECT_EQ(sound->count("onGameEnd"), 1);
    game->stopRunning();
    EXPECT_EQ(sound->count("onGameEnd"), 1);
    // The turn loop is closed.
    bool called = false;
    game->nextRound([&called](int) { called = true; });
    game->restartRound([&called] { called = true; });
    game->askOrders([&called](const std::string&) { called = true; });
    game->startResolution(KICKS, [&called](int) { called = true; });
    host->advance(3000);
    EXPECT_FALSE(called);
}

TEST_F(PlaybackTest, StopDuringTheArrowsMeansTheMovementNeverStarts) {
    startMatch();
    int result = -1;
    game->startResolution(KICKS, [&result](int r) { result = r; });
    auto res = game->vResolution;
    host->advance(200);
    game->stopRunning();
    host->advance(3000);
    EXPECT_EQ(res->vTimeStart, 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(game->brobs()[0]->vPos.y, 300);
}

TEST_F(PlaybackTest, DestroyTwiceAndRemovalFromTheStageLeaveNothingRunning) {
    startMatch();
    openOrders();
    game->vInterface->startTimer();
    int result = -1;
    game->sendOrders();
    game->startResolution(KICKS, [&result](int r) { result = r; });
    host->advance(700);
    root->layerMenu->removeChild(game.get());  // the screen goes: the controller tears down
    game->destroy();
    EXPECT_EQ(Global::vGame, game.get()) << "the registry keeps it until it is freed";
    host->advance(3000);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(game->vImages.empty());
    EXPECT_EQ(game->brobs()[0]->vPerso, nullptr);
    game.reset();
    EXPECT_EQ(Global::vGame, nullptr);
    host->advance(1000);
}

TEST_F(PlaybackTest, TurnLoopDeliversOneOrderStringPerPhaseAndCountsGoals) {
    startMatch();
    openOrders();
    host->advance(100);
    game->sendOrders();
    game->sendOrders();  // button and countdown together
    EXPECT_TRUE(ordersDelivered);
    EXPECT_EQ(orders.substr(0, 2), "0,");
    int n = 0;
    game->vCallbackOrders = [&n](const std::string&) { ++n; };
    game->sendOrders();
    EXPECT_EQ(n, 0) << "a closed order phase delivers nothing";
    // Both sides out: no goal, the result goes to the screen.
    int result = -1;
    game->vCallbackResolution = [&result](int r) { result = r; };
    game->vResolution = rt::make<match::VRN_Resolution>(game.get(), "", [](int) {});
    game->afterResolution(3);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(game->vInterface->vScore1 + game->vInterface->vScore2, 0);
    EXPECT_EQ(game->vResolution, nullptr);
}

TEST_F(PlaybackTest, FrameRateFollowsThePhase) {
    startMatch();
    openOrders();
    EXPECT_EQ(stage->frameRate(), 30);
    game->sendOrders();
    game->startResolution(orders, [](int) {});
    EXPECT_EQ(stage->frameRate(), 60);
}

}  // namespace
}  // namespace presenttest
