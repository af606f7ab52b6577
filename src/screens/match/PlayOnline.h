#pragma once
// The online match: the turn driver plays the match with the opponent's orders coming from
// the backend (each turn's orders, every goal and the game over go out as numbered exchanges
// and a turn is played once both sides' orders came back). The screen announces its readiness,
// receives both teams and the match's rules, shows goals and waits, watches for a silent
// opponent (the leaver clock) and ends with the reward popup, whose closing goes back to the
// hub.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/MenuXXX.h"
#include "screens/match/MatchTurns.h"

namespace match {
class VRN_Main;
}
namespace torvik {
class particles;
}
struct MatchEvent;

class PlayOnline : public MenuXXX, public MatchTurns {
public:
    // The seat of the online match. It is the session's (Online::vSeat), read and written
    // here under the match screens' name for it; 0 while there is no session.
    struct Seat {
        operator int() const;
        Seat& operator=(int seat);
    };
    static inline Seat vSeat;
    static inline bool showMessageTrainingDone = false;

    // Turns begun under sudden death: the driver's count, read here.
    struct SuddenDeathTurns {
        const PlayOnline* screen;
        operator int() const;
    } vNbRoundInSuddenDeath{this};
    bool vCheckLeaverRunning = false;
    int vCheckLeaverTime0 = 0;
    int vWinner = 0;
    int vGetRewardsTempo = 2;
    bool vCanQuit = true;
    bool vSendReadyDone = false;
    std::shared_ptr<match::VRN_Main> vGame;
    // The developer's trace panel, made on first use (development mode only).
    std::shared_ptr<rt::MovieClip> vClientTrace;
    std::string vStatus;
    // The players' names the match started with.
    std::pair<std::string, std::string> vNames;
    // The reward popup once the rewards arrived.
    std::shared_ptr<rt::DisplayObject> vRewardPopup;
    // The backend refused the rewards and the player was told.
    bool vRewardsRefused = false;
    // The match has ended (game over, a forfeit either way, a fatal error): no goal exchange
    // and no further turn go out for it.
    bool vMatchOver = false;

    PlayOnline();
    ~PlayOnline() override;
    std::string className() const override { return "PlayOnline"; }

    void init() override;
    void onGameReady();
    void sendReady();
    // A match message in its wire form: decoded, then as onMatchEvent.
    void onServerInfo(const std::string& info, const nlohmann::json* args);
    void onMatchEvent(const MatchEvent& event);
    void onMatchmakeInfo(const std::string& text);
    void showTrainingDone();
    void onGameStart(const MatchEvent& event);
    void onTeamsReady();
    // The backend's answer to the last exchange, traced, then the driver's.
    void onWholeOrdersReceived(const std::string& orders);
    void afterGoal();
    // What the driver leaves to this screen.
    bool beforeTurn() override;
    void onTurnResult(int result) override;
    void onGoal(int result) override;
    void onWaiting(bool waiting) override;
    int winner() const override { return vWinner; }
    void onGameOver() override { getRewards(true); }
    void trace(const std::string& line) override { addTrace(line); }
    void launchParticles(bool won);
    // A goal's bursts are still playing (the second one is due 2 s after the goal): the reward
    // popup waits for them.
    bool goalBurstsPlaying() const;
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
    // The reward popup, once the goal's bursts have played.
    void showRewards(const nlohmann::json& rewards);
    // Marks the match as over and stops the turn loop (its waiting steps never run).
    void endMatch();
    rt::ListenerId vLeaverListener = 0;
    // The goal's second bursts still to come, and the emitters of the bursts launched.
    int vBurstsDue = 0;
    std::vector<std::weak_ptr<torvik::particles>> vBursts;
};
