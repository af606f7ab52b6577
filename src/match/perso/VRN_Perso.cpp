/*
 * Supplies the shared behaviour of a body's graphic: choosing the class, copying the body's data,
 * moving, squashing, fading and the knock-out effect. create() builds the class that chosenClass()
 * names, and init() must run before code that relies on the team, slot or mass. Subclasses hook in
 * through socle(), rotationInside() and onRefreshPos(), which the methods here call.
 */
#include "match/perso/VRN_Perso.h"

#include <cmath>

#include "app/Global.h"
#include "match/perso/PersoClasses.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "match/perso/VRN_Perso_Simple.h"
#include "runtime/display/Sprite.h"
#include "runtime/tween/Tween.h"

namespace match {

VRN_Perso::VRN_Perso(PersoGame* pGame, bool p3D) : vGame(pGame), v3D(p3D) {
    registerPersoClasses();
    stop();
}

std::shared_ptr<VRN_Perso> VRN_Perso::create(const std::string& pClass, PersoGame* pGame, bool p3D) {
    if (pClass == "VRN_Perso_Simple") return rt::make<VRN_Perso_Simple>(pGame, p3D);
    if (pClass == "VRN_Perso_Puppet") return rt::make<VRN_Perso_Puppet>(pGame, p3D);
    return nullptr;
}

std::string VRN_Perso::chosenClass() {
    if (Global::vPersoType >= 0 && Global::vPersoType < int(Global::vPersoTab.size()))
        return Global::vPersoTab[Global::vPersoType];
    return "VRN_Perso_Puppet";
}

// A null body leaves team, slot and mass at their defaults.
void VRN_Perso::init(const BrobPtr& pBody) {
    vBrob = pBody;
    if (!pBody) return;
    vTeam = pBody->vTeam;
    vSlot = pBody->vPosition;
    vCoefMass = pBody->vCoefMass;
}

// A body that no longer exists counts as not killed.
bool VRN_Perso::killed() const {
    auto b = vBrob.lock();
    return b && b->isKilled;
}

void VRN_Perso::setVisible(bool pVisible) {
    rt::DisplayObject::setVisible(pVisible);
    if (rt::DisplayObject* s = socle()) s->setVisible(pVisible);
}

std::shared_ptr<rt::DisplayObject> VRN_Perso::getSocle() { return rt::make<rt::Sprite>(); }

void VRN_Perso::setOrientation(double pAngle, double) { vOrientation = int(std::trunc(pAngle)); }

void VRN_Perso::setPosition(double pX, double pY) {
    setX(pX);
    setY(pY);
    onRefreshPos();
}

void VRN_Perso::compress(double pAngle, double pRatio) {
    setRotation(pAngle);
    setScaleX(pRatio);
    setScaleY(std::min(1 / pRatio, 1.5));
    rotationInside(-pAngle);
}

void VRN_Perso::unCompress() {
    setScaleX(1);
    setScaleY(1);
    setRotation(0);
    rotationInside(0);
}

void VRN_Perso::doKill() { rt::Tween::to(this, 0.3, rt::TweenVars().set("alpha", 0)); }

void VRN_Perso::setTint(unsigned pColour, double pAmount) { Global::setTint(*this, pColour, pAmount); }

// Without a game nothing happens; without a layer or smoke image the sound still plays.
void VRN_Perso::playKnockOut() {
    if (!vGame) return;
    if (rt::DisplayObjectContainer* layer = vGame->persoLayer())
        if (auto smoke = vGame->persoImage("particle_smoke"))
            Global::startParticles(layer, rt::Point{x(), y()}, torvik::ParticleArt(smoke), 5, 0, 5, 30, 1, true, 0.75,
                                   0.1, 0, 0, 0, -1, -4, 0.98, "normal", true, false);
    vGame->persoSound("koSFX");
}

}  // namespace match
