/*
 * Joins one Graphics to the display object interface: bounds, hit tests and rendering are all
 * answered from that same drawing, so what code draws through graphics() decides each of them.
 */
#pragma once
// A display object that shows vector drawing only.
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Graphics.h"

namespace rt {

class Shape : public DisplayObject {
public:
    // The drawing is given this shape as its owner before code can reach it through graphics().
    Shape() { graphics_.setOwner(this); }
    std::string className() const override { return "Shape"; }
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    Rectangle contentBounds() const override { return graphics_.bounds(); }
    void renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override { return graphics_.hitTest(x, y); }

private:
    Graphics graphics_;
};

}  // namespace rt
