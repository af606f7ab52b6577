/*
 * Writes a side's orders in two passes: the first aims each piece that can play, the second turns
 * every piece of the side into an item.
 */
#include "match/core/VRN_Bot.h"

#include "match/core/IntText.h"
#include "match/core/MatchContext.h"

namespace match {

std::string VRN_Bot::getOrders(MatchContext& game, const std::string&) {
    vGame = &game;
    vBrobs = game.brobs();
    BrobPtr ball;
    for (const BrobPtr& b : vBrobs)
        if (b->vTeam == 3) ball = b;
    if (!ball) return "";
    for (const BrobPtr& b : vBrobs) {
        // A piece skipped here keeps its present order vector and is still written below.
        if (b->vTeam != vTeam || !b->canPlay() || game.devBuild()) continue;
        double coef;
        if (ball->vPos.y - 20 > b->vPos.y) {
            b->aimAt(DPoint{ball->vPos.x, ball->vPos.y});
            coef = vFirstShootCoef;
        } else {
            b->aimAt(DPoint{-ball->vPos.x, -500});
            coef = 0.6;
        }
        // Must follow aimAt, which overwrites the vector scaled here.
        b->setArrowCoef(coef);
    }
    std::string s;
    for (const BrobPtr& b : vBrobs) {
        if (b->vTeam != vTeam) continue;
        if (!s.empty()) s += "_";
        s += intToText(b->vId) + "," + b->getOrder();
    }
    return s;
}

}  // namespace match
