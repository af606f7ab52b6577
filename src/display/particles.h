#pragma once
// One particle emitter: a sprite placed in a container that spawns particles in bursts,
// moves them (speed, damping, gravity, spin), shrinks them at the end of their life and
// removes them. The particle manager drives it with the number of nominal frames that
// passed and the ratio of measured to nominal frame rate; when the display runs slow,
// bursts and totals shrink in proportion and motion keeps its speed in time.
//
// An emitter ends when it has emitted its total and its last particle died (the manager
// then removes it), or at once when its container leaves the stage.
#include <memory>
#include <string>
#include <vector>

#include "display/ParticleArgs.h"
#include "display/WeakRef.h"
#include "display/particle.h"
#include "runtime/display/Sprite.h"
#include "runtime/value/Value.h"

namespace torvik {

class particles : public rt::Sprite {
public:
    particles();
    ~particles() override;
    std::string className() const override { return "particles"; }

    double vGravity = rt::NaN;
    int vNBByFrames = 0;
    int vNBFramesWait = 0;
    int vNBFramesDuration = 0;  // -1: as many frames as the converter has
    int vNBTotalFramesDuration = 0;
    int vCurrentFrame = 0;
    int vNBTotal = 0;  // -1: endless
    int vNB = 0;
    double vRandomX = rt::NaN, vRandomY = rt::NaN;
    double vSpeedXMax = rt::NaN, vSpeedXMin = rt::NaN, vSpeedYMax = rt::NaN, vSpeedYMin = rt::NaN;
    std::vector<std::shared_ptr<particle>> vParticleList;
    double vDamp = rt::NaN;
    double vScale = rt::NaN;
    double vScaleRandom = rt::NaN;
    std::string vBlendMode;
    bool vRotation = false;
    double vRotationSaved = rt::NaN;
    WeakRef<rt::DisplayObjectContainer> vParent;
    bool vActive = false;
    std::vector<std::shared_ptr<mcToBitmapMk2>> vBitmapMk2;
    WeakRef<rt::DisplayObject> vTargetObject;
    bool vRandomSpeed = true;
    rt::Value vRandomFrames;
    double vScaleTime = rt::NaN;

    static constexpr unsigned power = 1;
    // The quadratic easing equations (t, b, c, d).
    static double easeIn(double t, double b, double c, double d);
    static double easeOut(double t, double b, double c, double d);
    static double easeInOut(double t, double b, double c, double d);

    // The twenty settings, in order: container, position, art, particles per burst, frames
    // between bursts, total (-1 endless), life in frames (0 or less: the art's frame count),
    // shrinking fraction, frame choice (true: random, a number: that frame), scale, scale
    // randomness, gravity, speed x max/min, speed y max/min, damping, blend mode, rotation
    // (true: turn with the motion or spin, a number: fixed degrees), random speeds.
    void startParticles(rt::DisplayObjectContainer* pParent, ParticlePosition pPosition, ParticleArt pArt,
                        int pNBByFrames = 1, int pNBFramesWait = 0, int pNBTotal = 0, double pNBFramesDuration = 0,
                        double pScaleTime = 0, const rt::Value& pRandomFrames = true, double pScale = 1,
                        double pScaleRandom = 0.5, double pGravity = 0, double pSpeedXMax = 0, double pSpeedXMin = 0,
                        double pSpeedYMax = 0, double pSpeedYMin = 0, double pDamp = 0.98,
                        const std::string& pBlendMode = "normal", const rt::Value& pRotation = false,
                        bool pRandomSpeed = true);
    // No further bursts; with clear the living particles go at once too.
    void stopParticles(bool pClear = true);
    // One step: pCoef nominal frames passed (clamped to 0.25..4), pRate the measured to
    // nominal frame rate (clamped to 0.1..2).
    void update(double pCoef = 1, double pRate = 1);
    void updateSpeeds(double = 0, double = 0, double = 0, double = 0) {}
    void updateTarget(rt::DisplayObjectContainer* pParent = nullptr, ParticlePosition pPosition = {});
    void removedFromStage(rt::Event& e);
    // Releases every particle; the emitter is inactive afterwards. A second call does nothing more.
    void destroy();

private:
    void setPosition(const ParticlePosition& pPosition);
    void spawn();
};

}  // namespace torvik
