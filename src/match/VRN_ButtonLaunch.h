#pragma once
// The launch button of one order phase: a countdown gauge (the match image "button_gauge") on
// the HUD layer. A tap, or the end of its 12-second countdown, plays the button sound and
// calls the launch callback once. Ticks sound when 6, 5, 4, 3, 2.5, 2, 1.5, 1 and 0.5 seconds
// are left, at most one per frame. Every listener, tween and delayed call belongs to the
// button and ends with destroy.
#include <functional>
#include <memory>
#include <vector>

#include "runtime/events/EventDispatcher.h"
#include "runtime/events/Lifetime.h"

namespace torvik {
class bitmapClip;
}

namespace match {

class VRN_Main;

class VRN_ButtonLaunch : public rt::Lifetime, public std::enable_shared_from_this<VRN_ButtonLaunch> {
public:
    static constexpr int COUNTDOWN = 12;

    int vTimer = COUNTDOWN;
    int vTime0 = 0;
    bool vRunning = false;
    int vTickTimedIndex = -2;
    VRN_Main* vGame;
    std::shared_ptr<torvik::bitmapClip> vGraf;
    std::function<void()> vCallback;
    std::vector<double> vTickTimed{0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6};

    // The time argument is the HUD's turn time; the countdown is 12 seconds on every turn.
    VRN_ButtonLaunch(VRN_Main* game, double time, std::function<void()> callback);
    ~VRN_ButtonLaunch() override;

    // Places the gauge and starts the countdown (call once, right after construction).
    void launchButton();
    void onFrame();
    void onAction();
    void destroyListeners();
    void setUnlimited();
    void doBump();
    void remove();
    void destroy();

private:
    std::vector<rt::ListenerId> vListeners;
    rt::ListenerId vFrameListener = 0;
};

}  // namespace match
