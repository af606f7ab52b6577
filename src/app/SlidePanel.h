#pragma once
// The scrolling list window of the hub screens: content shown through a clipped window,
// dragged with the primary pointer, gliding on after release and slowing down, springing back
// when dragged past an end, centred on an axis where it is smaller than the window, with a
// border line fading in at the top or bottom while more content lies beyond. `isSlideDone`
// tells the screen that the finger has just been dragging, so a drag is not taken for a tap.
// The mouse wheel scrolls the list too, while the pointer is over the list's window and
// nothing drawn over the list (a popup, a message box) lies under it.
//
// The panel's origin is the centre of the window.
#include <map>
#include <memory>
#include <string>

#include "runtime/display/Sprite.h"
#include "runtime/geom/Point.h"
#include "runtime/input/MouseEvent.h"

class SlidePanel : public rt::Sprite {
public:
    SlidePanel(std::shared_ptr<rt::DisplayObject> content, rt::Point size);
    ~SlidePanel() override;

    int vContentWidth = 0;
    int vContentHeight = 0;
    int vContentX0 = 0;
    int vContentY0 = 0;
    bool isSlideDone = false;
    bool vPause = false;
    bool vForceX = false;
    bool vForceY = false;
    bool vCanScrollX = true;
    bool vCanScrollY = true;
    int vSmoothTimeLast = 0;
    std::shared_ptr<rt::Sprite> vContent;
    rt::Point vSize;
    rt::Point vPos0;
    std::shared_ptr<rt::Sprite> vBorder;
    rt::Point vForce;
    std::map<std::string, std::shared_ptr<rt::DisplayObject>> vBorderLines;
    rt::Point vSmoothPostLast;
    rt::Point vSmoothSpeed;
    double vSlideDone = 0;

    virtual void destroy();
    virtual void forceX(double x);
    virtual void forceY(double y);
    virtual void setContent(std::shared_ptr<rt::DisplayObject> content);
    virtual void initEvents(rt::Event* event = nullptr);
    // Off the stage: the listeners go, a drag in progress ends and its glide stops.
    virtual void removeEvents(rt::Event* event = nullptr);
    virtual void hideBorder();
    virtual void onMDown(rt::MouseEvent& event);
    virtual void onMMove(rt::MouseEvent& event);
    virtual void onMUp(rt::MouseEvent* event = nullptr);
    virtual void slideIsDone();
    virtual void checkBounds(rt::Event* event = nullptr);
    virtual void initSmooth(double x, double y);
    virtual void updateSmooth(double x, double y);
    virtual void launchSmooth();
    virtual void onFrameSmooth(rt::Event& event);
    virtual void endSmooth();
    bool gliding() const { return vGliding; }

private:
    rt::Point pointerOf(const rt::MouseEvent& event) const;
    void onAdded(rt::Event& event);
    void onRemoved(rt::Event& event);
    void onFrameBounds(rt::Event& event);
    void onStageDown(rt::MouseEvent& event);
    void onStageMove(rt::MouseEvent& event);
    void onStageUp(rt::MouseEvent& event);
    void onStageWheel(rt::MouseEvent& event);
    // Whether the object is drawn over the panel, outside it (a popup over the list).
    bool drawnOver(const rt::DisplayObject* object) const;
    void listenDrag(bool on);
    // One axis of checkBounds.
    static void boundAxis(double& pos, bool& canScroll, double size, int contentSize, int contentStart);

    // The stage the press listener is on.
    std::weak_ptr<rt::DisplayObject> vStage;
    rt::Stage* listenedStage() const;
    bool vGliding = false;
};
