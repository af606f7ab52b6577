#include "match/core/VRN_Rules.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/value/Numbers.h"

namespace match {

namespace {

void trace(std::string_view text) {
    if (VRN_Rules::vTrace) VRN_Rules::vTrace(text);
}

// The number a server value stands for: a number, or a numeric text. Anything else (missing,
// null, another type, a text that is no number) has none, and the field keeps its value.
bool numberOf(const nlohmann::json& o, const char* key, double& out) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    double v;
    if (it->is_number()) v = it->get<double>();
    else if (it->is_string()) v = rt::toNumber(it->get<std::string>());
    else return false;
    if (std::isnan(v)) return false;
    out = v;
    return true;
}

void readInt(const nlohmann::json& o, const char* key, int& field) {
    double v;
    if (numberOf(o, key, v)) field = rt::toInt(v);
}

void readNumber(const nlohmann::json& o, const char* key, double& field) {
    double v;
    if (numberOf(o, key, v)) field = v;
}

}  // namespace

void VRN_Rules::parseDataSuddenDeath(const nlohmann::json* o) {
    if (o == nullptr || !o->is_object()) {
        trace("parseDataSuddenDeath o=null");
        return;
    }
    readInt(*o, "SD_Round", vSuddenDeathRound);
    readInt(*o, "SD_Seconds", vSuddenDeathSeconds);
    readInt(*o, "SD_WidthInc", vSuddenDeathInc);
    readInt(*o, "SD_RoundTimer", vTimerDuration);
    if (vDev) vTimerDuration = 500;
}

void VRN_Rules::parseGameMisc(const nlohmann::json* o) {
    if (o == nullptr || !o->is_object()) {
        trace("parseGameMisc o=null");
        return;
    }
    readNumber(*o, "timeout_leaver_client", vTimeoutLeaver);
    readNumber(*o, "resolution_show_orders", vResolutionShowOrders);
    readNumber(*o, "resolution_show_moves", vResolutionShowMoves);
}

void VRN_Rules::parseDataHitPoints(const nlohmann::json* o) {
    if (o == nullptr || !o->is_object()) {
        trace("parseDataHitPoints o=null");
        return;
    }
    readInt(*o, "HP_Start", vHitPoints_Start);
    readInt(*o, "HP_Regen", vHitPoints_Regen);
}

int VRN_Rules::getHitPointsMax(int v) { return vHitPoints_Start + (v + 1) / 2; }

int VRN_Rules::getHitPointsRegen(int v) { return vHitPoints_Regen + v / 2; }

void VRN_Rules::resetDefaults() {
    vZoomCoef = 1.15;
    vDelta169 = -25;
    vSuddenDeathDatas.clear();
    vSuddenDeathVersion = 0;
    vSuddenDeathGoals = 2;
    vSuddenDeathRound = 12;
    vSuddenDeathSeconds = 1800;
    vSuddenDeathInc = 51;
    vTimerDuration = 15;
    vTimeoutLeaver = 10;
    vResolutionShowOrders = 0.5;
    vResolutionShowMoves = 2.0;
    vHitPoints_Start = 2;
    vHitPoints_Regen = 2;
    vDev = false;
}

}  // namespace match
