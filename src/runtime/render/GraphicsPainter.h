#pragma once
// Paints, measures and hit-tests the command list of a Graphics with Cairo.
#include <cairo.h>

#include "runtime/display/Graphics.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/render/RenderOptions.h"

namespace rt {

class GraphicsPainter {
public:
    // Paints in the context's current user space (the owner's local coordinates).
    static void paint(cairo_t* cr, const Graphics& g, const ColorTransform& ct, const RenderOptions& opt);
    static Rectangle bounds(const Graphics& g);
    static bool hitTest(const Graphics& g, double x, double y);
    // Sets the source of the context to a fill style under a colour transform. Returns false
    // when the fill cannot paint (a bitmap fill without pixels).
    static bool setFillSource(cairo_t* cr, const FillStyle& fill, const ColorTransform& ct, const RenderOptions& opt);
};

}  // namespace rt
