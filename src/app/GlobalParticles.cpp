// Global's particle helpers: they hand the game's bursts to the display library's
// particle manager.
#include "app/Global.h"
#include "display/mcToBitmapMk2.h"
#include "display/particleManager.h"

// The arguments go on in the order they come, and the default values live in the class
// declaration. Keep that order when changing either side: neighbouring numbers convert silently,
// so two swapped settings would still compile.
std::shared_ptr<torvik::particles> Global::startParticles(
    rt::DisplayObjectContainer* pParent, torvik::ParticlePosition pPosition, torvik::ParticleArt pArt, int pNBByFrames,
    int pNBFramesWait, int pNBTotal, int pNBFramesDuration, double pScaleTime, const rt::Value& pRandomFrames,
    double pScale, double pScaleRandom, double pGravity, double pSpeedXMax, double pSpeedXMin, double pSpeedYMax,
    double pSpeedYMin, double pDamp, const std::string& pBlendMode, const rt::Value& pRotation, bool pRandomSpeed) {
    return torvik::particleManager::getInstance()->startParticles(
        pParent, std::move(pPosition), std::move(pArt), pNBByFrames, pNBFramesWait, pNBTotal, pNBFramesDuration,
        pScaleTime, pRandomFrames, pScale, pScaleRandom, pGravity, pSpeedXMax, pSpeedXMin, pSpeedYMax, pSpeedYMin,
        pDamp, pBlendMode, pRotation, pRandomSpeed);
}

void Global::addParticle(rt::DisplayObjectContainer* pParent, const std::string& pName, rt::Point pPosition) {
    // The image map is null until Init has built it, and a burst asked for before then is dropped.
    if (!vImages) return;
    auto it = vImages->find(pName);
    // Uses find rather than the index operator, which would insert an empty entry for an unknown
    // name.
    if (it == vImages->end() || !it->second) return;
    torvik::particleManager::getInstance()->showParticles(pParent, pPosition, it->second, 1);
}
