/*
 * Scrolls content inside a clipped window by moving vContent, from drags, wheel turns and a glide
 * after release. A press on the stage starts a drag, each move shifts the content and samples its
 * speed, and the release hands that speed to a per-frame glide. Whatever moved the content,
 * checkBounds then pulls it back towards its range, centres short axes, applies forced positions
 * and sets the border lines. It also runs on every frame while the panel's listeners are on, which
 * completes the spring after the pointer has stopped.
 */
#include "app/SlidePanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"

namespace {

// Compared with the summed path of the drag, not with the distance from its start: 12 right and 12
// back counts as 24 and is a slide.
constexpr double SLIDE_DONE_DISTANCE = 20;
// The flag outlives the release by this long, so code that handles the same release can still see
// that it ended a drag.
constexpr double SLIDE_DONE_RESET_SECONDS = 0.2;
constexpr double GLIDE_DECAY = 0.9;
constexpr double GLIDE_MIN_SPEED = 0.1;
constexpr double BORDER_FADE = 30;
// Units the list moves for one line of the wheel (a notch is three lines).
constexpr double WHEEL_LINE = 20;

}  // namespace

SlidePanel::SlidePanel(std::shared_ptr<rt::DisplayObject> content, rt::Point size) : vSize(size) {
    setContent(std::move(content));
    checkBounds();
    if (stage() != nullptr) initEvents();
    else addEventListener(rt::Event::ADDED_TO_STAGE, this, &SlidePanel::onAdded);
}

// The listeners on the stage belong to the panel: once it is gone they are never called.
SlidePanel::~SlidePanel() = default;

void SlidePanel::destroy() { removeChildren(); }

// Pins the content's x, in the coordinates of the clipped window. The forced value is applied
// after the bounds, so it overrides drags and glides, and the wheel leaves the axis alone.
void SlidePanel::forceX(double x) {
    vForceX = true;
    vForce.x = x;
    checkBounds();
}

void SlidePanel::forceY(double y) {
    vForceY = true;
    vForce.y = y;
    checkBounds();
}

void SlidePanel::setContent(std::shared_ptr<rt::DisplayObject> content) {
    removeChildren();
    auto holder = rt::make<rt::Sprite>();
    holder->setScrollRect(rt::Rectangle{0, 0, vSize.x, vSize.y});
    addChild(holder);
    vContent = rt::make<rt::Sprite>();
    holder->addChild(vContent);
    if (content) vContent->addChild(content);
    // The lines and buttons of the list take the presses over them; between them (its
    // invisible spacers) a press goes to what lies below the list.
    holder->setMouseEnabled(false);
    vContent->setMouseEnabled(false);
    if (content) content->setMouseEnabled(false);

    // Measured while the clipped holder still sits at the panel's origin, so these panel
    // coordinates are also the holder's. The content is then shifted to start at the window's
    // corner: a top at -12 puts vContent at y 12. The sizes are not measured again later, so
    // content that grows needs another setContent.
    rt::Rectangle bounds = vContent->getBounds(this);
    vContentX0 = rt::toInt(bounds.x);
    vContentY0 = rt::toInt(bounds.y);
    vContentWidth = rt::toInt(bounds.width);
    vContentHeight = rt::toInt(bounds.height);
    vContent->setX(-vContentX0);
    vContent->setY(-vContentY0);
    holder->setX(-vSize.x / 2);
    holder->setY(-vSize.y / 2);

    vBorder = rt::make<rt::Sprite>();
    // The border is drawn over the list's edges: a press there is for the line below it, or
    // for what lies beside the list (the panel takes no press itself: it follows drags on
    // the stage).
    vBorder->setMouseEnabled(false);
    vBorder->setMouseChildren(false);
    setMouseEnabled(false);
    addChild(vBorder);
    vBorderLines.clear();
    struct Line {
        const char* name;
        double x, y, width, rotation;
    };
    // The side lines are the same art turned by 90 degrees, so their length is the window's
    // height. The width is set before the rotation, while it still measures the line's length.
    for (const Line& l : {Line{"top", 0, -vSize.y / 2, vSize.x, 0}, Line{"bot", 0, vSize.y / 2, vSize.x, 0},
                          Line{"left", -vSize.x / 2, 0, vSize.y, 90}, Line{"right", vSize.x / 2, 0, vSize.y, 90}}) {
        auto line = rt::ArtLibrary::create("SlidePanelBorder");
        // A line without art is left out of the map, and checkBounds skips names it does not find
        // there.
        if (!line) continue;
        line->setWidth(l.width);
        line->setRotation(l.rotation);
        line->setX(l.x);
        line->setY(l.y);
        vBorder->addChild(line);
        vBorderLines[l.name] = line;
    }
}

