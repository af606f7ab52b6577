/*
 * Converts between field of view and focal length, and projects points by scaling their offset
 * from the centre by focal length over depth.
 */
#include "runtime/geom/PerspectiveProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

void PerspectiveProjection::setFieldOfView(double degrees) {
    if (!std::isfinite(degrees)) return;
    fieldOfView_ = std::clamp(degrees, 0.01, 179.99);
}

double PerspectiveProjection::focalLength() const {
    return viewport_ / 2 / std::tan(fieldOfView_ * std::numbers::pi / 360.0);
}

void PerspectiveProjection::setFocalLength(double f) {
    if (!(f > 0) || !std::isfinite(f)) return;
    // With a viewport of 640, f = 320 gives 2 · atan(1), or 90 degrees.
    fieldOfView_ = std::clamp(2 * std::atan(viewport_ / 2 / f) * 180.0 / std::numbers::pi, 0.01, 179.99);
}

void PerspectiveProjection::setViewportWidth(double w) {
    if (w > 0 && std::isfinite(w)) viewport_ = w;
}

Point PerspectiveProjection::project(const Vector3D& p) const {
    double f = focalLength();
    double den = f + p.z;
    // Points at or behind the eye are pushed to a tiny positive depth instead of flipping.
    if (den < 1e-6) den = 1e-6;
    // At z = 0 the factor is 1 and the point stays put; at z = f its offset halves.
    double k = f / den;
    return {center_.x + (p.x - center_.x) * k, center_.y + (p.y - center_.y) * k};
}

Matrix3D PerspectiveProjection::toMatrix3D() const {
    double f = focalLength();
    std::array<double, 16> r{};
    r[0] = f;
    r[5] = f;
    r[10] = 1;
    // Makes w equal to z, so a later divide by w gives f·x/z.
    r[11] = 1;
    return Matrix3D(r);
}

}  // namespace rt
