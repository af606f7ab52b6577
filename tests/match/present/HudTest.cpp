// The match HUD and its launch button on the headless host with the fake clock: the clock's
// texts, bumps and sudden death, the score and the names as each side sees them, the
// 12-second countdown with its ticks, the automatic launch, and the touch trap.
#include "art/ArtClasses.h"
#include "display/bitmapClip.h"
#include "match/VRN_Action.h"
#include "match/VRN_ButtonLaunch.h"
#include "match/VRN_Interface.h"
#include "match/present/MatchFixture.h"
#include "runtime/host/Host.h"
#include "runtime/text/TextField.h"

namespace presenttest {
namespace {

// Each helper goes through game->vInterface anew on every call, so a test must run startMatch()
// first and cannot use them once it has reset vInterface.
struct HudTest : MatchTest {
    match::VRN_Interface& hud() { return *game->vInterface; }
    std::string minutes() { return hud().vInfos->mcTimer_txtTimerMinut()->text(); }
    std::string seconds() { return hud().vInfos->mcTimer_txtTimerSecond()->text(); }
    // Moves the clock so that the match clock has `left` seconds left, then one refresh.
    void clockAt(double playedSeconds) {
        // The skip is the distance from now to the target, so playedSeconds counts from vTime0 and
        // not from the previous call: after 179, asking for 180 skips one second. Targets within a
        // test therefore have to rise.
        host->skip(hud().vTime0 + playedSeconds * 1000 - rt::getTimer());
        hud().refreshTimer();
    }
};

TEST_F(HudTest, ClockTextsBumpsAndTheZero) {
    startMatch();
    EXPECT_EQ(minutes(), "4") << "before the clock runs";
    hud().startTimer();
    struct Row {
        double played;
        const char* minutes;
        const char* seconds;
        int bumpStart;  // vTimerBumpStart after the refresh
    };
    // The table takes a match of 240 seconds and rounds the time played to whole seconds: 0.4
    // still reads 4'00, 0.5 already reads 3'59, and 221.2 leaves 19. The bump value moves at most
    // one step per refresh, so the jump from 19 to 9 seconds left takes it only from 19 to 18, and
    // at zero it holds.
    const Row rows[] = {
        {0, "4'", "00", 21},   {0.4, "4'", "00", 21},   {0.5, "3'", "59", 21},
        {179, "1'", "01", 21}, {180, "1'", "00", 21},   {219, "0'", "21", 21},
        {220, "0'", "20", 20}, {221.2, "0'", "19", 19}, {231, "0'", "09", 18},  // a gap: one bump per frame catches up
        {240, "0'", "00", 18},
    };
    for (const Row& r : rows) {
        clockAt(r.played);
        EXPECT_EQ(minutes(), r.minutes) << r.played;
        EXPECT_EQ(seconds(), r.seconds) << r.played;
        EXPECT_EQ(hud().vTimerBumpStart, r.bumpStart) << r.played;
    }
    EXPECT_TRUE(game->vSuddenDeath) << "the clock at zero marks sudden death";
    // Sudden death in force: the red label replaces the clock.
    game->vSuddenDeathBothTeam = true;
    hud().setRound(5);
    EXPECT_TRUE(game->vSuddenDeathEffective);
    // A further round in sudden death must not announce it again, so the sound is expected once
    // after two setRound calls.
    hud().setRound(6);
    EXPECT_EQ(sound->count("onSuddenDeathStarted"), 1);
    clockAt(241);
    EXPECT_EQ(minutes(), "");
    EXPECT_EQ(hud().vInfos->txtSuddenDeath->text(), Global::getText("txtSuddenDeath"));
    // Without this check the comparison above would also pass if the text were missing and both
    // sides were empty.
    EXPECT_FALSE(Global::getText("txtSuddenDeath").empty());
}

TEST_F(HudTest, ChallengeModeAndAHiddenClockStayStill) {
    startMatch();
    hud().startTimer();
    hud().hideTimer();
    clockAt(100);
    EXPECT_EQ(minutes(), "4");
    // The clock is made visible again so that the next check depends on challenge mode alone and
    // not on the hidden clip.
    hud().vInfos->mcTimer->setVisible(true);
    game->initChallenge();
    hud().setChallengeMode();
    // 250 seconds is past the 240 of a match, so a clock still running would have changed the
    // minutes and marked sudden death.
    clockAt(250);
    EXPECT_EQ(minutes(), "4");
    EXPECT_FALSE(game->vSuddenDeath);
    EXPECT_FALSE(hud().vInfos->visible());
}

TEST_F(HudTest, ScoreAndNamesAsTheLocalPlayerSeesThem) {
    startMatch();
    struct Row {
        int team;
        bool reverse;
        int score1, score2;
        const char* sound;
    };
    // Score 1 is the local player's. A goal counts there for team 1 in the normal view and for
    // team 2 in the reversed one, and the sound follows the same choice. Team 0 scores for nobody
    // and plays nothing.
    const Row rows[] = {{1, false, 1, 0, "onGoalWon"},
                        {2, true, 1, 0, "onGoalWon"},
                        {2, false, 0, 1, "onGoalLost"},
                        {1, true, 0, 1, "onGoalLost"},
                        {0, false, 0, 0, nullptr}};
    for (const Row& r : rows) {
        // All rows share one HUD and one sound log, so both start from zero for each row.
        hud().vScore1 = hud().vScore2 = 0;
        sound->played.clear();
        hud().addScore(r.team, r.reverse);
        EXPECT_EQ(hud().vScore1, r.score1) << r.team << r.reverse;
        EXPECT_EQ(hud().vScore2, r.score2) << r.team << r.reverse;
        EXPECT_EQ(hud().vInfos->txtScore1->text(), std::to_string(r.score1));
        EXPECT_EQ(sound->played.size(), r.sound ? 1u : 0u);
        // The row for team 0 has a null sound name, which must not reach the string comparison.
        if (r.sound) {
            EXPECT_EQ(sound->played[0], r.sound);
        }
    }
    hud().setPseudos("Ann", "Bob", true);
    EXPECT_EQ(hud().vInfos->txtPseudo1->text(), "Bob");
    EXPECT_EQ(hud().vInfos->txtPseudo2->text(), "Ann");
    hud().setPseudos("Ann", "Bob", false);
    EXPECT_EQ(hud().vInfos->txtPseudo1->text(), "Ann");
}

TEST_F(HudTest, LaunchCountdownIsTwelveSecondsWithItsTicks) {
    startMatch();
    struct Row {
        int nbRound;
        bool dev;
    };
    // The first turn, a later turn and a development build: 12 seconds each time.
    for (Row r : {Row{1, false}, Row{2, false}, Row{2, true}}) {
        Global::vDev = r.dev;
        game->vNbRound = r.nbRound;
        int launches = 0;
        sound->played.clear();
        hud().startButtonLaunch([&launches] { ++launches; });
        auto button = hud().vButtonLaunch;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->vTimer, 12);
        double start = button->vTime0;
        std::vector<double> ticks;
        // Stepping frame by frame gives each tick its own time. The limit of 13 seconds ends the
        // loop when no launch comes, so the test fails instead of hanging.
        while (launches == 0 && rt::getTimer() - start < 13000) {
            size_t before = sound->played.size();
            host->step(1);
            // The sound log holds no times, so a tick is noticed when the count exceeds the ticks
            // noted so far, and the time of that frame is stored.
            if (sound->count("onTimerTick") > static_cast<int>(ticks.size()))
                ticks.push_back((rt::getTimer() - start) / 1000);
            (void)before;
        }
        EXPECT_EQ(launches, 1);
        double at = (rt::getTimer() - start) / 1000;
        // The launch comes on the first frame at or after 12 seconds, hence a small allowance
        // above and none below.
        EXPECT_GE(at, 12.0);
        EXPECT_LT(at, 12.05);
        // This has to be fatal, because the loop below indexes nine entries.
        ASSERT_EQ(ticks.size(), 9u);
        // Whole seconds from 6 down to 3, then half seconds. The first tick is thus expected 6
        // seconds after the start and the last at 11.5.
        const double left[] = {6, 5, 4, 3, 2.5, 2, 1.5, 1, 0.5};
        for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(12 - ticks[i], left[i], 0.02) << i;
        EXPECT_EQ(sound->count("onButton"), 1);
        // A tap after the launch does nothing.
        button->onAction();
        EXPECT_EQ(launches, 1);
        // The local pointer keeps the button alive after the HUD lets go of it, so its vGraf can
        // still be read once the slide is over.
        hud().removeButtonLaunch();
        host->advance(400);
        EXPECT_EQ(button->vGraf, nullptr) << "slid out and destroyed";
    }
    Global::vDev = false;
}

TEST_F(HudTest, GaugeFramesAndUnlimitedButton) {
    startMatch();
    int launches = 0;
    hud().startButtonLaunch([&launches] { ++launches; });
    auto button = hud().vButtonLaunch;
    EXPECT_EQ(button->vGraf->currentFrame(), 1);
    host->step(1);
    // A running countdown shows the frame of its elapsed whole seconds plus two, so second 0 is
    // frame 2 and second 5 is frame 7. Frame 1 is seen only before the first step.
    EXPECT_EQ(button->vGraf->currentFrame(), 2) << "second 0";
    host->advance(5000);
    EXPECT_EQ(button->vGraf->currentFrame(), 7) << "second 5";
    button->setUnlimited();
    EXPECT_EQ(button->vGraf->currentFrame(), 13);
    sound->played.clear();
    // 20 seconds is well beyond the 12 of a normal countdown, so silence and no launch show that
    // the countdown is off. A tap must still launch.
    host->advance(20000);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(sound->count("onTimerTick"), 0);
    button->onAction();
    EXPECT_EQ(launches, 1);
}

TEST_F(HudTest, RemovingTheGaugeByAnotherWayTearsTheButtonDown) {
    startMatch();
    int launches = 0;
    hud().startButtonLaunch([&launches] { ++launches; });
    auto button = hud().vButtonLaunch;
    // Taking the clip off its layer must clear vGraf at once, before any frame runs, and must also
    // stop the countdown: 14 seconds later nothing has launched.
    game->layerInterface->removeChild(button->vGraf.get());
    EXPECT_EQ(button->vGraf, nullptr);
    host->advance(14000);
    EXPECT_EQ(launches, 0);
}

TEST_F(HudTest, NoPieceToPlaySendsTheOrdersAfterATenthUnlessTheHudGoes) {
    startMatch();
    // The first three pieces belong to team 1, the side added first; with them out, no button is
    // made.
    for (int i = 0; i < 3; ++i) game->brobs()[static_cast<size_t>(i)]->isKilled = true;
    int launches = 0;
    hud().startButtonLaunch([&launches] { ++launches; });
    EXPECT_EQ(hud().vButtonLaunch, nullptr);
    // The two waits bracket the delay of 100 ms: nothing at 80, launched by 120.
    host->advance(80);
    EXPECT_EQ(launches, 0);
    host->advance(40);
    EXPECT_EQ(launches, 1);
    // A pending automatic launch ends with the order phase or the HUD.
    hud().startButtonLaunch([&launches] { ++launches; });
    hud().removeButtonLaunch();
    host->advance(200);
    EXPECT_EQ(launches, 1);
    hud().startButtonLaunch([&launches] { ++launches; });
    hud().destroy();
    host->advance(200);
    EXPECT_EQ(launches, 1);
    // In challenge mode the button shows without countdown even then.
    auto fresh = rt::make<match::VRN_Interface>(game.get());
    game->initChallenge();
    // The three pieces are still out here, so only challenge mode explains the button. Frame 13 is
    // the one setUnlimited shows.
    fresh->startButtonLaunch([&launches] { ++launches; });
    ASSERT_NE(fresh->vButtonLaunch, nullptr);
    EXPECT_EQ(fresh->vButtonLaunch->vGraf->currentFrame(), 13);
    // This HUD is not the one in game->vInterface, so the test ends it itself.
    fresh->destroy();
}

TEST_F(HudTest, TouchTrapKeepsHudTouchesFromTheControlsAndEndsWithTheHud) {
    startMatch();
    openOrders();
    host->advance(400);
    auto gauge = game->layerInterface->getChildByName("mcButtonLaunch");
    ASSERT_NE(gauge, nullptr);
    // The point is given in the gauge's own coordinates, 62 to the left of its origin, and
    // converted, so the touch follows the gauge wherever the layout puts it.
    rt::Point p = gauge->localToGlobal(rt::Point(-62, 0));
    press(p);
    EXPECT_FALSE(game->vAction->vActive) << "a touch on the HUD is not an aiming touch";
    move(stageOf(0, 0));
    release(stageOf(0, 0));
    EXPECT_TRUE(ordersDelivered == false || game->vAction == nullptr);
    // Destroyed, the HUD no longer listens: a later touch reaches no freed HUD.
    auto old = game->vInterface;
    old->destroy();
    game->vAction = std::make_shared<match::VRN_Action_Golf>(game.get());
    // The flag is forced on because a working trap would clear it on a HUD touch. If it stays on,
    // the destroyed HUD no longer listens.
    game->vAction->vActive = true;
    press(p);
    EXPECT_TRUE(game->vAction->vActive) << "the trap of a destroyed HUD still acted";
    release(p);
    game->vAction.reset();
    // Both this pointer and game->vInterface hold the HUD, so both must go before the last touch
    // can meet a freed one. Nothing is asserted after it; getting through is the test.
    old.reset();
    game->vInterface.reset();
    press(stageOf(0, 0));
    release(stageOf(0, 0));
}

TEST_F(HudTest, TurnCountColumnHasOneBarPerTurnLeft) {
    startMatch();
    hud().initTurnCount(5);
    hud().setRound(2);
    ASSERT_NE(hud().vTurnCount, nullptr);
    // One child is permanent and the rest are bars: round 2 of 5 leaves 4 turns, counting the
    // current one, and round 6 leaves none.
    EXPECT_EQ(hud().vTurnCount->numChildren(), 1 + 4);
    hud().setRound(6);
    EXPECT_EQ(hud().vTurnCount->numChildren(), 1);
    hud().setRound(1);
    auto bar = hud().vTurnCount->getChildAt(1);
    // Five bars share a height of 205 less 12 for the gaps, so each is 38.6 high. The first one's
    // centre lies half a bar inside the edge at 102.5, at 83.2.
    double h = (205.0 - 3 * 4) / 5;
    EXPECT_NEAR(bar->y(), -h / 2 + 102.5, 1e-9);
}

}  // namespace
}  // namespace presenttest