void SlidePanel::onAdded(rt::Event&) { initEvents(); }
void SlidePanel::onRemoved(rt::Event&) { removeEvents(); }
void SlidePanel::onFrameBounds(rt::Event&) { checkBounds(); }
void SlidePanel::onStageDown(rt::MouseEvent& e) { onMDown(e); }
void SlidePanel::onStageMove(rt::MouseEvent& e) { onMMove(e); }
void SlidePanel::onStageUp(rt::MouseEvent& e) { onMUp(&e); }

void SlidePanel::onStageWheel(rt::MouseEvent& event) {
    if (vPause || event.delta == 0 || !vContent) return;
    rt::Point p = pointerOf(event);
    if (p.x < -vSize.x / 2 || p.y < -vSize.y / 2 || p.x > vSize.x / 2 || p.y > vSize.y / 2) return;
    if (drawnOver(dynamic_cast<const rt::DisplayObject*>(event.target()))) return;
    // The list moves along its long axis and stops at its ends (no spring: nothing holds it).
    auto move = [&](double pos, double size, int contentSize, int contentStart) {
        // With a window of 300 and content of 500 starting at 0, the position may run from -200 to
        // 0.
        double low = -(contentSize - size) - contentStart, high = -contentStart;
        return std::clamp(pos + event.delta * WHEEL_LINE, low, high);
    };
    // A glide still running would go on moving the list away from where the wheel puts it.
    endSmooth();
    // Vertical scrolling comes first; the wheel moves x only when y is forced or fits the window.
    // The size tests also keep low below high, which std::clamp requires.
    if (!vForceY && vContentHeight > vSize.y) vContent->setY(move(vContent->y(), vSize.y, vContentHeight, vContentY0));
    else if (!vForceX && vContentWidth > vSize.x)
        vContent->setX(move(vContent->x(), vSize.x, vContentWidth, vContentX0));
    else return;
    checkBounds();
}

bool SlidePanel::drawnOver(const rt::DisplayObject* object) const {
    if (object == nullptr) return false;
    // The two paths from the top, down to the panel and down to the object.
    std::vector<const rt::DisplayObject*> mine, theirs;
    // Each ancestor is inserted at the front, so both paths begin at the root and can be compared
    // index by index.
    for (const rt::DisplayObject* o = this; o; o = o->parent()) mine.insert(mine.begin(), o);
    for (const rt::DisplayObject* o = object; o; o = o->parent()) theirs.insert(theirs.begin(), o);
    size_t common = 0;
    while (common < mine.size() && common < theirs.size() && mine[common] == theirs[common]) ++common;
    // Another tree, the panel's own content, or an object the panel lies on: not over it.
    if (common == 0 || common == mine.size() || common == theirs.size()) return false;
    const auto* parent = dynamic_cast<const rt::DisplayObjectContainer*>(mine[common - 1]);
    // At the last shared container the two branches are siblings, and the one with the higher
    // child index is drawn later, hence on top.
    return parent && parent->getChildIndex(theirs[common]) > parent->getChildIndex(mine[common]);
}

rt::Stage* SlidePanel::listenedStage() const { return dynamic_cast<rt::Stage*>(vStage.lock().get()); }

void SlidePanel::initEvents(rt::Event*) {
    removeEventListener(rt::Event::ADDED_TO_STAGE, this, &SlidePanel::onAdded);
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &SlidePanel::onRemoved);
    addEventListener(rt::Event::ENTER_FRAME, this, &SlidePanel::onFrameBounds);
    vStage.reset();
    if (rt::Stage* s = stage()) {
        // Remembered so that the listeners are later taken off the same stage they were put on;
        // the weak pointer does not keep that stage alive.
        vStage = s->weak_from_this();
        s->addEventListener(rt::MouseEvent::MOUSE_DOWN, this, &SlidePanel::onStageDown);
        s->addEventListener(rt::MouseEvent::MOUSE_WHEEL, this, &SlidePanel::onStageWheel);
    }
}

