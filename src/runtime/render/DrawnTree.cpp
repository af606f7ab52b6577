/*
 * Combines boxes of whole pixels and turns device rectangles into such boxes. An empty box adds
 * nothing to a union, and an empty intersection comes back as the all-zero box, so two empty
 * results compare equal. The conversion ends in the same intersection, so its result stays inside
 * the limiting box.
 */
#include "runtime/render/DrawnTree.h"

#include <algorithm>
#include <cmath>

namespace rt {

PixelBox PixelBox::unite(const PixelBox& b) const {
    if (b.empty()) return *this;
    if (empty()) return b;
    return {std::min(x0, b.x0), std::min(y0, b.y0), std::max(x1, b.x1), std::max(y1, b.y1)};
}

PixelBox PixelBox::intersect(const PixelBox& b) const {
    PixelBox r{std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
    return r.empty() ? PixelBox{} : r;
}

PixelBox PixelBox::around(const Rectangle& r, int margin, const PixelBox& within) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return within;
    if (r.width < 0 || r.height < 0) return {};
    // Clamped before the conversion: a rectangle far outside stays outside.
    auto lo = [&](double v, int from, int to) {
        // One pixel of slack past each limit keeps far values outside and within the range of int:
        // with limits 0 to 100, 1e12 becomes 101, and the intersection below is then empty.
        return static_cast<int>(std::clamp(std::floor(v) - margin, double(from) - 1, double(to) + 1));
    };
    auto hi = [&](double v, int from, int to) {
        return static_cast<int>(std::clamp(std::ceil(v) + margin, double(from) - 1, double(to) + 1));
    };
    PixelBox b{lo(r.x, within.x0, within.x1), lo(r.y, within.y0, within.y1), hi(r.right(), within.x0, within.x1),
               hi(r.bottom(), within.y0, within.y1)};
    return b.intersect(within);
}

}  // namespace rt
