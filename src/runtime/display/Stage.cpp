/*
 * Holds the stage's settings and keyboard focus. Setters that affect the picture ignore unusable
 * or unchanged values where they test for them, then call contentChanged(). The frame rate is
 * shared with the current host, whose value wins when there is one.
 */
#include "runtime/display/Stage.h"

#include "runtime/host/Host.h"
#include "runtime/input/InputRouter.h"

namespace rt {

Stage::Stage(double width, double height)
    : width_(width),
      height_(height),
      fullWidth_(width),
      fullHeight_(height),
      input_(std::make_unique<InputRouter>(*this)) {}

Stage::~Stage() = default;

// Focus is held weakly and checked on each read, so an object that leaves the stage reads as null
// but has the focus again if it returns before another is set.
std::shared_ptr<DisplayObject> Stage::focus() const {
    auto object = focus_.lock();
    return object && object->stage() == this ? object : nullptr;
}

void Stage::setFocus(const std::shared_ptr<DisplayObject>& object) {
    auto before = focus_.lock();
    if (before == object) return;
    focus_ = object;
    if (before) before->contentChanged();
    if (object) object->contentChanged();
}

void Stage::setStageSize(double width, double height) {
    // Written as negations so that NaN is refused too; no RESIZE is sent then.
    if (!(width > 0) || !(height > 0)) return;
    width_ = width;
    height_ = height;
    contentChanged();
    dispatchEvent(Event(Event::RESIZE));
}

void Stage::setColor(uint32_t c) {
    // Only the low 24 bits count: 0xFF336699 is stored as 0x336699.
    if ((c & 0xFFFFFF) == color_) return;
    color_ = c & 0xFFFFFF;
    contentChanged();
}

void Stage::setQuality(std::string q) {
    if (q == quality_) return;
    quality_ = std::move(q);
    contentChanged();
}

double Stage::frameRate() const {
    if (Host* h = Host::current()) return h->frameRate();
    return frameRate_;
}

void Stage::setFrameRate(double fps) {
    if (!(fps > 0)) return;
    frameRate_ = fps;
    if (Host* h = Host::current()) h->setFrameRate(fps);
}

}  // namespace rt
