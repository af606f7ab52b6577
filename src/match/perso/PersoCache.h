#pragma once
// Shows a figure through a bitmap of it, drawn again only when something in the figure changed
// (a part moved or turned, a timeline changed frame, a drawing or the head was redrawn, a pip
// faded) or when it is shown at another scale. A standing figure then costs one bitmap per
// frame instead of its whole vector drawing.
//
// The figure is held here, off the display list (its timelines play all the same), and drawn
// with its own transform; the view's transform, alpha and colour apply to the bitmap.
#include <cstdint>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Rectangle.h"

namespace match {

class PersoCache : public rt::DisplayObject {
public:
    explicit PersoCache(std::shared_ptr<rt::DisplayObject> pFigure);
    std::string className() const override { return "PersoCache"; }

    const std::shared_ptr<rt::DisplayObject>& figure() const { return vFigure; }
    // A fingerprint of everything of the figure's tree that its drawing depends on.
    static uint64_t signature(const rt::DisplayObject& pObject);
    // How many times the bitmap was drawn (for tests and the benchmark).
    int redraws() const { return vRedraws; }

    rt::Rectangle contentBounds() const override;
    void renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override;

private:
    void refresh(double pScale) const;

    std::shared_ptr<rt::DisplayObject> vFigure;
    mutable std::shared_ptr<rt::BitmapData> vBitmap;
    mutable rt::Rectangle vArea;
    mutable uint64_t vSignature = 0;
    mutable double vScale = 0;
    mutable int vRedraws = 0;
};

}  // namespace match
