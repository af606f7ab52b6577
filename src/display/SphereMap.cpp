/*
 * Turns a textured sphere a little on each frame event until the object leaves the stage and
 * destroy() releases the sphere; from then on a null v3DSphere makes loop() and setTurning()
 * return at once.
 */
#include "display/SphereMap.h"

#include <cmath>

namespace torvik {

SphereMap::SphereMap(const rt::DisplayObjectPtr& pTexture, const rt::DisplayObjectPtr& pOverlay, double pScale,
                     const std::shared_ptr<rt::DisplayObjectContainer>& pSpots, double pSpeed)
    : vSpeed(pSpeed), vAngle(0) {
    v3DSphere = rt::make<BitmapSphere>(pTexture, pScale, 10, 0, 0, 0, 0, 0, pSpots);
    addChild(v3DSphere);
    if (pOverlay) {
        pOverlay->setScaleX(pScale);
        pOverlay->setScaleY(pScale);
        addChild(pOverlay);
    }
    addEventListener(rt::Event::ENTER_FRAME, this, &SphereMap::loop);
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &SphereMap::onRemoved);
}

SphereMap::~SphereMap() = default;

void SphereMap::loop(rt::Event&) {
    if (!v3DSphere) return;
    vAngle += vSpeed;
    v3DSphere->AbsRotateSphere(0, vAngle, 0);
    // The speed is added again after the sphere was turned: from 0 at speed 0.5 it shows 0.5, then
    // 1.5, then 2.5. The remainder keeps the angle small.
    vAngle = std::fmod(vAngle + vSpeed, 360);
}

void SphereMap::setTurning(bool on) {
    // vTurning mirrors the listener, so a repeated request changes nothing.
    if (!v3DSphere || on == vTurning) return;
    vTurning = on;
    if (on) addEventListener(rt::Event::ENTER_FRAME, this, &SphereMap::loop);
    else removeEventListener(rt::Event::ENTER_FRAME, this, &SphereMap::loop);
}

void SphereMap::onRemoved(rt::Event& e) {
    if (e.target() == this) destroy(&e);
}

void SphereMap::destroy(rt::Event*) {
    if (v3DSphere) v3DSphere->destroy();
    v3DSphere = nullptr;
    vTurning = false;
    removeEventListener(rt::Event::ENTER_FRAME, this, &SphereMap::loop);
    removeEventListener(rt::Event::REMOVED_FROM_STAGE, this, &SphereMap::onRemoved);
}

}  // namespace torvik
