/*
 * Adds one Graphics and two button flags to a container. The content methods answer from this
 * drawing alone and take no account of children, while the flags are only stored here for others
 * to read.
 */
#pragma once
// A container with its own vector drawing under its children.
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Graphics.h"

namespace rt {

class Sprite : public DisplayObjectContainer {
public:
    // Runs before a derived constructor's body, so a subclass such as MovieClip finds its drawing
    // already owned.
    Sprite() { graphics_.setOwner(this); }
    std::string className() const override { return "Sprite"; }
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }

    // Covers the sprite's own drawing; a sprite that has only children reports the bounds of an
    // empty Graphics.
    Rectangle contentBounds() const override { return graphics_.bounds(); }
    void renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override { return graphics_.hitTest(x, y); }

private:
    Graphics graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
};

}  // namespace rt
