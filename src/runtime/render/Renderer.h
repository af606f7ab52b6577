#pragma once
// The one Cairo renderer: draws a display subtree into any surface, the stage for the
// window and a BitmapData for draw().
//
// Colour transforms are concatenated down the tree and applied where content is painted
// (fill and stroke colours, gradient stops, bitmap pixels), so a half-transparent container
// shows its children each at half alpha, as the platform does. Objects with filters, a
// blend mode other than normal, or a mask are drawn into an offscreen surface first; the
// filters work in device pixels.
#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/BlendMode.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Rectangle.h"
#include "runtime/render/DrawnTree.h"
#include "runtime/render/RenderOptions.h"

namespace rt {

class BitmapData;
class DisplayObject;
class Stage;

class Renderer {
public:
    // Clears the surface to the stage colour and draws the display list; `view` maps stage
    // coordinates to the surface's pixels (scaling to a window, for example). Without
    // `cached`, no picture kept from earlier passes is used (see RenderOptions). With `clip`,
    // only its area is drawn (the pixels around it are left as they are), and the objects that
    // its record of the tree shows to lie wholly outside it are left out.
    static void renderStage(cairo_surface_t* target, const Stage& stage, const Matrix& view = Matrix(),
                            bool cached = true, const DrawClip* clip = nullptr);
    // The stage as a new opaque bitmap of the stage's size (PNG export uses it).
    [[nodiscard]] static std::shared_ptr<BitmapData> stageToBitmap(const Stage& stage, bool cached = true);
    // Draws `source` as a child of the space the context is in (its own transform, colour,
    // visibility and filters apply): for objects that draw a tree they hold off the display
    // list.
    static void renderChild(cairo_t* cr, const DisplayObject& source, const ColorTransform& ct,
                            const RenderOptions& opt);
    // Writes the stage as a PNG file; false (traced) when the file cannot be written.
    static bool saveStagePNG(const Stage& stage, const std::string& path);

    // Draws `source` with `matrix` in place of its own transform and `ct` in place of its own
    // colour transform (its own filters still apply), clipped to clipRect when given.
    static void drawInto(cairo_surface_t* target, const DisplayObject& source, const Matrix& matrix,
                         const ColorTransform& ct, BlendMode blend, const std::optional<Rectangle>& clipRect,
                         const RenderOptions& opt);

    // Paints a bitmap under a matrix (user space ignored) with a colour transform.
    static void paintBitmap(cairo_t* cr, const BitmapData& bitmap, const Matrix& m, const ColorTransform& ct,
                            bool smoothing);
    static void setBlend(cairo_t* cr, BlendMode mode);
    // A new ARGB32 surface holding the pixels of `src` under the colour transform.
    static cairo_surface_t* transformedCopy(cairo_surface_t* src, const ColorTransform& ct);
};

}  // namespace rt
