#pragma once
// The match rules that the backend may tune, with their defaults, and their readers, as one
// value. The session keeps the rules it received at sign-in in one such value; every match
// copies it when it is made (MatchContext::setRules), and an online match's settings replace
// parts of its own copy, so a computation reads only its own match's rules.
//
// Values the server leaves out keep what they were, so no rule ever becomes a NaN or a silent
// zero. The readers' traces go to the game's trace through CoreLinks; the development switch
// they read is the game's own (CoreLinks::devBuild). The step of the simulation is not a rule:
// it is VRN_Compute::vStepDt.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace match {

class VRN_Rules {
public:
    double vZoomCoef = 1.15;
    double vDelta169 = -25;
    std::string vSuddenDeathDatas;
    int vSuddenDeathVersion = 0;
    int vSuddenDeathGoals = 2;
    int vSuddenDeathRound = 12;
    int vSuddenDeathSeconds = 1800;
    int vSuddenDeathInc = 51;
    int vTimerDuration = 15;
    double vTimeoutLeaver = 10;
    double vResolutionShowOrders = 0.5;
    double vResolutionShowMoves = 2.0;
    int vHitPoints_Start = 2;
    int vHitPoints_Regen = 2;
    double vHitPoints_ForceMin = 5;

    void parseDataSuddenDeath(const nlohmann::json* o);
    void parseGameMisc(const nlohmann::json* o);
    void parseDataHitPoints(const nlohmann::json* o);

    // Hit points of a piece of vitality v at the match's first kick-off, and those it gets
    // back after a knock-out.
    int getHitPointsMax(int v) const;
    int getHitPointsRegen(int v) const;
};

}  // namespace match
