/*
 * Draws a shape by handing its own vector graphics, colour transform and options straight to
 * GraphicsPainter.
 */
#include "runtime/display/Shape.h"

#include "runtime/render/GraphicsPainter.h"

namespace rt {

void Shape::renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const {
    GraphicsPainter::paint(cr, graphics_, ct, opt);
}

}  // namespace rt
