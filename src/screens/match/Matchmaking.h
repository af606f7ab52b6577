#pragma once
// The wait for an online opponent: the search runs through the session while a world map
// shows figures of players popping up; after 10 seconds the player is invited to a training
// match against a local bot on the real field, with the player's own squad. As soon as the
// backend assigns a seat, the online match screen takes over.
#include <memory>
#include <string>
#include <vector>

#include "app/MenuXXX.h"
#include "runtime/geom/Point.h"
#include "runtime/tween/TweenEngine.h"
#include "screens/match/MatchTurns.h"

namespace match {
class VRN_Main;
class VRN_Bot;
class PersoGrafMain;
}  // namespace match
struct MatchEvent;

class Matchmaking : public MenuXXX, public MatchTurns {
public:
    // The bot's team in the training match.
    static const char* const BOT_TEAM;
    // Seconds a found match may take to give this player a seat before the search is given up
    // (the backend gives the creating side 15 seconds; the other side's own notice comes at 5).
    static constexpr double MATCH_FOUND_TIMEOUT = 15;

    int vStatsTimer = 0;
    bool vCanQuit = true;
    int vCharIndex = 0;
    int vShirtIndex = 0;
    int vPersoIndex = 0;
    bool vBotStarted = false;
    std::shared_ptr<match::VRN_Main> vGame;
    // The developer's trace panel, made on first use (development mode only).
    std::shared_ptr<rt::MovieClip> vClientTrace;
    std::string vStatus;
    std::shared_ptr<rt::Sprite> vMap;
    std::vector<std::string> vCharCode;
    std::vector<std::string> vShirtCode;
    std::vector<rt::Point> vPersoPos;
    std::vector<std::shared_ptr<match::PersoGrafMain>> vPersoMC;
    std::shared_ptr<match::VRN_Bot> vBot;

    Matchmaking();
    ~Matchmaking() override;
    std::string className() const override { return "Matchmaking"; }

    void init() override;
    void onDeactivate(rt::Event&) override;
    void onGameReady();
    void onTeamsReady();
    void startMatchmake();
    void onMatchmakeInfo(const std::string& text);
    // Every message of the match, as the session decoded it (the callback given to initMatch).
    void onServerInfo(const MatchEvent& event);
    void doStats(const std::string& action);
    void onButtonQuitGame();
    // Ends the search while it runs (not once a match was found): the backend stops looking
    // for an opponent for this player. Whether a search was running.
    bool stopSearch();
    void backToMenu();
    void onFatalError(const std::string& message);
    // The found match will not start (the backend did not create it, or no seat came in
    // time): back to the hub with the error text.
    void onMatchCreationFailed();
    void startMap();
    void showNextPerso();
    void addPersoOnMap(const std::string& charCode, const std::string& shirtCode, rt::Point position);
    void removePuppet(const std::shared_ptr<match::PersoGrafMain>& figure);
    void startBot();
    void swapToGame();
    void launchBot();
    void prepareBot(int level);
    bool canContinue() const;
    // What the driver leaves to this screen: the training match runs while the search does.
    bool turnGoesOn() const override { return canContinue(); }
    void onGoal(int result) override;
    void addTrace(const std::string& text);
    // Shows or hides the trace panel; in development mode a button of the HUD calls it.
    void showTrace();
    void onStageRemoved() override;

private:
    rt::TweenId vMatchFoundTimeout = 0;
    // The backend gave this player a seat in the found match.
    bool vSeatGiven = false;
    void stopMatchFoundTimeout();
};
