#pragma once
// What a turn computation and the bodies need of the running match: the field, the slot of
// the computation in progress, the match's rules, the impact handler, which pieces the local
// player orders, the side's order string, the instant-replay record, the sudden-death decision
// and the time bank. The match controller of the display layer (VRN_Main) builds on it and
// fills its seams:
// - the field: the controller passes a FieldFactory that makes its drawing field (derived
//   from Foot2), so the field with graphics is the field the computation reads;
// - the rules: setRules copies the game's rules when the match is made; an online match's
//   settings then replace parts of this match's copy;
// - the delayed calls of the turn preparation (delayedCall): the controller runs them on the
//   tweening engine, bound to its own lifetime;
// - errors: onError reports through CoreLinks to Global::onError;
// - hit points: on unless the controller's maker turns them off (setHitPoints). The match
//   keeps its own value: nothing outside it changes how its turns are computed.
// The core's tests, the golden runner and the benchmarks use it alone, with no display at all.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "match/core/DPoint.h"
#include "match/core/VRN_Brob.h"
#include "match/core/VRN_Rules.h"

namespace match {

class TerrainXXX;
class VRN_Compute;
struct ComputeStorage;
class VRN_Team;

class MatchContext {
public:
    using FieldFactory = std::function<std::unique_ptr<TerrainXXX>(MatchContext&)>;

    VRN_Compute* vCompute = nullptr;
    TerrainXXX* vTerrain = nullptr;
    // This match's rules: the game's rules as they stood when the match was made, with what
    // its own settings changed.
    VRN_Rules vRules;
    int vCurTeam = 0;
    bool vDemoSolo = false;
    bool vHasChallenge = false;
    // An order phase is open (the controller's touch controls exist): contacts of the aiming
    // preview cost no hit point, make no sound and the cooldown does not run.
    bool vOrderPhase = false;
    bool isReverse = false;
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
    // A replay record split into its fields (parseInstantReplay).
    std::vector<std::string> vInstantReplayTab;
    double vBankLeft = -1;
    bool vBankDeactivated = false;
    double vBankTimer = 0;
    // The latest errors this match reported (also sent on through CoreLinks), oldest first.
    std::vector<std::string> vErrors;

    // Makes the field with makeField, or the plain football field without one.
    explicit MatchContext(const FieldFactory& makeField = {});
    virtual ~MatchContext();
    MatchContext(const MatchContext&) = delete;
    MatchContext& operator=(const MatchContext&) = delete;

    TerrainXXX& terrain() { return *vField; }
    // The record storage this match lends to its computations (VRN_Compute).
    const std::shared_ptr<ComputeStorage>& computeStorage() const { return vComputeStorage; }
    const std::vector<BrobPtr>& brobs() const;

    void setRules(const VRN_Rules& rules) { vRules = rules; }
    // Whether this match applies hit points (damage, knock-outs): its own value, read by
    // every step of its computations.
    bool hitPoints() const { return vHitPointsOn; }
    void setHitPoints(bool on) { vHitPointsOn = on; }
    // The game's development switch (CoreLinks).
    bool devBuild() const;

    // Reports an error: kept in vErrors and passed to the game's error report.
    virtual void onError(std::string_view text, bool fatal = false);
    // The hit effect shown outside a computation (the playback's particles); none here.
    virtual void showImpact(double, double, int) {}
    // Runs fn after seconds (the turn preparation's delay). The controller runs it on its
    // tweening engine; without a clock the calls wait here, in order, for runDelayedCalls.
    virtual void delayedCall(double seconds, std::function<void()> fn);
    // Runs the waiting delayed calls (those they add too), in order.
    void runDelayedCalls();

    void setCurTeam(int side);
    void addTeam(int side, const std::shared_ptr<VRN_Team>& team);
    // The field builds its list from the teams; false when it stays incomplete.
    bool prepareTeams();
    std::shared_ptr<VRN_Brob> getBrob(int team, int position);
    bool isInTeam(const VRN_Brob& b) const;

    void onImpact(VRN_Brob* a, VRN_Brob* b, const DPoint& impulse);
    void addImpact(double x, double y, int num = 2);

    // Kick-off positions (first turn, after a goal, after both sides emptied), then the turn
    // preparation; callback when the bodies are ready.
    void restartRound(std::function<void()> callback = {});
    // The field's turn preparation (TerrainXXX::resetRound).
    void resetRound(std::function<void()> callback, bool flag = true);
    // Start of a turn: counts it and takes the sudden-death decision. Returns the winner as
    // the local player sees it when sudden death decides (1 the local player leads, 2 the
    // opponent leads; onPrepared is not called), else 0: the field prepares the bodies and
    // calls onPrepared when they are ready.
    int nextRound(std::function<void()> onPrepared = {});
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
    // Splits a replay record at every section sign into vInstantReplayTab (all fields, empty
    // ones included).
    void parseInstantReplay(std::string_view text);

    void startTimebank(double seconds) { vBankLeft = seconds; }
    void onTimebankDeactivate(double nowMs);
    // Returns true when the bank ran out: the match must stop.
    bool onTimebankReactivate(double nowMs, bool running);

private:
    bool vHitPointsOn = true;
    std::unique_ptr<TerrainXXX> vField;
    std::vector<std::function<void()>> vDelayed;
    std::shared_ptr<ComputeStorage> vComputeStorage;
};

}  // namespace match
