#pragma once
// A 2D point or vector in display coordinates (y grows downwards).
#include <cmath>
#include <string>

namespace rt {

struct Point {
    double x = 0;
    double y = 0;

    Point() = default;
    Point(double px, double py) : x(px), y(py) {}

    double length() const { return std::sqrt(x * x + y * y); }
    Point add(const Point& o) const { return {x + o.x, y + o.y}; }
    Point subtract(const Point& o) const { return {x - o.x, y - o.y}; }
    void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    // Scales the vector to the given length; a zero vector stays zero.
    void normalize(double len) {
        double l = length();
        if (l == 0) return;
        x *= len / l;
        y *= len / l;
    }
    bool equals(const Point& o) const { return x == o.x && y == o.y; }
    bool operator==(const Point& o) const { return equals(o); }

    static double distance(const Point& a, const Point& b) { return a.subtract(b).length(); }
    // f = 1 gives a, f = 0 gives b, as the platform defines it.
    static Point interpolate(const Point& a, const Point& b, double f) {
        return {b.x + (a.x - b.x) * f, b.y + (a.y - b.y) * f};
    }
    static Point polar(double len, double angle) { return {len * std::cos(angle), len * std::sin(angle)}; }
};

}  // namespace rt
