#pragma once
// The one particle manager of the game (getInstance(), one per host): it creates emitters in their
// containers, keeps them in a list and drives them all from one frame handler, which
// measures the real frame rate on the runtime's frame clock and tells every emitter how
// many nominal frames passed. Its handler runs only while it has emitters.
#include <memory>
#include <string>
#include <vector>

#include "display/ParticleArgs.h"
#include "display/particles.h"
#include "runtime/display/Sprite.h"
#include "runtime/value/Value.h"

namespace torvik {

class particleManager : public rt::Sprite {
public:
    particleManager() = default;
    ~particleManager() override;
    std::string className() const override { return "particleManager"; }

    static std::shared_ptr<particleManager> getInstance();

    std::vector<std::shared_ptr<particles>> vParticlesList;
    bool vActive = false;
    double vTimerDT = 0;
    double vFPS = 60;
    double vRealFPS = 60;
    double vFPSElastic = rt::NaN;
    double vFPSCoef = 1;
    double vFPSCoefElastic = rt::NaN;
    double vCoef = 1;
    bool vPause = false;
    int vTimersaved = 0;

    void setParticlesCoef(double pCoef = 1) { vCoef = pCoef; }
    // An emitter in the container (see particles::startParticles for the settings), or
    // null when the particle count scaled by vCoef is 0 (or there is no container).
    std::shared_ptr<particles> startParticles(rt::DisplayObjectContainer* pParent, ParticlePosition pPosition = {},
                                              ParticleArt pArt = {}, int pNBByFrames = 1, int pNBFramesWait = 0,
                                              int pNBTotal = 0, int pNBFramesDuration = 0, double pScaleTime = 0,
                                              const rt::Value& pRandomFrames = true, double pScale = 1,
                                              double pScaleRandom = 0.5, double pGravity = 0, double pSpeedXMax = 0,
                                              double pSpeedXMin = 0, double pSpeedYMax = 0, double pSpeedYMin = 0,
                                              double pDamp = 0.98, const std::string& pBlendMode = "normal",
                                              const rt::Value& pRotation = false, bool pRandomSpeed = true);
    // A ready-made burst (or an endless stream with pLoop): size scales the count and the
    // speeds; direction 1 downwards, 0 upwards, else all round.
    std::shared_ptr<particles> showParticles(rt::DisplayObjectContainer* pParent = nullptr,
                                             ParticlePosition pPosition = {}, ParticleArt pArt = {}, double pSize = 1,
                                             int pDirection = -1, bool pFlagA = true, bool pFlagB = true,
                                             bool pSpin = true, bool pLoop = false, double pSpeed = 1);
    // Removes and destroys every emitter and stops the handler.
    void destroy();
    void stopParticles(bool pClear = true);
    void pause() { vPause = true; }
    void resume() { vPause = false; }
    void loop(rt::Event& e);

private:
    std::shared_ptr<particles> addEmitter(rt::DisplayObjectContainer* pParent);
    void startLoop(rt::DisplayObjectContainer* pParent);
};

}  // namespace torvik
