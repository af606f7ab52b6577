#pragma once
// What Cairo's image rasteriser can draw. It holds the map from the target's pixels to a
// source's (a bitmap, a gradient) in 16.16 fixed point: a source shown at a scale of almost
// nothing in some direction (a shape squashed flat, a clip in the first frame of growing from
// a scale of 0) makes that map overflow, and the failure is not the drawing's alone: it leaves
// the context and its target surface in an error state for good (a window's picture would be
// lost). A source that does not fit covers a fraction of a pixel across in that direction.
#include <cairo.h>

#include <cmath>

namespace rt {

// Whether a source under the pattern matrix `pattern` (user space to the source's space) can
// be drawn in the context's current user space.
inline bool patternFits(cairo_t* cr, const cairo_matrix_t& pattern) {
    cairo_matrix_t toUser;
    cairo_get_matrix(cr, &toUser);
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_t toPattern;
    cairo_matrix_multiply(&toPattern, &toUser, &pattern);
    constexpr double kLinear = 16384, kOffset = 1e7;  // well inside the fixed-point range
    return std::abs(toPattern.xx) < kLinear && std::abs(toPattern.yx) < kLinear && std::abs(toPattern.xy) < kLinear &&
           std::abs(toPattern.yy) < kLinear && std::abs(toPattern.x0) < kOffset && std::abs(toPattern.y0) < kOffset;
}

}  // namespace rt
