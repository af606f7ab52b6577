/*
 * Stores a corner and a size and derives the far edges on demand, so moving x or y shifts the
 * whole rectangle. Emptiness is not normalised on construction; isEmpty decides it, and the set
 * operations rely on that test.
 */
#pragma once
// An axis-aligned rectangle: top-left corner and size. A rectangle whose width or height
// is zero or less is empty; union and intersection treat empty rectangles as nothing.
#include <string>

#include "runtime/geom/Point.h"

namespace rt {

struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rectangle() = default;
    Rectangle(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    Point topLeft() const { return {x, y}; }
    Point bottomRight() const { return {right(), bottom()}; }
    Point size() const { return {width, height}; }

    // Written as negated comparisons so that a NaN size also counts as empty.
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    void setEmpty() { x = y = width = height = 0; }
    // The right and bottom edges are excluded, so adjoining rectangles do not both claim a point
    // on their shared edge.
    bool contains(double px, double py) const { return px >= x && py >= y && px < right() && py < bottom(); }
    bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
    bool containsRect(const Rectangle& r) const;
    bool intersects(const Rectangle& r) const { return !intersection(r).isEmpty(); }
    Rectangle intersection(const Rectangle& r) const;
    Rectangle unionWith(const Rectangle& r) const;
    // Grows about the centre, hence twice the amount in size; negative amounts shrink and can
    // leave it empty.
    void inflate(double dx, double dy) {
        x -= dx;
        y -= dy;
        width += 2 * dx;
        height += 2 * dy;
    }
    void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    bool equals(const Rectangle& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator==(const Rectangle& r) const { return equals(r); }
};

}  // namespace rt
