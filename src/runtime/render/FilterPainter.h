#pragma once
// Applies the drawn filters (blur, glow, drop shadow, bevel) to an ARGB32 premultiplied
// surface, in list order. Other filter classes are carried as data and skipped here.
#include <cairo.h>

#include "runtime/display/BitmapFilter.h"

namespace rt {

class FilterPainter {
public:
    // Whether some filter of the list is drawn.
    static bool drawsAny(const FilterList& filters);
    // How far (in pixels) the drawn filters may spread beyond the content.
    static int padding(const FilterList& filters);
    static void apply(cairo_surface_t* surface, const FilterList& filters);
};

}  // namespace rt
