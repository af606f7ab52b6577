#pragma once
// The screen shown while the game connects to the backend: the textured background, the
// spinning earth, the game's logo, the credits and an invitation saying that the game is
// connecting. The shell puts it on the popup layer and takes it away when the next screen
// starts; progress texts sent to it are not shown. The earth turns only while nothing lies
// over the screen in that layer: a box that waits for the player over it (the game server
// cannot be reached) leaves the game at rest.
#include <memory>
#include <string>

#include "app/MenuXXX.h"
#include "app/ScreenLinks.h"

namespace torvik {
class SphereMap;
}

class Loading : public MenuXXX, public LoadingLink {
public:
    Loading() = default;

    void init() override;
    void addInfo(const std::string& text) override;

protected:
    void onStageRemoved() override;

private:
    // Something was added to or is leaving the layer the screen is in.
    void onLayerChanged(rt::Event& event);
    void watchLayer(bool on);

    std::shared_ptr<torvik::SphereMap> vEarth;
    std::weak_ptr<rt::DisplayObject> vLayer;  // the layer watched
};