void SlidePanel::removeEvents(rt::Event*) {
    removeEventListener(rt::Event::REMOVED_FROM_STAGE, this, &SlidePanel::onRemoved);
    removeEventListener(rt::Event::ENTER_FRAME, this, &SlidePanel::onFrameBounds);
    if (rt::Stage* s = listenedStage()) {
        s->removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &SlidePanel::onStageDown);
        s->removeEventListener(rt::MouseEvent::MOUSE_WHEEL, this, &SlidePanel::onStageWheel);
    }
    // While paused onMUp returns at once, so the drag listeners and the glide are also ended
    // explicitly below.
    onMUp();
    // The drag's release starts a glide; off the stage nothing may keep moving the content.
    listenDrag(false);
    endSmooth();
    // Cleared last, since listenDrag finds the stage through it.
    vStage.reset();
}

void SlidePanel::hideBorder() {
    if (vBorder) vBorder->setVisible(false);
}

rt::Point SlidePanel::pointerOf(const rt::MouseEvent& event) const {
    return globalToLocal(rt::Point(event.stageX, event.stageY));
}

void SlidePanel::listenDrag(bool on) {
    rt::Stage* s = listenedStage();
    if (s == nullptr) return;
    if (on) {
        s->addEventListener(rt::MouseEvent::MOUSE_MOVE, this, &SlidePanel::onStageMove);
        s->addEventListener(rt::MouseEvent::MOUSE_UP, this, &SlidePanel::onStageUp);
    } else {
        s->removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &SlidePanel::onStageMove);
        s->removeEventListener(rt::MouseEvent::MOUSE_UP, this, &SlidePanel::onStageUp);
    }
}

void SlidePanel::onMDown(rt::MouseEvent& event) {
    if (vPause) return;
    rt::Point p = pointerOf(event);
    // Comes before the window test, so a press anywhere on the stage stops a running glide.
    initSmooth(p.x, p.y);
    if (p.x < -vSize.x / 2 || p.y < -vSize.y / 2 || p.x > vSize.x / 2 || p.y > vSize.y / 2) return;
    vPos0 = p;
    // Move and release are heard on the stage, so a drag that began in the window continues when
    // the pointer leaves it.
    listenDrag(true);
    isSlideDone = false;
    vSlideDone = 0;
}

void SlidePanel::onMMove(rt::MouseEvent& event) {
    if (vPause) return;
    rt::Point p = pointerOf(event);
    double dx = p.x - vPos0.x, dy = p.y - vPos0.y;
    // Both axes follow the pointer here; checkBounds below puts an axis that cannot scroll back to
    // its centred position.
    vContent->setX(vContent->x() + dx);
    vContent->setY(vContent->y() + dy);
    vSlideDone += std::fabs(dx) + std::fabs(dy);
    if (vSlideDone > SLIDE_DONE_DISTANCE) isSlideDone = true;
    // The next move is measured from here, so each event adds only its own step.
    vPos0 = p;
    updateSmooth(p.x, p.y);
    checkBounds();
}

void SlidePanel::onMUp(rt::MouseEvent*) {
    if (vPause) return;
    launchSmooth();
    listenDrag(false);
    checkBounds();
    rt::Tween::delayedCall(SLIDE_DONE_RESET_SECONDS, this, [this] { slideIsDone(); });
}

void SlidePanel::slideIsDone() { isSlideDone = false; }

void SlidePanel::initSmooth(double x, double y) {
    endSmooth();
    vSmoothPostLast = rt::Point(x, y);
    vSmoothTimeLast = rt::getTimer();
    vSmoothSpeed = rt::Point(0, 0);
}

