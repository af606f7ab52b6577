#pragma once
// The online match: one match controller driven through the turn loop with the opponent's
// orders coming from the backend. The screen announces its readiness, receives both teams and
// the match's rules, sends each turn's orders with its exchange number, resolves a turn only
// once the backend's combined orders of both sides have arrived, agrees every goal with the
// backend before the kick-off, watches for a silent opponent (the leaver clock) and ends with
// the reward popup, whose closing goes back to the hub.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/MenuXXX.h"

namespace match {
class VRN_Main;
}

class PlayOnline : public MenuXXX {
public:
    // Written by the matchmaking screen before it opens this screen.
    static inline int vSeat = 0;
    static inline bool showMessageTrainingDone = false;

    int vNbRoundInSuddenDeath = 0;
    bool vCheckLeaverRunning = false;
    int vCheckLeaverTime0 = 0;
    int vWinner = 0;
    int vLastScore = 0;
    int vGetRewardsTempo = 2;
    bool vCanQuit = true;
    bool vSendReadyDone = false;
    std::shared_ptr<match::VRN_Main> vGame;
    // The developer's trace panel, made on first use (development mode only).
    std::shared_ptr<rt::MovieClip> vClientTrace;
    std::string vStatus;
    nlohmann::json vGameArgs;
    // The reward popup once the rewards arrived.
    std::shared_ptr<rt::DisplayObject> vRewardPopup;
    // The match has ended (game over, a forfeit either way, a fatal error): no goal exchange
    // and no further turn go out for it.
    bool vMatchOver = false;

    PlayOnline();
    ~PlayOnline() override;
    std::string className() const override { return "PlayOnline"; }

    void init() override;
    void onGameReady();
    void sendReady();
    void onServerInfo(const std::string& info, const nlohmann::json* args);
    void onMatchmakeInfo(const std::string& text);
    void showTrainingDone();
    void onGameStart(const nlohmann::json& args);
    void onTeamsReady();
    void nextRound();
    void askOrders(int winner = 0);
    void onOrdersPlayed(const std::string& orders);
    void onWholeOrdersReceived(const std::string& orders);
    void afterResolution(int result);
    void afterGoal();
    void launchParticles(bool won);
    void getRewards(bool forced = false);
    void onRewards(const nlohmann::json* rewards);
    void backToMenu();
    void initCheckLeaver();
    void startCheckLeaver();
    void stopCheckLeaver();
    void endCheckLeaver();
    void onFrameCheckLeaver();
    void onButtonQuitGame();
    void onForfeitConfirm(bool yes);
    void onForfeitOpponent();
    void afterForfeitOpponent();
    void onFatalError(const std::string& message);
    void addTrace(const std::string& text);
    // Shows or hides the trace panel; in development mode a button of the HUD calls it.
    void showTrace();
    void showInfo();
    void onStageRemoved() override;

private:
    void sendExchange(int number, const std::string& text);
    // Marks the match as over and drops the goal steps still waiting (effects, exchange).
    void endMatch();
    rt::ListenerId vLeaverListener = 0;
    // The owner of the delayed steps of a goal: replaced when the match ends, so they never run.
    std::unique_ptr<rt::Lifetime> vGoalSteps = std::make_unique<rt::Lifetime>();
};
