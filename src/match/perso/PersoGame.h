#pragma once
// What a piece graphic needs of the running match. The match controller (VRN_Main) provides
// it; a menu figure has none.
#include <memory>
#include <string>

#include "runtime/display/DisplayObjectContainer.h"

namespace torvik {
class mcToBitmapMk2;
}

namespace match {

class PersoGame {
public:
    virtual ~PersoGame() = default;
    // The field is shown mirrored through its centre to the side-2 player (VRN_Main.isReverse).
    virtual bool persoReverse() const = 0;
    // The match's rasterised image of that name (VRN_Main.vImages: "brob_team1_pos2",
    // "particle_smoke"), or null.
    virtual std::shared_ptr<torvik::mcToBitmapMk2> persoImage(const std::string& pName) const = 0;
    // The layer the piece graphics stand on (VRN_Main.layerPlayers), where their bursts go.
    virtual rt::DisplayObjectContainer* persoLayer() const = 0;
    // Plays a sound of the game's sound table by its event name ("koSFX").
    virtual void persoSound(const std::string& pName) = 0;
};

}  // namespace match