void SlidePanel::updateSmooth(double x, double y) {
    int t = rt::getTimer();
    // Two moves at the same time would divide by zero. The last point is kept too, so the next
    // sample covers both moves.
    if (t == vSmoothTimeLast) return;
    double dt = t - vSmoothTimeLast;
    rt::Point sample((x - vSmoothPostLast.x) / dt, (y - vSmoothPostLast.y) / dt);
    vSmoothPostLast = rt::Point(x, y);
    vSmoothTimeLast = t;
    // Averaging with the previous speed smooths out single jerks: from rest, two samples of 2 give
    // 1 and then 1.5.
    vSmoothSpeed.x = (vSmoothSpeed.x + sample.x) * 0.5;
    vSmoothSpeed.y = (vSmoothSpeed.y + sample.y) * 0.5;
    if (!vCanScrollX) vSmoothSpeed.x = 0;
    if (!vCanScrollY) vSmoothSpeed.y = 0;
    checkBounds();
}

// Started on every release, even after a plain tap; with no speed the glide ends on its first
// unpaused frame.
void SlidePanel::launchSmooth() {
    addEventListener(rt::Event::ENTER_FRAME, this, &SlidePanel::onFrameSmooth);
    vGliding = true;
}

void SlidePanel::onFrameSmooth(rt::Event&) {
    if (vPause) return;
    int t = rt::getTimer();
    double dt = t - vSmoothTimeLast;
    vSmoothTimeLast = t;
    if (vCanScrollX) {
        vContent->setX(vContent->x() + dt * vSmoothSpeed.x);
        vSmoothSpeed.x *= GLIDE_DECAY;
    }
    if (vCanScrollY) {
        vContent->setY(vContent->y() + dt * vSmoothSpeed.y);
        vSmoothSpeed.y *= GLIDE_DECAY;
    }
    // Tests the combined speed of both axes, so the glide lasts until the two together are slow.
    if (std::sqrt(vSmoothSpeed.x * vSmoothSpeed.x + vSmoothSpeed.y * vSmoothSpeed.y) < GLIDE_MIN_SPEED) endSmooth();
    checkBounds();
}

void SlidePanel::endSmooth() {
    removeEventListener(rt::Event::ENTER_FRAME, this, &SlidePanel::onFrameSmooth);
    vGliding = false;
}

// Content at least as large as the window may move between low and high. Past an end, each call
// removes a quarter of the overshoot: with high at 0, 40 becomes 30, then 22.5. Inside the range
// neither the position nor canScroll changes. Smaller content is centred and cannot scroll: a
// window of 300 and content of 100 starting at 10 give position 90, so it is drawn from 100 to
// 200.
void SlidePanel::boundAxis(double& pos, bool& canScroll, double size, int contentSize, int contentStart) {
    if (size <= contentSize) {
        double low = -(contentSize - size) - contentStart;
        double high = -contentStart;
        if (pos > high) {
            canScroll = true;
            pos = (3 * pos + high) / 4;
        } else if (pos < low) {
            canScroll = true;
            pos = (3 * pos + low) / 4;
        }
        return;
    }
    canScroll = false;
    pos = ((size - contentSize) - 2.0 * contentStart) * 0.5;
}

void SlidePanel::checkBounds(rt::Event*) {
    if (!vContent) return;
    double x = vContent->x(), y = vContent->y();
    boundAxis(x, vCanScrollX, vSize.x, vContentWidth, vContentX0);
    boundAxis(y, vCanScrollY, vSize.y, vContentHeight, vContentY0);
    // After boundAxis, so that a forced position wins over both the spring and the centring.
    if (vForceX) x = vForce.x;
    if (vForceY) y = vForce.y;
    if (x != vContent->x()) vContent->setX(x);
    if (y != vContent->y()) vContent->setY(y);

    // How far the content's top lies below the window's top, negative when hidden above it; bottom
    // is how far the content reaches past the lower edge. With y at -15, a start of 0, content of
    // 500 and a window of 300, the top line gets alpha 0.5 and the bottom line, with 185 left,
    // gets 1.
    double top = y + vContentY0;
    double bottom = y + (vContentHeight - vSize.y) + vContentY0;
    auto setAlpha = [this](const char* name, double a) {
        auto it = vBorderLines.find(name);
        if (it != vBorderLines.end()) it->second->setAlpha(a);
    };
    setAlpha("top", std::min(std::max(-top, 0.0), BORDER_FADE) / BORDER_FADE);
    setAlpha("bot", std::min(std::max(bottom, 0.0), BORDER_FADE) / BORDER_FADE);
    // The side lines stay invisible, even when the content scrolls sideways.
    setAlpha("left", 0);
    setAlpha("right", 0);
}
