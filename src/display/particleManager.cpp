/*
 * Creates emitters, adds each to a parent container and a shared list, and steps them from a
 * single ENTER_FRAME handler. startParticles() passes its settings on with the counts scaled by
 * vCoef, while showParticles() works the settings out from a size and a direction. Both then call
 * startLoop(), which registers the handler unless it is running. loop() turns elapsed time into a
 * smoothed frame count, updates active emitters, removes inactive ones and unregisters itself when
 * the list is empty.
 */
#include "display/particleManager.h"

#include <cmath>

#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/value/Numbers.h"

namespace torvik {

namespace {

// Spinning particles, or a fixed orientation by direction (down: 180 degrees, up: 0).
[[gnu::noinline]] rt::Value presetRotation(bool spin, int direction) {
    // The type matters: particles::startParticles() reads a number as a fixed angle and a boolean
    // as turning on or off.
    if (spin) return rt::Value(true);
    if (direction == 1) return rt::Value(180);
    if (direction == 0) return rt::Value(0);
    return rt::Value(false);
}

}  // namespace

particleManager::~particleManager() = default;

namespace {

struct ManagerState {
    std::shared_ptr<particleManager> current;
};

}  // namespace

std::shared_ptr<particleManager> particleManager::getInstance() {
    // One manager per host, made on first use and ended with its host; it runs on the
    // host's frames, so there is none without one (std::logic_error).
    ManagerState& state = rt::Host::require("particleManager.getInstance").state<ManagerState>();
    if (!state.current) state.current = rt::make<particleManager>();
    return state.current;
}

std::shared_ptr<particles> particleManager::addEmitter(rt::DisplayObjectContainer* pParent) {
    auto emitter = rt::make<particles>();
    vParticlesList.push_back(emitter);
    pParent->addChild(emitter);
    return emitter;
}

// A running loop keeps its clock; a fresh start sets it to now, so idle time is not counted as
// elapsed frames.
void particleManager::startLoop(rt::DisplayObjectContainer* pParent) {
    if (vActive) return;
    vActive = true;
    if (pParent && pParent->stage()) vFPS = pParent->stage()->frameRate();
    vTimerDT = rt::nowMs();
    addEventListener(rt::Event::ENTER_FRAME, this, &particleManager::loop);
}

std::shared_ptr<particles> particleManager::startParticles(
    rt::DisplayObjectContainer* pParent, ParticlePosition pPosition, ParticleArt pArt, int pNBByFrames,
    int pNBFramesWait, int pNBTotal, int pNBFramesDuration, double pScaleTime, const rt::Value& pRandomFrames,
    double pScale, double pScaleRandom, double pGravity, double pSpeedXMax, double pSpeedXMin, double pSpeedYMax,
    double pSpeedYMin, double pDamp, const std::string& pBlendMode, const rt::Value& pRotation, bool pRandomSpeed) {
    int perBurst = rt::toInt(pNBByFrames * vCoef);
    if (perBurst == 0 || !pParent) return nullptr;
    auto emitter = addEmitter(pParent);
    emitter->startParticles(pParent, std::move(pPosition), std::move(pArt), perBurst, pNBFramesWait,
                            rt::toInt(pNBTotal * vCoef), static_cast<double>(pNBFramesDuration), pScaleTime,
                            pRandomFrames, pScale, pScaleRandom, pGravity, pSpeedXMax, pSpeedXMin, pSpeedYMax,
                            pSpeedYMin, pDamp, pBlendMode, pRotation, pRandomSpeed);
    startLoop(pParent);
    return emitter;
}

std::shared_ptr<particles> particleManager::showParticles(rt::DisplayObjectContainer* pParent,
                                                          ParticlePosition pPosition, ParticleArt pArt, double pSize,
                                                          int pDirection, bool pFlagA, bool pFlagB, bool pSpin,
                                                          bool pLoop, double pSpeed) {
    double s = vCoef * pSize;
    int total = rt::toInt(40 * s);
    int perBurst = rt::toInt(total * 0.25);
    if (perBurst == 0 || !pParent) return nullptr;
    // With s = 1 there are 40 particles in bursts of 10, and V is 10. Downwards then gives
    // vertical speeds of 6 to 15 with gravity -0.5, upwards -15 to -6 with 0.5, so gravity works
    // against the starting motion in both cases.
    double V = 5 * s + 5;
    double syMin = -V, syMax = V, gravity = 0;
    if (pFlagB && pDirection == 1) {
        syMin = s + 5;
        syMax = 5 * s + 10;
        gravity = -0.5;
    } else if (pFlagB && pDirection == 0) {
        syMin = -(5 * s + 10);
        syMax = -(s + 5);
        gravity = 0.5;
    }
    int wait = pLoop ? rt::toInt(10 - 5 * vCoef) : 0;
    int count = pLoop ? -1 : total;
    double life;
    double sxMin = -V, sxMax = V;
    bool randomSpeed;
    if (pFlagA) {
        life = 20 * s + 40;
        randomSpeed = false;
    } else {
        life = 30 * s + 50;
        sxMin *= 0.5;
        sxMax *= 0.5;
        syMin *= 0.5;
        syMax *= 0.5;
        gravity *= 0.5;
        randomSpeed = true;
    }
    // pSpeed comes last and scales speeds and gravity, not count or life.
    sxMin *= pSpeed;
    sxMax *= pSpeed;
    syMin *= pSpeed;
    syMax *= pSpeed;
    gravity *= pSpeed;
    auto emitter = addEmitter(pParent);
    // This calls the emitter directly because vCoef is already in the counts through s; the
    // manager's own startParticles() would apply it twice.
    emitter->startParticles(pParent, std::move(pPosition), std::move(pArt), perBurst, wait, count, life, 0.5, true, 1,
                            0.25, gravity, sxMax, sxMin, syMax, syMin, 0.98, "normal",
                            presetRotation(pSpin, pDirection), randomSpeed);
    startLoop(pParent);
    return emitter;
}

void particleManager::loop(rt::Event&) {
    if (vPause) return;
    auto keep = weak_from_this().lock();
    double now = rt::nowMs();
    double frames = (now - vTimerDT) * 0.001 * vFPS;
    // Moves halfway to the measured value to even out jitter: at 60 frames per second, 50 ms is 3
    // frames, so a coefficient of 1 becomes 2. The rate then moves a tenth of the way from 60
    // towards 60 / 2 = 30, giving 57.
    vFPSCoefElastic = (frames - vFPSCoef) * 0.5;
    vFPSCoef += vFPSCoefElastic;
    // Two handler runs in the same millisecond would make the rate infinite: it is kept.
    if (vFPSCoef > 1e-9) {
        vFPSElastic = (vFPS / vFPSCoef - vRealFPS) * 0.1;
        vRealFPS += vFPSElastic;
    }
    vTimerDT = now;
    for (size_t i = 0; i < vParticlesList.size();) {
        // This copy keeps the emitter alive through its removal from the parent and the list.
        // After an erase i stays put, since the next emitter has moved into its place.
        std::shared_ptr<particles> emitter = vParticlesList[i];
        if (emitter && emitter->vActive) {
            emitter->update(vFPSCoef, rt::roundHalfUp(vRealFPS) / vFPS);
            ++i;
            continue;
        }
        if (emitter) {
            if (auto* parent = emitter->parent()) parent->removeChild(emitter.get());
            emitter->destroy();
        }
        vParticlesList.erase(vParticlesList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (vParticlesList.empty()) {
        vActive = false;
        removeEventListener(rt::Event::ENTER_FRAME, this, &particleManager::loop);
    }
}

// Emitters stay in the list here; loop() takes them out once they are inactive.
void particleManager::stopParticles(bool pClear) {
    for (auto& emitter : vParticlesList)
        if (emitter) emitter->stopParticles(pClear);
}

void particleManager::destroy() {
    removeEventListener(rt::Event::ENTER_FRAME, this, &particleManager::loop);
    vActive = false;
    // The list is moved out first, so code run by the removals cannot change the one being walked.
    auto list = std::move(vParticlesList);
    vParticlesList.clear();
    for (auto& emitter : list) {
        if (!emitter) continue;
        if (auto* parent = emitter->parent()) parent->removeChild(emitter.get());
        emitter->destroy();
    }
}

}  // namespace torvik
