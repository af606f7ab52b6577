/*
 * Sets up and plays one exercise turn. setChallengeBrob places the bodies first, then
 * startChallenge resets the round state and asks for orders; these pass through onOrdersPlayed
 * into the resolution, whose result afterResolution hands to the stored callback.
 */
#include "match/VRN_Challenge.h"

#include "match/Foot2Graf.h"
#include "match/VRN_Main.h"
#include "match/perso/VRN_Perso.h"

namespace match {

BrobPtr VRN_Challenge::getBrob(int team, int n) const {
    int seen = 0;
    for (const BrobPtr& b : vGame->brobs())
        if (b->vTeam == team && ++seen == n) return b;
    return nullptr;
}

// A position with no body is ignored; a zero force places the body without drawing an arrow.
void VRN_Challenge::setChallengeBrob(int team, int position, double x, double y, double fx, double fy) {
    BrobPtr b = vGame->getBrob(team, position);
    if (!b) return;
    DPoint p{x, y};
    b->setPosInit(&p);
    if (auto* g = vGame->persoOf(*b)) g->setVisible(true);
    b->addForce(DPoint{fx, fy}, 1);
    if (fx != 0 || fy != 0) vGame->previewArrow(*b, DPoint{fx, fy});
}

void VRN_Challenge::startChallenge(std::function<void(int)> callback) {
    vCallback = std::move(callback);
    vGame->terrain().resetRoundSpecific(&VRN_Challenge::noFun, true);
    TerrainXXX& field = vGame->terrain();
    field.vScoreOnTeamDead = true;
    // A side that begins with no bodies would already count as dead, so scoring on a dead team is
    // switched off here.
    if (field.getNbLeftInTeam(field.vBrobs, 1) == 0 || field.getNbLeftInTeam(field.vBrobs, 2) == 0)
        field.vScoreOnTeamDead = false;
    vGame->askOrders([this](const std::string& orders) { onOrdersPlayed(orders); });
}

void VRN_Challenge::onOrdersPlayed(const std::string& orders) {
    for (const auto& help : vArrowHelp)
        if (help) help->setVisible(false);
    vArrowHelp.clear();
    vGame->startResolution(orders, [this](int result) { afterResolution(result); });
}

void VRN_Challenge::afterResolution(int result) {
    if (auto cb = vCallback) cb(result);
}

}  // namespace match
