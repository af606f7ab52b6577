#pragma once
// What one drawing of a display tree covered, object by object: the window keeps it between
// its pictures to find what a new drawing could change, and the renderer reads it to leave
// out what lies outside the area it draws again.
#include <cstdint>
#include <vector>

#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Rectangle.h"

namespace rt {

// A rectangle of whole pixels, [x0, x1) x [y0, y1); empty when either side is 0 or less.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return empty() ? 0 : x1 - x0; }
    int height() const { return empty() ? 0 : y1 - y0; }
    long long area() const { return static_cast<long long>(width()) * height(); }
    bool touches(const PixelBox& b) const {
        return !empty() && !b.empty() && x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1;
    }
    bool contains(const PixelBox& b) const {
        return b.empty() || (x0 <= b.x0 && y0 <= b.y0 && b.x1 <= x1 && b.y1 <= y1);
    }
    // The smallest box holding both.
    PixelBox unite(const PixelBox& b) const;
    PixelBox intersect(const PixelBox& b) const;
    // The pixels that a rectangle of device coordinates touches, `margin` pixels wider on
    // every side, within `within`; all of `within` when the rectangle is not finite.
    static PixelBox around(const Rectangle& r, int margin, const PixelBox& within);
    bool operator==(const PixelBox&) const = default;
};

// One object of a drawn tree.
struct DrawnNode {
    uint64_t id = 0;  // DisplayObject::id()
    // Drawn at all: shown, not a mask, not wholly transparent.
    bool drawn = false;
    Matrix matrix;                    // its device matrix
    ColorTransform color;             // its colour transform concatenated with its ancestors'
    PixelBox box;                     // every pixel its drawing, its children's included, may touch
    std::vector<DrawnNode> children;  // one per child in display order; none when not drawn
};

// A drawing limited to an area of the target (whole pixels), and the record of the tree as it
// is drawn (null: none), whose objects that lie wholly outside the area are left out.
struct DrawClip {
    std::vector<PixelBox> area;
    const DrawnNode* tree = nullptr;

    bool touches(const PixelBox& b) const {
        for (const PixelBox& a : area)
            if (a.touches(b)) return true;
        return false;
    }
};

}  // namespace rt
