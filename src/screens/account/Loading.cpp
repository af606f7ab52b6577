/*
 * Builds the connecting screen back to front, then keeps the earth's motion in step with what lies
 * above the screen. The end of init starts a watch on the parent layer, whose added and removed
 * events lead to onLayerChanged, and leaving the stage ends that watch. The screen must therefore
 * already be in its layer when init runs, or nothing is watched.
 */
#include "screens/account/Loading.h"

#include "app/Global.h"
#include "art/ArtClasses.h"
#include "display/SphereMap.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/events/Event.h"
#include "screens/ScreenKit.h"

namespace {

constexpr double EARTH_SCALE = 4.8;
constexpr double EARTH_SPEED = 0.5;
constexpr double LOGO_SCALE = 2;
constexpr double CREDITS_FROM_BOTTOM = 52;

// Adds the object at (x, y), then shifts it by the fractions of the screen's extra margin.
void place(rt::DisplayObjectContainer& parent, const rt::DisplayObjectPtr& object, double x, double y, double fx,
           double fy) {
    // Art that could not be created is left out, and the rest of the screen is still built.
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
    // On a height of 800 the earth's centre is at 336, before half of the extra margin is taken
    // off.
    place(*this, earth, 0.5 * W, 0.42 * H, 0, -0.5);
    vEarth = earth;

    auto logo = symbols::Logo_Vexlane::create();
    if (logo) {
        logo->setScaleX(LOGO_SCALE);
        logo->setScaleY(LOGO_SCALE);
    }
    place(*this, logo, 0.5 * W, 0.8 * H, 0, 0.5);
    place(*this, symbols::Logo_Credits::create(), 0.5 * W, H - CREDITS_FROM_BOTTOM, 0, 1);

    auto invite = symbols::Logo_Invite::create();
    if (invite) {
        // The invitation keeps the position its own art gives it and is then moved by the full
        // margin on both axes.
        place(*this, invite, invite->x(), invite->y(), -1, -1);
        screenkit::setHtml(invite->txtInvite, "<b>" + Global::getText("txtLoadingInvite") + "<br>" +
                                                  Global::getText("txtLoadingConnection") + "</b>");
    }
    // Login looks at this pointer to decide whether it needs a spinner of its own.
    Global::vLoading = std::dynamic_pointer_cast<MenuXXX>(shared());
    watchLayer(true);
}

void Loading::addInfo(const std::string&) {}

// Drops the former watch before adding a new one, so a second call does not leave two sets of
// listeners. The layer is remembered weakly, which neither keeps it alive nor depends on parent()
// when the watch ends.
void Loading::watchLayer(bool on) {
    if (auto layer = vLayer.lock()) {
        layer->removeEventListener(rt::Event::ADDED, this, &Loading::onLayerChanged);
        layer->removeEventListener(rt::Event::REMOVED, this, &Loading::onLayerChanged);
    }
    vLayer.reset();
    if (!on || !parent()) return;
    vLayer = parent()->weak_from_this();
    parent()->addEventListener(rt::Event::ADDED, this, &Loading::onLayerChanged);
    parent()->addEventListener(rt::Event::REMOVED, this, &Loading::onLayerChanged);
    // A made-up event runs the check once for what already lies above. It is of the added kind so
    // that no child is taken as leaving.
    rt::Event none(rt::Event::ADDED);
    onLayerChanged(none);
}

void Loading::onLayerChanged(rt::Event& event) {
    rt::DisplayObjectContainer* layer = parent();
    if (!vEarth || !layer) return;
    // A child that is leaving is still in the layer while its removal is told.
    const bool leaving = event.type() == rt::Event::REMOVED;
    bool covered = false;
    // Children after this screen's index are drawn over it. With a single box above, its removal
    // event finds it still at the next index but skips it as the target, so the earth turns again.
    for (int i = layer->getChildIndex(this) + 1; i < layer->numChildren(); ++i) {
        rt::DisplayObject* above = layer->getChildAt(i).get();
        if (!(leaving && above == event.target())) covered = true;
    }
    vEarth->setTurning(!covered);
}

void Loading::onStageRemoved() {
    watchLayer(false);
    MenuXXX::onStageRemoved();
}
