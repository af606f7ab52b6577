/*
 * Lays out a pitch centred on (0, 0) and settles what happens at its edges. checkWalls pushes a
 * body back from a wall or kills it inside a goal mouth, and getWinner later reads that kill from
 * the body list. updateSuddenDeath widens the mouth that checkWalls tests, so it has to run before
 * the bodies of that turn move.
 */
#include "match/core/Foot2.h"

#include <cmath>
#include <numbers>

#include "match/core/IntText.h"
#include "match/core/MatchContext.h"
#include "match/core/Numbers.h"

namespace match {

Foot2::Foot2(MatchContext* game) : TerrainXXX(game) { initDimensions(); }

void Foot2::initDimensions() {
    vRadiusWidth = vRadiusWidthInit;
    vRadiusHeight = vRadiusHeightInit;
    vGoalWidth = vGoalWidthInit;
    vGoalDeltaInside = vGoalDeltaInsideInit;
    vGoalNbStep = 0;
    vGoalFrame = 1;
}

// The width is recomputed from the initial one, so rounding never accumulates. Past 422 it jumps
// to 436, wider than the 432 pitch, which leaves no end wall between the side walls. The step is
// capped after n is read, so n stops at 6 and the frame at 7.
void Foot2::updateSuddenDeath(bool) {
    vGoalNbStep = vGoalNbStep + 1;
    int n = vGoalNbStep;
    vGoalWidth = rt::toInt(vGoalWidthInit + static_cast<double>(n) * vGame->vRules.vSuddenDeathInc);
    if (vGoalWidth > 2 * vRadiusWidth - 10) vGoalWidth = 2 * vRadiusWidth + 4;
    if (vGoalNbStep > 5) vGoalNbStep = 5;
    vGoalFrame = n + 1;
}

DPoint Foot2::getPosInit(int side, int slot) {
    DPoint p{0, 0};
    if (slot == 0) p = DPoint{0, 300};
    else if (slot == 1) p = DPoint{-60, 330};
    else if (slot == 2) p = DPoint{60, 330};
    else vGame->onError("Foot2.getPosInit pPos=" + intToText(slot));
    // Side 1 takes the same layout turned half round: slot 1 is (-60, 330) for side 2 and (60,
    // -330) for side 1.
    if (side == 1) p = DPoint{-p.x, -p.y};
    return p;
}

void Foot2::addSpecificBrob() {
    auto ball = std::make_shared<VRN_Brob>(3);
    ball->setGame(vGame);
    ball->setRadius(ball->vRadius * VRN_Brob::BALL_SIZE_COEF);
    addBrob(ball, vPosBall);
}

void Foot2::resetSpecificBrob() {
    if (vBrobs.size() > 6) vBrobs[6]->setPosInit(&vPosBall);
}

// A negative d is how far the body's edge has passed a wall, and the normal given with it points
// back into the pitch. Between the posts there is no push. With radius 17 and y = -374, d is -21,
// beyond the 20 allowed, so the body is killed.
void Foot2::checkWalls(VRN_Brob& b) {
    double r = b.vRadius;
    double W = vRadiusWidth;
    double H = vRadiusHeight;
    double G = vGoalWidth;
    double d = b.vPos.x + W - r;
    if (d < 0) b.onTunnelCollision(1, 0, d);
    d = W - b.vPos.x - r;
    if (d < 0) b.onTunnelCollision(-1, 0, d);
    d = b.vPos.y + H - r;
    if (d < 0) {
        if (b.vPos.x < -G * 0.5 || b.vPos.x > G * 0.5) b.onTunnelCollision(0, 1, d);
        else if (d < -vGoalDeltaInside) b.kill();
    }
    d = H - b.vPos.y - r;
    if (d < 0) {
        if (b.vPos.x < -G * 0.5 || b.vPos.x > G * 0.5) b.onTunnelCollision(0, -1, d);
        else if (d < -vGoalDeltaInside) b.kill();
    }
}

// A killed ball decides before any counting of pieces; 0 means play goes on.
int Foot2::getWinner(const std::vector<BrobPtr>& list) const {
    if (list.size() > 6 && list[6]->isKilled) return list[6]->vPos.y < 0 ? 1 : 2;
    if (vScoreOnTeamDead) {
        int a = getNbLeftInTeam(list, 1);
        int b = getNbLeftInTeam(list, 2);
        if (b == 0 && a != 0) return 1;
        if (a == 0 && b != 0) return 2;
        if (a == 0 && b == 0) return 3;
    }
    return 0;
}

void Foot2::resetRoundSpecific(std::function<void()> callback, bool flag) {
    double d = flag ? 0 : 0.3;
    // Display facing only: the angle never feeds a position.
    if (BrobPtr ball = vGame->getBrob(3, 0)) {
        DPoint at = ball->vPos;
        for (const BrobPtr& b : vBrobs) {
            if (b == ball) continue;
            double a = std::atan2(at.y - b->vPos.y, at.x - b->vPos.x) * 180 / std::numbers::pi;
            if (vGame->isReverse) a = a + 180;
            b->setOrientation(a, d);
        }
    }
    // Scheduled even when no ball was found, since the turn preparation waits on this callback.
    vGame->delayedCall(d, std::move(callback));
}

}  // namespace match
