/*
 * Turns stage points into mouse and touch events. A recursive hit search finds the topmost target,
 * with the stage as fallback, and the dispatch helpers convert the point to that target's space
 * and send the event. Press and touch targets are remembered as weak pointers from down to up,
 * where a second hit search decides whether a click or tap follows. Queued input takes the same
 * path: it waits as closures that the Input phase drains in order of arrival.
 */
#include "runtime/input/InputRouter.h"

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"

namespace rt {

namespace {

// A hit without a target means that something is drawn at the point but does not take the mouse
// itself; the caller then chooses between its own container and the siblings below.
struct Pick {
    bool hit = false;
    DisplayObject* target = nullptr;
};

Pick pick(DisplayObject* o, double sx, double sy) {
    if (!o->visible() || o->isMask()) return {};
    Point l = o->globalToLocal({sx, sy});
    if (const auto& sr = o->scrollRect(); sr && !Rectangle(sr->x, sr->y, sr->width, sr->height).contains(l.x, l.y))
        return {};
    if (o->mask() && !o->mask()->hitTestPoint(sx, sy, true)) return {};
    auto* c = dynamic_cast<DisplayObjectContainer*>(o);
    if (!c) {
        if (!o->hitTestContent(l.x, l.y)) return {};
        return {true, (o->isInteractive() && o->mouseEnabled()) ? o : nullptr};
    }
    DisplayObject* self = c->mouseEnabled() ? c : nullptr;
    const auto& kids = c->children();
    bool disabledHit = false;
    // Children are tried from the last to the first, so the topmost one wins. For a Shape in a
    // Sprite, the Shape returns a hit with a null target, t becomes the Sprite, and the search
    // ends there.
    for (size_t i = kids.size(); i-- > 0;) {
        Pick r = pick(kids[i].get(), sx, sy);
        if (!r.hit) continue;
        DisplayObject* t = r.target;
        // Shapes and bitmaps count for their container; an interactive object with the
        // mouse disabled is looked through, and the search goes on below it.
        if (!t && !kids[i]->isInteractive()) t = self;
        // Replaces a target found deeper down too. When this container has the mouse disabled as
        // well, self is null and the search goes on to the next child below.
        if (!c->mouseChildren()) t = self;
        if (t) return {true, t};
        disabledHit = true;
    }
    // What a disabled child draws still belongs to this container's area (a button whose
    // face ignores the mouse), once no sibling below took the point.
    if (disabledHit || c->hitTestContent(l.x, l.y)) return {true, self};
    return {};
}

}  // namespace

InputRouter::InputRouter(Stage& stage) : stage_(stage), binding_(FramePhase::Input, [this] { drain(); }) {}

DisplayObject* InputRouter::targetAt(double x, double y) const {
    Pick p = pick(&stage_, x, y);
    return p.target ? p.target : &stage_;
}

std::shared_ptr<DisplayObject> InputRouter::keep(DisplayObject* o) const {
    return o ? o->weak_from_this().lock() : nullptr;
}

void InputRouter::dispatchMouse(const std::string& type, DisplayObject* target, double x, double y, int delta) {
    // The handlers may drop the last other reference to the target; this one lasts until
    // dispatchEvent has returned.
    auto hold = keep(target);
    Point l = target->globalToLocal({x, y});
    MouseEvent e(type, x, y, l.x, l.y, buttonDown_, delta);
    target->dispatchEvent(e);
}

void InputRouter::dispatchTouch(const std::string& type, DisplayObject* target, int id, bool primary, double x,
                                double y) {
    auto hold = keep(target);
    Point l = target->globalToLocal({x, y});
    TouchEvent e(type, id, primary, x, y, l.x, l.y);
    target->dispatchEvent(e);
}

void InputRouter::mouseDown(double x, double y) {
    DisplayObject* t = targetAt(x, y);
    buttonDown_ = true;
    mouseDownTarget_ = keep(t);
    dispatchMouse(MouseEvent::MOUSE_DOWN, t, x, y);
}

void InputRouter::mouseMove(double x, double y) { dispatchMouse(MouseEvent::MOUSE_MOVE, targetAt(x, y), x, y); }

void InputRouter::mouseUp(double x, double y) {
    DisplayObject* t = targetAt(x, y);
    buttonDown_ = false;
    // Taken and cleared before MOUSE_UP goes out, so a press made from a handler is not wiped. The
    // strong reference also keeps the address from being reused before the comparison for the
    // click.
    auto down = mouseDownTarget_.lock();
    mouseDownTarget_.reset();
    dispatchMouse(MouseEvent::MOUSE_UP, t, x, y);
    // The up handlers may have changed the display list: look again before the click.
    DisplayObject* now = targetAt(x, y);
    if (down && down.get() == now) dispatchMouse(MouseEvent::CLICK, now, x, y);
}

void InputRouter::wheel(double x, double y, int delta) {
    dispatchMouse(MouseEvent::MOUSE_WHEEL, targetAt(x, y), x, y, delta);
}

void InputRouter::touchBegin(int id, double x, double y) {
    // Ending it first removes its entry, so a lone finger that begins again still finds the map
    // empty and counts as primary.
    if (touchTargets_.count(id)) touchEnd(id, x, y);  // a lost end of the same finger
    bool primary = touchTargets_.empty();
    if (primary) primaryId_ = id;
    DisplayObject* t = targetAt(x, y);
    touchTargets_[id] = keep(t);
    dispatchTouch(TouchEvent::TOUCH_BEGIN, t, id, primary, x, y);
    if (primary && touchAsMouse_) mouseDown(x, y);
}

void InputRouter::touchMove(int id, double x, double y) {
    if (!touchTargets_.count(id)) return;  // moves of a finger that never began are ignored
    bool primary = id == primaryId_;
    dispatchTouch(TouchEvent::TOUCH_MOVE, targetAt(x, y), id, primary, x, y);
    if (primary && touchAsMouse_) mouseMove(x, y);
}

void InputRouter::touchEnd(int id, double x, double y) {
    auto it = touchTargets_.find(id);
    if (it == touchTargets_.end()) return;
    auto began = it->second.lock();
    touchTargets_.erase(it);
    bool primary = id == primaryId_;
    // The role is not passed on: with 1 and 2 down, lifting 1 sets -1, and a finger 3 that lands
    // while 2 is still down finds the map not empty and stays secondary.
    if (primary) primaryId_ = -1;
    dispatchTouch(TouchEvent::TOUCH_END, targetAt(x, y), id, primary, x, y);
    DisplayObject* now = targetAt(x, y);
    if (began && began.get() == now) dispatchTouch(TouchEvent::TOUCH_TAP, now, id, primary, x, y);
    if (primary && touchAsMouse_) mouseUp(x, y);
}

void InputRouter::post(std::function<void()> fn) {
    binding_.ensure();
    queue_.push_back(std::move(fn));
}

void InputRouter::postMouseDown(double x, double y) {
    post([=, this] { mouseDown(x, y); });
}
void InputRouter::postMouseMove(double x, double y) {
    post([=, this] { mouseMove(x, y); });
}
void InputRouter::postMouseUp(double x, double y) {
    post([=, this] { mouseUp(x, y); });
}
void InputRouter::postWheel(double x, double y, int delta) {
    post([=, this] { wheel(x, y, delta); });
}
void InputRouter::postTouchBegin(int id, double x, double y) {
    post([=, this] { touchBegin(id, x, y); });
}
void InputRouter::postTouchMove(int id, double x, double y) {
    post([=, this] { touchMove(id, x, y); });
}
void InputRouter::postTouchEnd(int id, double x, double y) {
    post([=, this] { touchEnd(id, x, y); });
}

void InputRouter::drain() {
    // Input queued by the handlers themselves waits for the next frame.
    std::deque<std::function<void()>> now;
    now.swap(queue_);
    for (auto& fn : now) fn();
}

}  // namespace rt
