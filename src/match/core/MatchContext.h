#pragma once
// What a turn computation and the bodies need of the running match: the field, the slot of
// the computation in progress, the impact handler, which pieces the local player orders, the
// side's order string, the instant-replay record, the sudden-death decision and the time
// bank. The match controller of the display layer builds on it; the core's tests, the bot
// match golden and the benchmarks use it alone, with no display at all.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "match/core/DPoint.h"
#include "match/core/VRN_Brob.h"

namespace match {

class TerrainXXX;
class VRN_Compute;
class VRN_Team;

class MatchContext {
public:
    VRN_Compute* vCompute = nullptr;
    TerrainXXX* vTerrain = nullptr;
    int vCurTeam = 0;
    bool vDemoSolo = false;
    bool vHasChallenge = false;
    // An order phase is open (the controller's touch controls exist): contacts of the aiming
    // preview cost no hit point and the cooldown does not run.
    bool vOrderPhase = false;
    bool vHitPoints = true;
    bool isReverse = false;
    bool vDev = false;
    int vNbRound = 0;
    int vLastBrobHittingBall = -1;
    std::vector<std::shared_ptr<VRN_Team>> vTeams;
    std::string vOrderExtra;
    bool vSuddenDeath = false;
    bool vSuddenDeathEffective = false;
    bool vSuddenDeathBothTeam = false;
    // Goals of side 1 and side 2.
    int vGoals[2] = {0, 0};
    std::string vInstantReplaySave;
    double vBankLeft = -1;
    bool vBankDeactivated = false;
    double vBankTimer = 0;
    // Errors reported by the core, kept when no upper layer routes them.
    std::vector<std::string> vErrors;

    // Creates the football field.
    MatchContext();
    virtual ~MatchContext();
    MatchContext(const MatchContext&) = delete;
    MatchContext& operator=(const MatchContext&) = delete;

    TerrainXXX& terrain() { return *vField; }
    const std::vector<BrobPtr>& brobs() const;

    // Reports an error (the shell's error report in the game; kept in vErrors here).
    virtual void onError(std::string_view text, bool fatal = false);
    // The hit effect shown outside a computation (the playback's particles); none here.
    virtual void showImpact(double, double, int) {}

    void setCurTeam(int side);
    void addTeam(int side, const std::shared_ptr<VRN_Team>& team);
    // The field builds its list from the teams; false when it stays incomplete.
    bool prepareTeams();
    std::shared_ptr<VRN_Brob> getBrob(int team, int position);
    bool isInTeam(const VRN_Brob& b) const;
    // Whether one side's order items may name the pieces of both sides (the solo demo).
    bool ordersBothSides() const { return vDemoSolo && !vHasChallenge; }

    void onImpact(VRN_Brob* a, VRN_Brob* b, const DPoint& impulse);
    void addImpact(double x, double y, int num = 2);

    // Kick-off positions (first turn, after a goal, after both sides emptied).
    void restartRound();
    // Start of a turn: counts it and takes the sudden-death decision. Returns 0 when the turn
    // is played (the bodies are prepared), or the winner as the local player sees it: 1 the
    // local player leads, 2 the opponent leads.
    int nextRound();
    // Whether the sudden-death decision applies at the start of the next turn. Both devices
    // decide from the time-out marks of the joined strings they share, never from their own
    // clocks, so the goals widen identically on both.
    bool suddenDeathInForce() const { return vSuddenDeathBothTeam; }
    // After a turn: a goal counts for its side; every result but 0 (a goal, or both sides
    // emptied) makes the next turn start from the kick-off positions.
    bool afterTurn(int result);

    void openOrderPhase();
    void closeOrderPhase() { vOrderPhase = false; }
    void addOrderExtra(const std::string& item);
    std::string buildOrders(int secondsLeft) const;

    void saveInstantReplay(const std::string& orders);
    const std::string& getInstantReplayDesc() const { return vInstantReplaySave; }

    void startTimebank(double seconds) { vBankLeft = seconds; }
    void onTimebankDeactivate(double nowMs);
    // Returns true when the bank ran out: the match must stop.
    bool onTimebankReactivate(double nowMs, bool running);

private:
    std::unique_ptr<TerrainXXX> vField;
};

}  // namespace match
