#pragma once
// Settings of one rendering pass.
#include <cairo.h>

#include <string>

namespace rt {

struct RenderOptions {
    // Bitmap sampling when bitmaps are scaled or rotated (a Bitmap's own smoothing also counts).
    bool smoothing = true;
    // The stage quality name: "low" draws without anti-aliasing; "medium", "high", "best"
    // and the "8x8"/"16x16" forms draw anti-aliased.
    std::string quality = "high";
    // Pictures kept from earlier passes may be shown (cached views of a tree, bitmaps filtered
    // once); false draws everything from its source, which is what every cache must equal (a
    // test's reference picture).
    bool cached = true;

    cairo_antialias_t antialias() const {
        return (quality == "low" || quality == "LOW") ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT;
    }
};

}  // namespace rt
