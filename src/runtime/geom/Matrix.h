#pragma once
// A 2D affine matrix in the platform's layout: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// concat(m) composes so that this matrix acts first and m after it.
#include <string>

#include "runtime/geom/Point.h"
#include "runtime/geom/Rectangle.h"

namespace rt {

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Matrix() = default;
    Matrix(double pa, double pb, double pc, double pd, double ptx, double pty)
        : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

    void identity() { *this = Matrix(); }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    Matrix clone() const { return *this; }
    // this = this followed by m.
    void concat(const Matrix& m);
    // Returns this followed by m, leaving this unchanged.
    Matrix then(const Matrix& m) const {
        Matrix r = *this;
        r.concat(m);
        return r;
    }
    // Inverts in place; a singular matrix becomes a matrix that maps everything to the
    // origin shifted by the negated translation (the platform's behaviour), never NaN.
    void invert();
    Matrix inverted() const {
        Matrix r = *this;
        r.invert();
        return r;
    }
    void translate(double dx, double dy) {
        tx += dx;
        ty += dy;
    }
    void scale(double sx, double sy);
    void rotate(double radians);
    // Scale, then rotation, then translation.
    void createBox(double sx, double sy, double rotation = 0, double ptx = 0, double pty = 0);
    void createGradientBox(double width, double height, double rotation = 0, double ptx = 0, double pty = 0);
    Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // The bounding box of a transformed rectangle.
    Rectangle transformRect(const Rectangle& r) const;
    bool operator==(const Matrix& m) const = default;
};

}  // namespace rt
