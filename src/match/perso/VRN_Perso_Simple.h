#pragma once
// The flat graphic: one rasterised clip of the body's art ("brob_team<side>_pos<slot>" of the
// match's images). The ball always uses it, with a texture that rolls inside a round mask;
// pieces use it when flat graphics are chosen.
#include <memory>

#include "match/perso/VRN_Perso.h"

namespace torvik {
class bitmapClip;
}

namespace match {

class VRN_Perso_Simple : public VRN_Perso {
public:
    explicit VRN_Perso_Simple(PersoGame* pGame = nullptr, bool p3D = false);

    std::shared_ptr<rt::MovieClip> vGrafInside;
    std::shared_ptr<torvik::bitmapClip> vGrafClip;
    double vOldX = 0, vOldY = 0;
    std::shared_ptr<rt::DisplayObject> vHighlight;

    void init(const BrobPtr& pBody) override;
    void rotationInside(double pAngle) override;
    void setHighlight(bool pOn) override;
    void onRefreshPos() override;
    // The ball's texture tile (31.9 by 55.3 at scale 1).
    static constexpr double TILE_W = 31.9;
    static constexpr double TILE_H = 55.3;

private:
    std::shared_ptr<rt::DisplayObject> texture() const;
};

}  // namespace match
