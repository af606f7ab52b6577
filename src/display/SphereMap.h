#pragma once
// A spinning textured sphere: one BitmapSphere (tilted 10 degrees towards the viewer), an
// optional flat overlay at the same scale above it, and a turn about the vertical axis on
// every frame (twice the speed in degrees per frame). It stops and frees the sphere when it
// leaves the stage. The loading screen shows the spinning earth with it.
#include <memory>
#include <string>

#include "display/BitmapSphere.h"
#include "runtime/display/Sprite.h"

namespace torvik {

class SphereMap : public rt::Sprite {
public:
    SphereMap(const rt::DisplayObjectPtr& pTexture, const rt::DisplayObjectPtr& pOverlay, double pScale,
              const std::shared_ptr<rt::DisplayObjectContainer>& pSpots = nullptr, double pSpeed = 0.5);
    ~SphereMap() override;
    std::string className() const override { return "SphereMap"; }

    std::shared_ptr<BitmapSphere> v3DSphere;
    double vSpeed = 0.5;
    double vAngle = 0;

    void loop(rt::Event& e);
    // Stops or starts the turn (the sphere keeps its angle); a sphere that turns not is at
    // rest: no frame listener keeps the game awake for it.
    void setTurning(bool on);
    // Stops spinning and frees the sphere; a second call does nothing.
    void destroy(rt::Event* e = nullptr);

private:
    void onRemoved(rt::Event& e);
    bool vTurning = true;
};

}  // namespace torvik
