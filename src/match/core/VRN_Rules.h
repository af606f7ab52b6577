#pragma once
// The match rules that the backend may tune, with their defaults, and their readers. Values
// the server leaves out keep what they were, so no rule ever becomes a NaN or a silent zero.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace match {

class VRN_Rules {
public:
    static constexpr double vStepDt = 0.004;
    static inline double vZoomCoef = 1.15;
    static inline double vDelta169 = -25;
    static inline std::string vSuddenDeathDatas;
    static inline int vSuddenDeathVersion = 0;
    static inline int vSuddenDeathGoals = 2;
    static inline int vSuddenDeathRound = 12;
    static inline int vSuddenDeathSeconds = 1800;
    static inline int vSuddenDeathInc = 51;
    static inline int vTimerDuration = 15;
    static inline double vTimeoutLeaver = 10;
    static inline double vResolutionShowOrders = 0.5;
    static inline double vResolutionShowMoves = 2.0;
    static inline int vHitPoints_Start = 2;
    static inline int vHitPoints_Regen = 2;
    static constexpr double vHitPoints_ForceMin = 5;

    // Where the readers' traces go (the shell routes it to its trace); none mutes them.
    static inline std::function<void(std::string_view)> vTrace;
    // The development build switch; a development build gets a long launch countdown.
    static inline bool vDev = false;

    static void parseDataSuddenDeath(const nlohmann::json* o);
    static void parseGameMisc(const nlohmann::json* o);
    static void parseDataHitPoints(const nlohmann::json* o);

    // Hit points of a piece of vitality v at the match's first kick-off, and those it gets
    // back after a knock-out.
    static int getHitPointsMax(int v);
    static int getHitPointsRegen(int v);

    // Restores every default (a fresh start of the application).
    static void resetDefaults();
};

}  // namespace match
