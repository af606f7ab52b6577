#include "screens/team/AddIcon.h"

#include "app/Global.h"
#include "app/Raster.h"
#include "runtime/host/Host.h"
#include "runtime/tween/Tween.h"

namespace {

double uniform() {
    rt::Host* host = rt::Host::current();
    return host ? host->random() : 0.5;
}

constexpr double SPREAD = 150;

}  // namespace

AddIcon::AddIcon(rt::DisplayObjectContainer* parent, std::string iconImage, rt::Point from, rt::Point dest,
                 std::function<void()> callback, double scale)
    : vParent(parent), vCallback(std::move(callback)), vIconImage(std::move(iconImage)), vScale(scale) {
    vFrom = rt::Point(from.x + (uniform() - 0.5) * SPREAD, from.y + (uniform() - 0.5) * SPREAD);
    vDest = dest;
    vDelay = uniform() * 0.5;
    vGlobalDelay += vDelay * 0.25;
    // Drawn only once it shows.
    setScaleX(0);
    setScaleY(0);
    setMouseEnabled(false);
    setMouseChildren(false);
}

std::shared_ptr<AddIcon> AddIcon::create(rt::DisplayObjectContainer& parent, const std::string& iconImage,
                                         rt::Point from, rt::Point dest, std::function<void()> callback, double scale) {
    auto icon = rt::make<AddIcon>(&parent, iconImage, from, dest, std::move(callback), scale);
    parent.addChild(icon);
    // An icon in flight keeps itself until it has arrived: a parent emptied meanwhile (a screen
    // rebuilt, the bar redrawn) does not cost the owner the arrival its counter waits for.
    rt::Tween::delayedCall(vGlobalDelay, nullptr, [icon] { icon->showIcon(); });
    return icon;
}

void AddIcon::showIcon() {
    vGlobalDelay -= vDelay * 0.25;
    if (vGlobalDelay < 0) vGlobalDelay = 0;
    std::shared_ptr<torvik::mcToBitmapMk2> image;
    if (Global::vImages) {
        auto it = Global::vImages->find(vIconImage);
        if (it != Global::vImages->end()) image = it->second;
    }
    vIcon = image ? raster::show(image) : rt::make<rt::Sprite>();
    vIcon->setScaleX(vScale);
    vIcon->setScaleY(vScale);
    addChild(vIcon);
    setX(vFrom.x);
    setY(vFrom.y);
    rt::Tween::to(rt::TweenTarget(this), 0.9,
                  rt::TweenVars()
                      .set("x", vDest.x)
                      .set("y", vDest.y)
                      .withDelay(0.3)
                      .withEase(rt::Ease::expoIn)
                      .withOnComplete([self = std::static_pointer_cast<AddIcon>(shared())] { self->finish(); }));
    rt::Tween::to(rt::TweenTarget(this), 0.5,
                  rt::TweenVars().set("scaleX", 1).set("scaleY", 1).withEase(rt::Ease::quadOut));
    rt::Tween::to(rt::TweenTarget(vIcon.get()), 0.2,
                  rt::TweenVars()
                      .set("x", (uniform() - 0.5) * SPREAD)
                      .set("y", (uniform() - 0.5) * SPREAD)
                      .withEase(rt::Ease::expoOut));
    rt::Tween::to(rt::TweenTarget(vIcon.get()), 1.1,
                  rt::TweenVars().set("x", 0).set("y", 0).withDelay(0.2).withEase(rt::Ease::expoIn));
}

void AddIcon::finish() {
    if (vFinished) return;
    vFinished = true;
    auto keep = weak_from_this().lock();
    if (parent()) parent()->removeChild(this);
    if (vCallback) vCallback();
}
