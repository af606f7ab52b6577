#pragma once
// Plays one turn on the screen: computes it at once from the joined orders, shows both sides'
// arrows for a moment, then moves the displayed bodies along the record over a fixed time
// (the fraction of the record shown is the time since the movement started over its
// duration, whatever the frame rate), plays the recorded events at their time and calls back
// with the turn's result. At the end the displayed bodies take the record's last frame, also
// after a goal, so the next turn starts where the computation left them on every device.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/core/TurnEvent.h"
#include "match/core/VRN_Brob.h"
#include "runtime/display/Sprite.h"
#include "runtime/events/EventDispatcher.h"

namespace match {

class VRN_Main;
class VRN_Compute;

class VRN_Resolution : public rt::Sprite {
public:
    int vTimeStart = 0;
    bool vRunning = true;
    int vWinner = 0;
    VRN_Main* vGame;
    std::vector<BrobPtr> vBrobs;
    std::function<void(int)> vCallback;
    std::unique_ptr<VRN_Compute> vCompute;
    double vDurationPreview = 0.1;
    double vDurationRun = 1.0;

    VRN_Resolution(VRN_Main* game, const std::string& orders, std::function<void(int)> callback);
    ~VRN_Resolution() override;
    std::string className() const override { return "VRN_Resolution"; }

    void startRun();
    void stopRunning();
    void onFrame(rt::Event* event = nullptr);
    void executeEvent(const TurnEvent& event);
    void endResolution();

private:
    rt::ListenerId vFrameListener = 0;
    void removeFrameListener();
};

}  // namespace match
