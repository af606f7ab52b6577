#pragma once
// The touch controls of one order phase. VRN_Action listens to the raw touch (or mouse) events
// of the whole screen, turns them into touch points in match coordinates for three hooks, and
// drives the aiming preview every frame while it is switched on. VRN_Action_Golf is the scheme
// every match uses: one selected piece at a time, the side's pieces cycled nearest to the ball
// first, a drag that starts after a short hold or a short move, a drag anywhere that continues
// the selected piece's arrow, and a double tap that cancels a piece's order.
#include <memory>
#include <string>
#include <vector>

#include "app/MyTouch.h"
#include "match/core/VRN_Brob.h"
#include "runtime/display/MovieClip.h"
#include "runtime/events/EventDispatcher.h"

namespace match {

class VRN_Main;
class VRN_Aiming;

class VRN_Action : public rt::MovieClip {
public:
    static inline int vActionId = 0;

    VRN_Main* vGame = nullptr;
    bool vActive = true;
    std::string vName = "ErgoXXX";
    std::unique_ptr<DPoint> vLastXY;
    bool vCaptureEvents = false;
    std::shared_ptr<VRN_Aiming> vAiming;

    explicit VRN_Action(VRN_Main* game = nullptr);
    ~VRN_Action() override;
    std::string className() const override { return "VRN_Action"; }

    void startListenOrder();
    virtual void onStart() {}
    virtual void onEnd() {}
    // Removes the listeners, the preview and every highlight, then onEnd; safe to repeat.
    void destroy();
    void onDown(double stageX, double stageY, int id);
    void onMove(double stageX, double stageY, int id);
    void onUp(int id);
    virtual void onMDown(const MyTouch&) {}
    virtual void onMMove(const MyTouch&) {}
    virtual void onMUp(const MyTouch&) {}
    void onFrame();

private:
    std::vector<std::pair<rt::EventDispatcher*, rt::ListenerId>> vListeners;
    bool vDestroyed = false;
};

class VRN_Action_Golf : public VRN_Action {
public:
    int vCurDragId = -1;
    std::vector<BrobPtr> vOrder;
    BrobPtr vCurDrag;
    int vCurTouchId = 0;
    std::shared_ptr<rt::DisplayObject> vDragStart;
    int vDragTime0 = 0;
    int vDragDelayShort = 200;
    int vDragDistanceShort = 20;
    bool vDirectTapDone = false;
    DPoint vSavedLastOrder;
    int vDoubleTapDelay = 300;
    BrobPtr vDoubleTapLastBrob;
    int vDoubleTapLastTime = 0;

    explicit VRN_Action_Golf(VRN_Main* game = nullptr);

    void onStart() override;
    void onEnd() override;
    void onMDown(const MyTouch& t) override;
    void onMMove(const MyTouch& t) override;
    void onMUp(const MyTouch& t) override;
    static int sortDist(double a, double b);
    void setNextBrob(const BrobPtr& piece = nullptr);

private:
    void removeAnchor();
};

}  // namespace match
