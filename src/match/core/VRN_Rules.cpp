/*
 * Copies tunable match values from parsed server JSON into the rules object and derives hit points
 * from them. Each reader takes one JSON section and goes through the two field helpers, which
 * leave a field alone when its key is absent or unusable. A null or non-object section is traced
 * and changes nothing.
 */
#include "match/core/VRN_Rules.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "match/core/CoreLinks.h"
#include "match/core/Numbers.h"

namespace match {

namespace {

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
        CoreLinks::traceText("parseDataSuddenDeath o=null");
        return;
    }
    readInt(*o, "SD_Round", vSuddenDeathRound);
    readInt(*o, "SD_Seconds", vSuddenDeathSeconds);
    readInt(*o, "SD_WidthInc", vSuddenDeathInc);
    readInt(*o, "SD_RoundTimer", vTimerDuration);
    // Comes after the reads so that a development build's 500 replaces whatever SD_RoundTimer
    // supplied.
    if (CoreLinks::devBuild()) vTimerDuration = 500;
}

void VRN_Rules::parseGameMisc(const nlohmann::json* o) {
    if (o == nullptr || !o->is_object()) {
        CoreLinks::traceText("parseGameMisc o=null");
        return;
    }
    readNumber(*o, "timeout_leaver_client", vTimeoutLeaver);
    readNumber(*o, "resolution_show_orders", vResolutionShowOrders);
    readNumber(*o, "resolution_show_moves", vResolutionShowMoves);
}

void VRN_Rules::parseDataHitPoints(const nlohmann::json* o) {
    if (o == nullptr || !o->is_object()) {
        CoreLinks::traceText("parseDataHitPoints o=null");
        return;
    }
    readInt(*o, "HP_Start", vHitPoints_Start);
    readInt(*o, "HP_Regen", vHitPoints_Regen);
}

// The half is rounded up: with vHitPoints_Start at 2, v = 5 gives 2 + 3 = 5 and v = 4 gives 2 + 2
// = 4.
int VRN_Rules::getHitPointsMax(int v) const { return vHitPoints_Start + (v + 1) / 2; }

// Here the half is rounded down: with vHitPoints_Regen at 2, both v = 4 and v = 5 give 2 + 2 = 4.
int VRN_Rules::getHitPointsRegen(int v) const { return vHitPoints_Regen + v / 2; }

}  // namespace match
