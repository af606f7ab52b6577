/*
 * Tests and combines rectangles by their edges, settling empty inputs before positions are
 * compared.
 */
#include "runtime/geom/Rectangle.h"

#include <algorithm>

namespace rt {

bool Rectangle::containsRect(const Rectangle& r) const {
    if (r.isEmpty()) return false;
    return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
    if (isEmpty() || r.isEmpty()) return {};
    double l = std::max(x, r.x), t = std::max(y, r.y);
    double rr = std::min(right(), r.right()), b = std::min(bottom(), r.bottom());
    // Rectangles that only touch, such as spans 0 to 10 and 10 to 20, give the default empty
    // rectangle.
    if (rr <= l || b <= t) return {};
    return {l, t, rr - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
    // When both are empty, r comes back with its own position.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double l = std::min(x, r.x), t = std::min(y, r.y);
    double rr = std::max(right(), r.right()), b = std::max(bottom(), r.bottom());
    return {l, t, rr - l, b - t};
}

}  // namespace rt
