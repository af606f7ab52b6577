/*
 * Shows a body as one bitmap clip inside a container, so that turning and ball scaling act on the
 * container and leave the object's own position alone. For team 3, init also hangs a mask on the
 * clip's texture and records the starting position. From then on onRefreshPos shifts the texture
 * by the distance moved since the previous call, which makes the ball seem to roll.
 */
#include "match/perso/VRN_Perso_Simple.h"

#include <cmath>

#include "app/Global.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "runtime/artlib/ArtLibrary.h"

namespace match {

VRN_Perso_Simple::VRN_Perso_Simple(PersoGame* pGame, bool p3D) : VRN_Perso(pGame, p3D) { vName = "Simple"; }

void VRN_Perso_Simple::init(const BrobPtr& pBody) {
    VRN_Perso::init(pBody);
    vGrafInside = rt::make<rt::MovieClip>();
    addChild(vGrafInside);
    std::string name = "brob_team" + std::to_string(vTeam) + "_pos" + std::to_string(vSlot);
    auto image = vGame ? vGame->persoImage(name) : nullptr;
    if (!image) Global::myTrace("VRN_Perso_Simple.init no image pName=" + name);
    vGrafClip = rt::make<torvik::bitmapClip>(image, "stop");
    if (vTeam == 3) {
        vGrafInside->setScaleX(VRN_Brob::BALL_SIZE_COEF);
        vGrafInside->setScaleY(VRN_Brob::BALL_SIZE_COEF);
        auto mask = rt::ArtLibrary::create("GameBallMask");
        auto tex = texture();
        if (mask && tex) {
            // The index is capped by the child count, since an empty clip has no index 1.
            vGrafClip->addChildAt(mask, std::min(1, vGrafClip->numChildren()));
            tex->setMask(mask);
        }
        // Starting point for the first refresh; without it the texture would jump by the whole
        // distance from the origin.
        vOldX = x();
        vOldY = y();
    }
    vGrafInside->addChild(vGrafClip);
}

std::shared_ptr<rt::DisplayObject> VRN_Perso_Simple::texture() const {
    if (!vGrafClip) return nullptr;
    if (auto part = vGrafClip->part("mcTexture")) return part;
    return vGrafClip->getChildByName("mcTexture");
}

void VRN_Perso_Simple::rotationInside(double pAngle) {
    if (vGrafInside) vGrafInside->setRotation(pAngle);
}

void VRN_Perso_Simple::setHighlight(bool pOn) {
    // Built once, at the first switch-on, and afterwards only shown or hidden; index 0 keeps it
    // behind the figure.
    if (pOn && !vHighlight) {
        vHighlight = rt::ArtLibrary::create("ErgoBrobHighlight");
        if (vHighlight) {
            vHighlight->setScaleX(vCoefMass);
            vHighlight->setScaleY(vCoefMass);
            addChildAt(vHighlight, 0);
        }
    }
    if (vHighlight) vHighlight->setVisible(pOn);
}

void VRN_Perso_Simple::onRefreshPos() {
    if (auto tex = texture()) {
        // At scale 1, a texture at 30 with a move from 100 to 105 gives 35, which wraps to 3.1.
        double s = tex->scaleX();
        // The remainder keeps the sign of the dividend; a zero tile (scale 0) leaves it be.
        if (s * TILE_W != 0) tex->setX(std::fmod(tex->x() - (vOldX - x()), s * TILE_W));
        if (s * TILE_H != 0) tex->setY(std::fmod(tex->y() - (vOldY - y()), s * TILE_H));
    }
    vOldX = x();
    vOldY = y();
}

}  // namespace match
