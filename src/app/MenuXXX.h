#pragma once
// The screen base: every screen, the settings, profile, leaderboard and training popups, the
// message screen and the top bar derive from it. It gives them
// - a lifecycle bound to the display list: on reaching the stage the screen's art is
//   rasterised through a conversion queue of its own and `init` runs when the queue is done;
//   on leaving the stage the images are released and every input listener is removed;
// - a content layer `layerMenu` with its origin at the centre of the design area;
// - unified input: touches (or the mouse in the development player) turned into MyTouch points
//   in centred design coordinates for onMDown, onMMove and onMUp, and a per-frame onFrame;
// - small services: a button builder, an invisible list spacer, a waiting overlay, and the
//   prompt about missing cards that offers the shop.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/MyTouch.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/Point.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/value/Value.h"

namespace torvik {
class mcToBitmapMk2;
class mcToBitmapQueue;
}  // namespace torvik
class Waiting;
class Online_Char;

class MenuXXX : public rt::MovieClip {
public:
    using ButtonCallback = std::function<void(rt::Event&)>;

    MenuXXX();
    ~MenuXXX() override;

    bool vCaptureEvents = false;
    // The screen's rasterised art by name; null outside the stage.
    std::unique_ptr<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>> vImages;
    std::shared_ptr<rt::Sprite> layerMenu;
    std::function<void()> vNotEnoughCardsCallback;
    std::shared_ptr<Waiting> vWaitingGraf;

    virtual void onStageAdded(rt::Event* event = nullptr);
    virtual void initXXX();
    virtual void onStageRemovedXXX(rt::Event* event = nullptr);
    virtual void onDeactivate(rt::Event&) {}
    virtual void onReactivate(rt::Event&) {}
    // A tappable wrapper around a graphic at the position; the callback gets the press event,
    // whose currentTarget is the wrapper (carrying `args` as its property vArgs).
    virtual std::shared_ptr<rt::MovieClip> addButton(rt::DisplayObjectContainer& parent,
                                                     std::shared_ptr<rt::DisplayObject> graphic, rt::Point position,
                                                     ButtonCallback callback, double scale = 1,
                                                     rt::Value args = rt::Value::null());
    virtual void initMenu();
    virtual void startTouchEvents();
    virtual void destroy(rt::Event* event = nullptr);
    virtual void onTouchDown(rt::TouchEvent& event);
    virtual void onMouseDown(rt::MouseEvent& event);
    virtual void onTouchMove(rt::TouchEvent& event);
    virtual void onMouseMove(rt::MouseEvent& event);
    virtual void onTouchUp(rt::TouchEvent& event);
    virtual void onMouseUp(rt::MouseEvent& event);
    virtual void goBackSplash(rt::Event* event = nullptr);
    virtual void showNotEnoughCards(int missing, std::function<void()> callback = nullptr);
    virtual void onNotEnoughCardsAnswer(bool yes);
    // A squad member's timed job ended (called by the online session on the current screen).
    virtual void onNotify(Online_Char&, const std::string&) {}
    virtual void showLoading();

    // The screen's own rasterisation hook; the queue is this screen's.
    virtual void rasterizeImages(torvik::mcToBitmapQueue&) {}
    // Builds the screen once it is on the stage and its images are ready.
    virtual void init() {}
    virtual void onStageRemoved() {}
    virtual void onMDown(MyTouch&) {}
    virtual void onMMove(MyTouch&) {}
    virtual void onMUp(MyTouch&) {}
    // Every frame while the screen is on the stage. A screen that has nothing to do there
    // (this one) stops listening to the frames, so that a still screen lets the game sleep.
    virtual void onFrame(rt::Event& event);

    // Stores a converter of the clip (standard arguments, this screen's queue) under a name.
    void addImage(const std::string& name, std::shared_ptr<rt::MovieClip> clip, torvik::mcToBitmapQueue& queue,
                  double margin = 0);
    // Puts an invisible spacer (MargeGraf) at (x, y) under everything in parent; its width.
    int addMarge(rt::DisplayObjectContainer& parent, double x, double y);
    void cleanMenu();

private:
    void onAddedEvent(rt::Event& event);
    void onRemovedEvent(rt::Event& event);
    void onRemovedDestroy(rt::Event& event);
    void onFrameEvent(rt::Event& event);
    void dispatchTouch(rt::Event& event, double stageX, double stageY, int id, void (MenuXXX::*hook)(MyTouch&));
    std::shared_ptr<torvik::mcToBitmapQueue> vQueue;
};
