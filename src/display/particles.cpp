/*
 * Spawns particles in bursts, then ages, shrinks, turns and moves them until their life runs out.
 * startParticles() must come first, as it stores the settings, filters the converters and sets
 * vActive, without which update() returns at once. An update() handles living particles before it
 * considers a burst, so a new particle first moves in the following step. A particle's vX and vY
 * hold its centre; the bitmap is placed at that point plus vTX and vTY, the corner offset derived
 * from radius and angle.
 */
#include "display/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/mcToBitmapMk2.h"
#include "runtime/host/Host.h"
#include "runtime/value/Numbers.h"

namespace torvik {

namespace {

// This is 45 degrees: with angle 0 and radius 10 the corner lies at about (-7.07, -7.07) from the
// centre.
constexpr double kQuarterTurn = std::numbers::pi / 4;

}  // namespace

particles::particles() {
    setMouseEnabled(false);
    setMouseChildren(false);
}

particles::~particles() = default;

double particles::easeIn(double t, double b, double c, double d) {
    t /= d;
    return c * t * t + b;
}

// Rises fast and levels off: easeOut(0.5, 0, 1, 1) is 0.75, where easeIn gives 0.25.
double particles::easeOut(double t, double b, double c, double d) {
    t /= d;
    return -c * t * (t - 2) + b;
}

double particles::easeInOut(double t, double b, double c, double d) {
    // Scales t to 0..2; both halves give b + c / 2 at 1, so the curve has no jump.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

// vRandomX and vRandomY become the size of the spawn area. A rectangle at x 100 with width 40
// moves the emitter to 120, and particles then start between -20 and 20. vParent must be set
// beforehand, because a target's bounds are measured in its coordinates.
void particles::setPosition(const ParticlePosition& pPosition) {
    vTargetObject = {};
    vRandomX = vRandomY = 0;
    if (auto* target = std::get_if<rt::DisplayObjectPtr>(&pPosition); target && *target) {
        vTargetObject = target->get();
        rt::Rectangle b = (*target)->getBounds(vParent.get());
        vRandomX = b.width;
        vRandomY = b.height;
    } else if (auto* r = std::get_if<rt::Rectangle>(&pPosition)) {
        vRandomX = r->width;
        vRandomY = r->height;
        setX(r->x + r->width / 2);
        setY(r->y + r->height / 2);
    } else if (auto* p = std::get_if<rt::Point>(&pPosition)) {
        setX(p->x);
        setY(p->y);
    }
}

void particles::startParticles(rt::DisplayObjectContainer* pParent, ParticlePosition pPosition, ParticleArt pArt,
                               int pNBByFrames, int pNBFramesWait, int pNBTotal, double pNBFramesDuration,
                               double pScaleTime, const rt::Value& pRandomFrames, double pScale, double pScaleRandom,
                               double pGravity, double pSpeedXMax, double pSpeedXMin, double pSpeedYMax,
                               double pSpeedYMin, double pDamp, const std::string& pBlendMode,
                               const rt::Value& pRotation, bool pRandomSpeed) {
    vParent = pParent;
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &particles::removedFromStage);
    setPosition(pPosition);
    vGravity = pGravity;
    vSpeedXMax = pSpeedXMax;
    vSpeedXMin = pSpeedXMin;
    vSpeedYMax = pSpeedYMax;
    vSpeedYMin = pSpeedYMin;
    vBitmapMk2.clear();
    for (const auto& c : pArt.list)
        if (c && !c->vPuppet) vBitmapMk2.push_back(c);
    // With no usable converter the emitter stays inactive, and the manager's loop removes it.
    if (vBitmapMk2.empty()) {
        destroy();
        return;
    }
    vParticleList.clear();
    vNBByFrames = pNBByFrames;
    vNBTotal = pNBTotal;
    // A burst size below 1 becomes one particle per burst, and a total of 0 then becomes 1.
    if (pNBByFrames < 1) {
        vNBByFrames = 1;
        if (vNBTotal == 0) vNBTotal = 1;
    }
    // The counter starts full, so the first update() can burst without waiting.
    vNBFramesWait = vCurrentFrame = pNBFramesWait;
    // Undoes the converter's resolution: pScale 1 with vBitmapResolutionX 2 gives 0.5. A division
    // by 0 ends as scale 0.
    vScale = pScale / vBitmapMk2.front()->vBitmapResolutionX;
    if (!std::isfinite(vScale)) vScale = 0;
    vScaleRandom = pScaleRandom;
    vDamp = pDamp;
    vNB = 0;
    vBlendMode = pBlendMode;
    if (vBlendMode != "normal") setBlendMode(vBlendMode);
    if (pRotation.isNumber()) {
        vRotation = false;
        vRotationSaved = pRotation.toNumber();
    } else {
        vRotation = pRotation.toBool();
        vRotationSaved = 0;
    }
    vNBFramesDuration = vNBTotalFramesDuration = pNBFramesDuration <= 0 ? -1 : rt::toInt(pNBFramesDuration);
    vRandomFrames = pRandomFrames;
    vRandomSpeed = pRandomSpeed;
    vScaleTime = pScaleTime;
    vActive = true;
}

void particles::update(double pCoef, double pRate) {
    if (!vActive) return;
    // NaN is replaced first because std::clamp would let it through.
    double c = std::clamp(std::isnan(pCoef) ? 1.0 : pCoef, 0.25, 4.0);
    double r = std::clamp(std::isnan(pRate) ? 1.0 : pRate, 0.1, 2.0);

    for (size_t i = 0; i < vParticleList.size();) {
        std::shared_ptr<particle> p = vParticleList[i];
        p->vNBFramesDuration -= c;
        if (p->vNBFramesDuration <= 0) {
            p->vActive = false;
            if (p->parent() == this) removeChild(p.get());
            p->destroy();
            vParticleList.erase(vParticleList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (vScaleTime > 0 && p->vTotalFrames > 0) {
            double t = p->vNBFramesDuration / p->vTotalFrames;
            if (t < vScaleTime) {
                // With vScaleTime 0.5 and a life of 60, 15 frames left give t = 0.25 and k = 0.75.
                // The radius shrinks along with the scale, which keeps the centre in place.
                double k = easeOut(t / vScaleTime, 0, 1, 1);
                p->setScaleX(k * p->vScaleSaved);
                p->setScaleY(k * p->vScaleSaved);
                p->vRadius = k * p->vScaleSaved * p->vRadiusSaved;
                if (!vRotation) {
                    p->vTX = -p->vRadius * std::cos(kQuarterTurn + p->vAngleStart);
                    p->vTY = -p->vRadius * std::sin(kQuarterTurn + p->vAngleStart);
                }
            }
        }
        if (vRotation) {
            if (vRandomSpeed) p->vAngleStart += c * p->vAngle;
            else p->vAngleStart = std::atan2(p->vSpeedY, p->vSpeedX);
            p->vTX = -p->vRadius * std::cos(kQuarterTurn + p->vAngleStart);
            p->vTY = -p->vRadius * std::sin(kQuarterTurn + p->vAngleStart);
            p->setRotation(p->vAngleStart * 180 / std::numbers::pi);
            p->vAngle *= vDamp;
        }
        p->vX += c * p->vSpeedX;
        p->vY += c * p->vSpeedY;
        p->setX(p->vX + p->vTX);
        p->setY(p->vY + p->vTY);
        // Damping and gravity act once per step, whatever the coefficient.
        p->vSpeedX *= vDamp;
        p->vSpeedY = p->vSpeedY * vDamp + vGravity;
        ++i;
    }

    // Ends the emitter once the total is counted and no particle is left; the manager removes it
    // on a later pass.
    if (vNB >= vNBTotal && vNBTotal != -1 && vParticleList.empty()) {
        vActive = false;
        return;
    }
    // vCurrentFrame is an int, so adding a fraction such as 0.5 would be cut off each time and the
    // counter would stand still; a step below 1 therefore counts as 1.
    vCurrentFrame = c < 1 ? vCurrentFrame + 1 : rt::toInt(vCurrentFrame + c);
    if (vCurrentFrame < vNBFramesWait || !(vNB <= vNBTotal || vNBTotal < 0)) return;
    vCurrentFrame = 0;
    int n = rt::toInt(rt::roundHalfUp(r * vNBByFrames));
    int m = rt::toInt(rt::roundHalfUp(r * vNBTotal));
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        // Counts even when nothing is spawned. At rate 0.5 a total of 40 spawns 20, and vNB must
        // still reach 40 for the emitter to end.
        ++vNB;
        if (vNBTotal < 0 || (m >= 1 && vNB <= m)) spawn();
    }
}

void particles::spawn() {
    if (vBitmapMk2.empty()) return;
    size_t which =
        std::min(static_cast<size_t>(rt::randomUnit() * static_cast<double>(vBitmapMk2.size())), vBitmapMk2.size() - 1);
    std::shared_ptr<mcToBitmapMk2> converter = vBitmapMk2[which];
    int frames = std::max(1, static_cast<int>(converter->vOrderTab.size()));
    int frame = 1;
    if (vRandomFrames.isBool() && vRandomFrames.toBool())
        frame = 1 + std::min(rt::toInt(rt::randomUnit() * frames), frames - 1);
    else if (vRandomFrames.isNumber()) frame = rt::toInt(vRandomFrames.toNumber());
    std::shared_ptr<bitmapObject> record = converter->getBitmapObject(frame);
    // A converter released meanwhile has nothing left to show.
    if (!record || !record->vBD || record->vBD->disposed()) return;

    auto p = rt::make<particle>(record->vBD);
    vParticleList.push_back(p);
    p->vFrame = frame;
    p->vBitmapMk2 = converter;

    double u = rt::randomUnit(), v = rt::randomUnit();
    if (auto* target = vTargetObject.get()) {
        // Measured anew for each particle, so spawning follows a target that moves or changes
        // size.
        rt::Rectangle b = target->getBounds(vParent.get());
        vRandomX = b.width;
        vRandomY = b.height;
        p->vX = b.x + vRandomX * u;
        p->vY = b.y + vRandomY * v;
    } else {
        p->vX = -vRandomX / 2 + vRandomX * u;
        p->vY = -vRandomY / 2 + vRandomY * v;
    }
    if (vRandomSpeed) {
        p->vSpeedX = vSpeedXMin + rt::randomUnit() * (vSpeedXMax - vSpeedXMin);
        p->vSpeedY = vSpeedYMin + rt::randomUnit() * (vSpeedYMax - vSpeedYMin);
    } else {
        // The speed follows the spawn point: the left edge gets the minimum, the right the maximum.
        double a = vRandomX > 0 ? u : rt::randomUnit();
        // A fraction of 0.75 between -10 and 10 gives 5. An area without width has no edges to
        // follow, so a fresh random fraction is used.
        p->vSpeedX = vSpeedXMin + a * (vSpeedXMax - vSpeedXMin);
        double b = vRandomY > 0 ? v : rt::randomUnit();
        p->vSpeedY = vSpeedYMin + b * (vSpeedYMax - vSpeedYMin);
    }
    p->vScaleSaved = vScale * (1 - rt::randomUnit() * vScaleRandom);
    p->setScaleX(p->vScaleSaved);
    p->setScaleY(p->vScaleSaved);
    p->vRX = record->vX;
    p->vRY = record->vY;

    if (vRotation && vRandomSpeed) {
        p->vAngleStart = rt::randomUnit() * 2 * std::numbers::pi;
        double speed = std::sqrt(p->vSpeedX * p->vSpeedX + p->vSpeedY * p->vSpeedY);
        // The spin is at most as many degrees per frame as the speed: 10 gives up to 10, in either
        // direction.
        p->vAngle = speed * rt::randomUnit() * std::numbers::pi / 180;
        if (rt::randomUnit() < 0.5) p->vAngle = -p->vAngle;
    } else if (vRotation) {
        p->vAngleStart = std::atan2(p->vSpeedY, p->vSpeedX);
        p->vAngle = 0;
    } else {
        p->vAngleStart = vRotationSaved * std::numbers::pi / 180;
        p->vAngle = 0;
    }
    // The corner of the bitmap turns round the particle's centre. A scale of 0 shows
    // nothing and gets no radius (instead of an infinite one).
    double offset = std::sqrt(p->vRX * p->vRX + p->vRY * p->vRY);
    // Taking vScale out lets each particle's own scale be applied: offset 10 at vScale 0.5 is
    // stored as 20, and scale 0.4 makes it 8.
    p->vRadiusSaved = vScale != 0 && std::isfinite(offset / vScale) ? offset / vScale : 0;
    p->vRadius = p->vRadiusSaved * p->vScaleSaved;
    p->vTX = -p->vRadius * std::cos(kQuarterTurn + p->vAngleStart);
    p->vTY = -p->vRadius * std::sin(kQuarterTurn + p->vAngleStart);
    p->setRotation(p->vAngleStart * 180 / std::numbers::pi);

    int life = vNBFramesDuration == -1 ? frames : vNBFramesDuration;
    p->vNBFramesDuration = life;
    p->vTotalFrames = life;
    p->setX(p->vX + p->vTX);
    p->setY(p->vY + p->vTY);
    addChild(p);
}

// Without pClear the living particles play out, and update() ends the emitter after the last one.
void particles::stopParticles(bool pClear) {
    if (pClear) {
        for (auto& p : vParticleList) {
            if (p->parent() == this) removeChild(p.get());
            p->destroy();
        }
        vParticleList.clear();
        vActive = false;
        vBitmapMk2.clear();
    }
    vNBTotal = 0;
}

void particles::updateTarget(rt::DisplayObjectContainer* pParent, ParticlePosition pPosition) {
    if (pParent) vParent = pParent;
    setPosition(pPosition);
}

void particles::removedFromStage(rt::Event& e) {
    if (e.target() == this) destroy();
}

// May run twice when the manager removes an emitter, first through the removal event and then
// directly; by then the particle list is empty.
void particles::destroy() {
    removeEventListener(rt::Event::REMOVED_FROM_STAGE, rt::Owner(this));
    vActive = false;
    for (auto& p : vParticleList) {
        if (p->parent() == this) removeChild(p.get());
        p->destroy();
    }
    vParticleList.clear();
    setBlendMode(rt::BlendMode::Normal);
    vParent = {};
    vTargetObject = {};
    vNBTotal = 0;
}

}  // namespace torvik
