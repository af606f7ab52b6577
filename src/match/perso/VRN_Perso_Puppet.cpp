/*
 * Shows a body as a character figure with a separate pedestal that is not its child. init() builds
 * the figure and wraps it in a cached view, then getSocle() builds the pedestal from the team and
 * mass that init() copied. Position, squash and animation labels are passed on to the pedestal by
 * hand, so the two stay together. Turns run through vOrientClip, whose rotation is tweened and
 * copied to the figure on each update. Either part may be missing from the art, so the methods
 * check for null.
 */
#include "match/perso/VRN_Perso_Puppet.h"

#include <cmath>
#include <numbers>

#include "app/Global.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/tween/Tween.h"

namespace match {

VRN_Perso_Puppet::VRN_Perso_Puppet(PersoGame* pGame, bool p3D) : VRN_Perso(pGame, p3D) {
    // This clip is never added to a parent; it just holds the angle that the orientation tween
    // changes.
    vOrientClip = rt::make<rt::MovieClip>();
    vName = "Puppet fixe";
}

VRN_Perso_Puppet::~VRN_Perso_Puppet() {
    if (vOrientClip) rt::Tween::killTweensOf(vOrientClip.get());
}

std::shared_ptr<VRN_Perso_Puppet> VRN_Perso_Puppet::getPersoGraf(const std::string& pCharCode,
                                                                 const std::string& pShirtCode, double pCoefMass,
                                                                 bool pMenu) {
    // The body is temporary and dies when this function returns. The figure has taken its codes
    // and mass in init() by then and holds it only weakly.
    auto body = std::make_shared<VRN_Brob>(1);
    body->vCharCode = pCharCode;
    body->vShirtCode = pShirtCode;
    body->vCoefMass = pCoefMass;
    auto figure = rt::make<VRN_Perso_Puppet>(nullptr, false);
    figure->init(body);
    figure->setOrientation(180, 0);
    if (pMenu) figure->setInMenu();
    figure->setScaleX(1.3);
    figure->setScaleY(1.3);
    return figure;
}

void VRN_Perso_Puppet::init(const BrobPtr& pBody) {
    VRN_Perso::init(pBody);
    vGrafInside = rt::make<rt::MovieClip>();
    addChild(vGrafInside);
    vPuppet = rt::ArtLibrary::createAs<PersoGrafMain>("PersoGrafMain");
    if (!vPuppet) {
        Global::myTrace("VRN_Perso_Puppet.init no figure");
        return;
    }
    vPuppet->init();
    std::string code = pBody ? pBody->vCharCode : "", shirt = pBody ? pBody->vShirtCode : "";
    // No external art package is ever loaded: the figure takes its built-in heads.
    vPuppet->setGraf(code, shirt, v3D, nullptr, nullptr);
    // The figure grows with 35% of the extra mass: a mass of 1 gives 1 and a mass of 2 gives 1.35.
    // The pedestal takes the full factor.
    double s = (vCoefMass - 1) * 0.35 + 1;
    vPuppet->setScaleX(s);
    vPuppet->setScaleY(s);
    // The figure is shown through a bitmap that is drawn again only when the figure changes.
    vFigureView = rt::make<PersoCache>(vPuppet);
    vGrafInside->addChild(vFigureView);
}

void VRN_Perso_Puppet::destroy() {
    if (vOrientClip) rt::Tween::killTweensOf(vOrientClip.get());
    if (vPuppet) vPuppet->destroy();
}

std::shared_ptr<rt::DisplayObject> VRN_Perso_Puppet::getSocle() {
    // Teams are numbered 1 and 2, so 3 - vTeam swaps them when the game is shown reversed.
    int side = (vGame && vGame->persoReverse()) ? 3 - vTeam : vTeam;
    vSocle = rt::ArtLibrary::createAs<MCAnimation>(side == 1 ? "PersoGrafSocle_1" : "PersoGrafSocle_2");
    if (!vSocle) {
        Global::myTrace("VRN_Perso_Puppet.getSocle no pedestal");
        return VRN_Perso::getSocle();
    }
    vSocle->setScaleX(vCoefMass);
    vSocle->setScaleY(vCoefMass);
    setGlow(false);
    setHighlight(false);
    // The field shows the pedestal through a bitmap view; vSocle keeps its place, scale and
    // turn, which the view applies.
    vSocleView = rt::make<torvik::CachedView>(vSocle);
    return vSocleView;
}

void VRN_Perso_Puppet::setGlow(bool pOn) {
    // Once the body is killed, the glow stays as it was.
    if (killed()) return;
    if (vSocle && vSocle->mcGlow) vSocle->mcGlow->setVisible(pOn);
}

void VRN_Perso_Puppet::rotationInside(double pAngle) {
    if (vGrafInside) vGrafInside->setRotation(pAngle);
}

void VRN_Perso_Puppet::setOrientation(double pAngle, double pDuration) {
    double target = pAngle + 180;
    vOrientation = int(std::trunc(target));
    if (!vPuppet) return;
    // A zero duration also stops a running turn, which would otherwise overwrite the new angle at
    // its next update.
    if (pDuration == 0) {
        rt::Tween::killTweensOf(vOrientClip.get());
        vPuppet->setOrientation(target);
        return;
    }
    // The angle may be NaN before the first turn, and then counts as 0. It is read back from the
    // clip so that the difference starts from the value the tween will start from.
    double from = std::isnan(vPuppet->vOrientation) ? 0 : vPuppet->vOrientation;
    vOrientClip->setRotation(from);
    from = vOrientClip->rotation();
    // remainder() gives a difference between -180 and 180, so the figure takes the short way
    // round. From 10 to a target of 350 the difference is -20, and the tween ends at -10 instead
    // of turning through 340 degrees.
    double diff = std::remainder(target - from, 360.0);
    rt::Tween::to(vOrientClip.get(), pDuration,
                  rt::TweenVars()
                      .set("rotation", from + diff)
                      .ownedBy(this)
                      .withOnUpdate(&VRN_Perso_Puppet::onOrientationUpdate, this));
}

void VRN_Perso_Puppet::onOrientationUpdate() {
    if (vPuppet) vPuppet->setOrientation(vOrientClip->rotation());
}

void VRN_Perso_Puppet::setHighlight(bool pOn) {
    if (!vSocle || !vSocle->mcHighlight) return;
    vSocle->mcHighlight->setVisible(pOn);
    vSocle->mcHighlight->anim(pOn ? "pulse" : "", -1);
}

void VRN_Perso_Puppet::onRefreshPos() {
    if (!vSocle) return;
    vSocle->setX(x());
    vSocle->setY(y());
}

// Only the pedestal is squashed; the base method is not called, so the figure keeps its shape.
// With mass 2 and ratio 0.5 the scales are 1 and 3, the stretch being capped at 1.5 before the
// mass is applied.
void VRN_Perso_Puppet::compress(double pAngle, double pRatio) {
    if (!vSocle) return;
    vSocle->setScaleX(vCoefMass * pRatio);
    vSocle->setScaleY(std::min(1 / pRatio, 1.5) * vCoefMass);
    vSocle->setRotation(pAngle);
}

void VRN_Perso_Puppet::unCompress() {
    if (!vSocle) return;
    vSocle->setScaleX(vCoefMass);
    vSocle->setScaleY(vCoefMass);
    vSocle->setRotation(0);
}

void VRN_Perso_Puppet::doKill() {
    if (vHitPoints) rt::Tween::to(vHitPoints.get(), 0.3, rt::TweenVars().set("alpha", 0));
    // The figure's height offset picks the fall: a negative y plays "fall_up", and zero or more
    // plays "fall_down".
    if (vPuppet) anim(vPuppet->y() < 0 ? "fall_up" : "fall_down");
}

void VRN_Perso_Puppet::onPosInit() {
    if (vSocle) vSocle->setAlpha(1);
    anim("show");
}

void VRN_Perso_Puppet::cleanHitPoints() {
    if (!vHitPoints) return;
    // The fade begun by doKill() may still be running on this sprite, so it is stopped before the
    // sprite is dropped.
    rt::Tween::killTweensOf(vHitPoints.get());
    if (vHitPoints->parent()) vHitPoints->parent()->removeChild(vHitPoints.get());
    vHitPoints = nullptr;
}

void VRN_Perso_Puppet::showHitPoints(int pHP, int pHPMax) {
    // The row is rebuilt on each call, so the old one goes first, even when there is no figure to
    // carry a new one.
    cleanHitPoints();
    if (!vPuppet) return;
    vHitPoints = rt::make<rt::Sprite>();
    vPuppet->addChild(vHitPoints);
    double figureScale = vPuppet->scaleX();
    for (int i = 0; i < pHPMax; ++i) {
        auto pip = rt::ArtLibrary::createAs<rt::MovieClip>("HitPointGraf");
        if (!pip) break;
        vHitPoints->addChildAt(pip, 0);
        // With 2 points of 3, the first two pips show frame 1 and the third shows frame 2.
        pip->gotoAndStop(i >= pHP ? 2 : 1);
        if (figureScale != 0) {
            // The pips are children of the scaled figure; the inverse scale keeps their size the
            // same for each mass.
            pip->setScaleX(1 / figureScale);
            pip->setScaleY(1 / figureScale);
        }
        // The pips lie on an arc of radius 20 centred straight below the figure, 0.35 radians
        // apart. For three pips the offsets are -0.35, 0 and 0.35; the first lands near (6.9,
        // 18.8), so the row fills from right to left.
        double a = (i - pHPMax / 2.0 + 0.5) * 0.35 + std::numbers::pi / 2;
        pip->setX(20 * std::cos(a));
        pip->setY(20 * std::sin(a));
    }
}

void VRN_Perso_Puppet::anim(const std::string& pLabel, int pLoops, int pOffset) {
    if (vPuppet) vPuppet->anim(pLabel, pLoops, pOffset);
    if (vSocle) vSocle->anim(pLabel, pLoops, pOffset);
}

void VRN_Perso_Puppet::playKnockOut() {
    // A knock-out segment that already ran to its end leaves its label behind (no end script
    // names "ko"); clear it so that a second knock-out plays again.
    for (MCAnimation* clip : {static_cast<MCAnimation*>(vPuppet.get()), static_cast<MCAnimation*>(vSocle.get())})
        if (clip && clip->vAnim == "ko" && !clip->isPlaying()) clip->anim("");
    anim("ko");
    // The base method adds smoke and sound and does nothing without a game, so a figure made by
    // getPersoGraf() plays just the segment.
    VRN_Perso::playKnockOut();
}

}  // namespace match
