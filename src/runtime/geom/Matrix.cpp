/*
 * Composes, inverts and builds affine matrices; scaling and rotation are expressed through
 * concat(), so they act after whatever the matrix already does.
 */
#include "runtime/geom/Matrix.h"

#include <algorithm>
#include <cmath>

namespace rt {

// Built in a separate matrix because later terms still need the old fields, and m may be this very
// matrix.
void Matrix::concat(const Matrix& m) {
    Matrix r;
    r.a = a * m.a + b * m.c;
    r.b = a * m.b + b * m.d;
    r.c = c * m.a + d * m.c;
    r.d = c * m.b + d * m.d;
    r.tx = tx * m.a + ty * m.c + m.tx;
    r.ty = tx * m.b + ty * m.d + m.ty;
    *this = r;
}

void Matrix::invert() {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        a = b = c = d = 0;
        tx = -tx;
        ty = -ty;
        return;
    }
    Matrix r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Uses the inverted coefficients: scale 2 with tx 10 inverts to scale 0.5 with tx -5, which
    // takes 10 back to 0.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    *this = r;
}

// The translation is scaled as well: tx 10 with sx 2 becomes 20.
void Matrix::scale(double sx, double sy) { concat(Matrix(sx, 0, 0, sy, 0, 0)); }

void Matrix::rotate(double radians) {
    double co = std::cos(radians), si = std::sin(radians);
    concat(Matrix(co, si, -si, co, 0, 0));
}

// Overwrites all six fields, so the earlier transform is lost.
void Matrix::createBox(double sx, double sy, double rotation, double ptx, double pty) {
    double co = std::cos(rotation), si = std::sin(rotation);
    a = sx * co;
    b = sx * si;
    c = -sy * si;
    d = sy * co;
    tx = ptx;
    ty = pty;
}

// Translation goes to the box's centre: for width 200 at ptx 0 without rotation, -819.2 maps to
// -100 + 100 = 0 and 819.2 to 200.
void Matrix::createGradientBox(double width, double height, double rotation, double ptx, double pty) {
    // The gradient square spans -819.2..819.2 units; the box maps it onto width x height.
    createBox(width / 1638.4, height / 1638.4, rotation, ptx + width / 2, pty + height / 2);
}

// All four corners are needed, since rotation or a negative scale can make any of them the extreme
// one.
Rectangle Matrix::transformRect(const Rectangle& r) const {
    Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}), transformPoint({r.x, r.bottom()}),
                  transformPoint({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        rr = std::max(rr, q.x);
        bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
}

}  // namespace rt
