#pragma once
// The first-run lesson, entirely on the device: a welcome panel, two one-turn challenges on a
// prepared field, a short match against a bot that gets weaker at each attempt, and a closing
// message. The step reached is stored, so a player who leaves resumes where they stopped; the
// end marks the tutorial as done and starts the connection to the backend.
#include <memory>
#include <string>

#include "app/MenuXXX.h"
#include "runtime/geom/Point.h"
#include "screens/match/MatchTurns.h"

namespace match {
class VRN_Main;
class VRN_Bot;
}  // namespace match

class Tutorial : public MenuXXX, public MatchTurns {
public:
    static const char* const TEAM_PLAYER;
    static const char* const TEAM_OPPONENT;
    // When the last funnel event was sent or step 0 began (milliseconds).
    static inline int vFunnelTimer = 0;

    int vLastSkipAction = 0;
    int vStep = -1;
    bool vButtonLaunchDone = false;
    int vBotRetry = 0;
    std::shared_ptr<match::VRN_Main> vGame;
    std::shared_ptr<rt::DisplayObject> vWelcome;
    std::shared_ptr<match::VRN_Bot> vBot;
    bool vEnded = false;

    Tutorial();
    ~Tutorial() override;
    std::string className() const override { return "Tutorial"; }

    void init() override;
    void initGame();
    void onGameReady();
    void onTeamsReady();
    void nextStep();
    void saveStep(int step = -2);
    static int loadStep();
    std::string getStepInvite(int step) const;
    void afterWelcome();
    void afterWelcomeDone();
    void launchChallenge();
    void showHandHelp();
    void showHelpArrow(rt::Point from, rt::Point vector);
    void onSingleOrder();
    void bumpButtonLaunch();
    void onChallengeResult(int result);
    void onSuccessStep();
    void showSuccessMsg();
    void onFailStep();
    void showFailMsg();
    void prepareBot(int level);
    // After a goal or a tie: the next step, the step again, or the next kick-off.
    void afterGoal();
    // What the driver leaves to this screen: the lesson's end, its ten-turn limit, the goals.
    bool turnGoesOn() const override { return !vEnded; }
    bool beforeTurn() override;
    void onGoal(int result) override;
    void onSkipTutorial();
    void endTutorial();

private:
    void box(const std::string& text, void (Tutorial::*then)());
    void later(double seconds, void (Tutorial::*then)());
};
