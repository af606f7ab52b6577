#pragma once
// The opponent of the local matches: side 2, one fixed rule per piece, no random numbers, so
// the same field always gives the same orders.
#include <string>
#include <vector>

#include "match/core/VRN_Brob.h"

namespace match {

class MatchContext;

class VRN_Bot {
public:
    int vLevel = 0;
    MatchContext* vGame = nullptr;
    std::vector<BrobPtr> vBrobs;
    int vTeam = 2;
    double vFirstShootCoef = 0.7;

    explicit VRN_Bot(int level) : vLevel(level) {}

    // The bot's order string for the coming turn (piece items only); the player's orders are
    // not read.
    std::string getOrders(MatchContext& game, const std::string& playerOrders);
};

}  // namespace match
