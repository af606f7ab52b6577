#pragma once
// Shows a piece's pedestal (a vector clip of the piece graphics) through a bitmap of it, drawn
// again only when the pedestal's look changes (a frame of its animation, its glow or
// highlight, its scale or tint) and not when it merely moves: the pieces glide every frame of
// a playback, and drawing six vector pedestals each frame would cost more than the whole rest
// of the match. The pedestal is held off the display list (its timelines play all the same)
// and keeps being driven by its graphic as before; the view draws it at its place.
#include <cstdint>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Rectangle.h"

namespace match {

class SocleView : public rt::DisplayObject {
public:
    explicit SocleView(std::shared_ptr<rt::DisplayObject> pSocle);
    std::string className() const override { return "SocleView"; }

    const std::shared_ptr<rt::DisplayObject>& socle() const { return vSocle; }
    // How many times the bitmap was drawn (tests and benchmarks).
    int redraws() const { return vRedraws; }

    rt::Rectangle contentBounds() const override;
    void renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const override;
    bool hitTestContent(double, double) const override { return false; }

private:
    // The pedestal's look: everything but its position.
    uint64_t look() const;
    void refresh(double pScale) const;

    std::shared_ptr<rt::DisplayObject> vSocle;
    mutable std::shared_ptr<rt::BitmapData> vBitmap;
    mutable rt::Rectangle vArea;  // in the pedestal's parent space, without its translation
    mutable uint64_t vLook = 0;
    mutable double vScale = 0;
    mutable int vRedraws = 0;
};

}  // namespace match
