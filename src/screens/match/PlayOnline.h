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
    std::string vStatus;
    nlohmann::json vGameArgs;
    // The reward popup once the rewards arrived.
    std::shared_ptr<rt::DisplayObject> vRewardPopup;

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
    void showInfo();

private:
    void sendExchange(int number, const std::string& text);
    rt::ListenerId vLeaverListener = 0;
};
