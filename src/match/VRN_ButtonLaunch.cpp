/*
 * Runs the launch gauge from slide-in to removal. launchButton arms a tap listener and a frame
 * listener; a tap or an expired countdown leads to onAction, where vRunning lets just the first of
 * them through before the listeners are dropped and the callback is called. remove slides the
 * gauge out and then calls destroy, which also runs when the gauge leaves the stage. The listeners
 * capture a raw this, so they have to be gone before the object is.
 */
#include "match/VRN_ButtonLaunch.h"

#include <cmath>

#include "app/Global.h"
#include "app/SoundList.h"
#include "display/bitmapClip.h"
#include "match/VRN_Main.h"
#include "runtime/host/Host.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/tween/Tween.h"

namespace match {

VRN_ButtonLaunch::VRN_ButtonLaunch(VRN_Main* game, double, std::function<void()> callback)
    : vGame(game), vCallback(std::move(callback)) {
    vGraf = rt::make<torvik::bitmapClip>(vGame->image("button_gauge"), "stop");
    vGraf->gotoAndStop(1);
    vGraf->setName("mcButtonLaunch");
    vGraf->setX(Global::vSize.x * 0.5);
    vGraf->setY(0);
    if (vGame->layerInterface) vGame->layerInterface->addChild(vGraf);
    vGraf->setMouseChildren(true);
    vGraf->setMouseEnabled(true);
}

VRN_ButtonLaunch::~VRN_ButtonLaunch() {
    destroyListeners();
    if (vGraf && vGraf->parent()) vGraf->parent()->removeChild(vGraf.get());
}

void VRN_ButtonLaunch::launchButton() {
    if (!vGraf) return;
    rt::Owner me(static_cast<const rt::Lifetime*>(this));
    const std::string& tap = rt::Capabilities::isDebugger() ? rt::MouseEvent::CLICK : rt::TouchEvent::TOUCH_TAP;
    vListeners.push_back(vGraf->addEventListener(tap, me, [this](rt::Event&) { onAction(); }));
    vListeners.push_back(vGraf->addEventListener(rt::Event::REMOVED_FROM_STAGE, me, [this](rt::Event&) { destroy(); }));
    vTime0 = rt::getTimer();
    vRunning = true;
    vFrameListener = vGraf->addEventListener(rt::Event::ENTER_FRAME, me, [this](rt::Event&) { onFrame(); });
    double x = vGraf->x();
    // The tween runs from the given value to the present one, so the gauge starts 120 to the right
    // and slides in to x.
    rt::Tween::from(vGraf, 0.3, rt::TweenVars().set("x", x + 120));
}

void VRN_ButtonLaunch::onFrame() {
    if (!vGraf) return;
    double since = rt::getTimer() - vTime0;
    // Whole seconds elapsed, counted down from the start: frames 2 to 13 show seconds 0 to
    // 11 and the launch comes at 12 s, after the tick at half a second left. (Rounding up
    // would launch after 11 s and skip that last tick.)
    int elapsed = static_cast<int>(std::floor(since / 1000));
    if (elapsed >= vTimer) {
        onAction();
        return;
    }
    // -2 means not started: the index begins at the end of the ascending list, at 6 seconds, and
    // walks down. It moves one entry per frame, so after a stall the overdue ticks sound on
    // successive frames.
    if (vTickTimedIndex == -2) vTickTimedIndex = static_cast<int>(vTickTimed.size()) - 1;
    if (vTickTimedIndex >= 0) {
        double left = vTimer - since / 1000;
        if (left <= vTickTimed[static_cast<size_t>(vTickTimedIndex)]) {
            if (Global::vSound) Global::vSound->onTimerTick();
            --vTickTimedIndex;
        }
    }
    vGraf->gotoAndStop(elapsed + 2);
}

void VRN_ButtonLaunch::onAction() {
    if (!vRunning) return;
    if (Global::vSound) Global::vSound->onButton();
    vRunning = false;
    // The listeners go first: the callback may drop this button.
    auto keep = shared_from_this();
    destroyListeners();
    // The local copy keeps the function alive while it runs, even if vCallback is replaced or
    // freed meanwhile.
    if (auto cb = vCallback) cb();
}

void VRN_ButtonLaunch::destroyListeners() {
    if (!vGraf) return;
    for (rt::ListenerId id : vListeners) vGraf->removeEventListener(id);
    vListeners.clear();
    if (vFrameListener) vGraf->removeEventListener(vFrameListener);
    vFrameListener = 0;
}

// Frame 13 is the last one the countdown shows (11 + 2). Without the frame listener nothing counts
// down, and a tap is left as the way to launch.
void VRN_ButtonLaunch::setUnlimited() {
    if (!vGraf) return;
    vGraf->gotoAndStop(13);
    if (vFrameListener) vGraf->removeEventListener(vFrameListener);
    vFrameListener = 0;
}

void VRN_ButtonLaunch::doBump() {
    if (!vGraf) return;
    int count = vGraf->numChildren();
    for (int i = 0; i < count; ++i) {
        // Goes from the topmost child down, with starts 0.03 s apart: of three children, the
        // bottom one starts at 0.06 s.
        auto child = vGraf->getChildAt(count - 1 - i);
        if (!child) continue;
        std::weak_ptr<rt::DisplayObject> weak = child;
        rt::Tween::to(child, 0.2,
                      rt::TweenVars()
                          .set("scaleX", 1.3)
                          .set("scaleY", 1.3)
                          .withDelay(i * 0.03)
                          .withEase(&rt::Ease::quadOut)
                          .ownedBy(rt::Owner(static_cast<const rt::Lifetime*>(this)))
                          .withOnComplete([weak] {
                              if (auto c = weak.lock())
                                  rt::Tween::to(
                                      c, 0.2,
                                      rt::TweenVars().set("scaleX", 1).set("scaleY", 1).withEase(&rt::Ease::quadIn));
                          }));
    }
}

// The delayed destroy is owned by this object, so the caller keeps a reference until the slide is
// over, as VRN_Interface does in vLeavingButtons.
void VRN_ButtonLaunch::remove() {
    if (!vGraf) return;
    rt::Tween::to(vGraf, 0.3, rt::TweenVars().set("x", vGraf->x() + 120));
    rt::Tween::delayedCall(0.3, rt::Owner(static_cast<const rt::Lifetime*>(this)), [this] { destroy(); });
}

void VRN_ButtonLaunch::destroy() {
    destroyListeners();
    rt::Tween::killDelayedCallsTo(rt::Owner(static_cast<const rt::Lifetime*>(this)));
    if (!vGraf) return;
    // vGraf is emptied before the graphic leaves its parent, so a nested or repeated call stops at
    // the check above.
    auto graf = vGraf;
    vGraf.reset();
    rt::Tween::killTweensOf(graf);
    if (graf->parent()) graf->parent()->removeChild(graf.get());
}

}  // namespace match
