#pragma once
// Routes pointer input of one stage to the topmost object under the point.
//
// The target is the deepest interactive object hit (Sprite, MovieClip, TextField, ...);
// a hit on a Shape or Bitmap goes to its container. An object with mouseEnabled false is
// never the target: it is looked through (its children may still be hit, and the search
// goes on below it); a container with mouseChildren false takes the events of its
// descendants itself. When nothing is hit the stage is the target.
// Events then travel capture (stage down), target, bubble (back up).
//
// Mouse: down, move, up, and click when the button goes up over the object it went down on;
// the wheel goes to the object under the pointer and bubbles, as the others do.
// Touch: begin, move, end with point ids, and tap when a finger ends over the object it
// began on; the primary finger (the first one down) also produces the mouse events, as
// devices do. Each call dispatches at once; post*() queues the input for the Input phase
// of the next frame (the way tests and hosts inject it).
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "runtime/display/PhaseBinding.h"

namespace rt {

class Stage;
class DisplayObject;

class InputRouter {
public:
    explicit InputRouter(Stage& stage);

    void mouseDown(double x, double y);
    void mouseMove(double x, double y);
    void mouseUp(double x, double y);
    void touchBegin(int id, double x, double y);
    void touchMove(int id, double x, double y);
    void touchEnd(int id, double x, double y);
    // The wheel turned with the pointer at (x, y): delta lines, positive away from the player
    // (MouseEvent::delta; a host passes 3 for each notch).
    void wheel(double x, double y, int delta);

    // Queued forms, dispatched in the Input phase of the next frame.
    void postMouseDown(double x, double y);
    void postMouseMove(double x, double y);
    void postMouseUp(double x, double y);
    void postTouchBegin(int id, double x, double y);
    void postTouchMove(int id, double x, double y);
    void postTouchEnd(int id, double x, double y);
    void postWheel(double x, double y, int delta);
    // Dispatches everything queued (the Input phase calls it).
    void drain();

    // Whether the primary finger also produces mouse events (on by default).
    bool primaryTouchAsMouse() const { return touchAsMouse_; }
    void setPrimaryTouchAsMouse(bool v) { touchAsMouse_ = v; }

    // The object that would receive an event at the stage point.
    DisplayObject* targetAt(double x, double y) const;

private:
    void post(std::function<void()> fn);
    void dispatchMouse(const std::string& type, DisplayObject* target, double x, double y, int delta = 0);
    void dispatchTouch(const std::string& type, DisplayObject* target, int id, bool primary, double x, double y);
    std::shared_ptr<DisplayObject> keep(DisplayObject* o) const;

    Stage& stage_;
    bool touchAsMouse_ = true;
    bool buttonDown_ = false;
    std::weak_ptr<DisplayObject> mouseDownTarget_;
    std::map<int, std::weak_ptr<DisplayObject>> touchTargets_;
    int primaryId_ = -1;
    std::deque<std::function<void()>> queue_;
    PhaseBinding binding_;
};

}  // namespace rt
