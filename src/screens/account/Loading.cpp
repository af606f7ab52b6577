#include "screens/account/Loading.h"

#include "app/Global.h"
#include "art/ArtClasses.h"
#include "display/SphereMap.h"
#include "screens/ScreenKit.h"

namespace {

constexpr double EARTH_SCALE = 4.8;
constexpr double EARTH_SPEED = 0.5;
constexpr double LOGO_SCALE = 2;
constexpr double CREDITS_FROM_BOTTOM = 52;

// Adds the object at (x, y), then shifts it by the fractions of the screen's extra margin.
void place(rt::DisplayObjectContainer& parent, const rt::DisplayObjectPtr& object, double x, double y, double fx,
           double fy) {
    if (!object) return;
    object->setX(x);
    object->setY(y);
    parent.addChild(object);
    Global::adjustPos(*object, fx, fy);
}

}  // namespace

void Loading::init() {
    const double W = Global::vSize.x;
    const double H = Global::vSize.y;
    place(*this, symbols::BG_Textured::create(), 0.5 * W, 0.5 * H, 0, 0);

    auto spots = symbols::sprites360::create();
    auto earth = rt::make<torvik::SphereMap>(symbols::earth360::create(), symbols::earth2d::create(), EARTH_SCALE,
                                             spots, EARTH_SPEED);
    place(*this, earth, 0.5 * W, 0.42 * H, 0, -0.5);

    auto logo = symbols::Logo_Vexlane::create();
    if (logo) {
        logo->setScaleX(LOGO_SCALE);
        logo->setScaleY(LOGO_SCALE);
    }
    place(*this, logo, 0.5 * W, 0.8 * H, 0, 0.5);
    place(*this, symbols::Logo_Credits::create(), 0.5 * W, H - CREDITS_FROM_BOTTOM, 0, 1);

    auto invite = symbols::Logo_Invite::create();
    if (invite) {
        place(*this, invite, invite->x(), invite->y(), -1, -1);
        screenkit::setHtml(invite->txtInvite, "<b>" + Global::getText("txtLoadingInvite") + "<br>" +
                                                  Global::getText("txtLoadingConnection") + "</b>");
    }
    Global::vLoading = std::dynamic_pointer_cast<MenuXXX>(shared());
}

void Loading::addInfo(const std::string&) {}
