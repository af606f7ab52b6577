/*
 * Builds, combines, inverts and splits 4x4 transforms, then projects points in perspective. The
 * append and prepend operations build a second matrix and hand both to multiply, differing only in
 * which operand comes first, so the order of calls decides the result. The method decompose
 * recovers the parts that recompose puts together, though mirrored input can come back as
 * different parts. The projection keeps an angle rather than a focal length, so changing the
 * viewport width later also changes the focal length.
 */
#include "runtime/geom/Matrix3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rt {

void Matrix3D::identity() {
    m_.fill(0);
    m_[0] = m_[5] = m_[10] = m_[15] = 1;
}

std::array<double, 16> Matrix3D::multiply(const std::array<double, 16>& a, const std::array<double, 16>& b) {
    std::array<double, 16> r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    return r;
}

// The product goes into a fresh array before m_ is replaced, so m.append(m) reads intact operands
// and applies the transform twice.
void Matrix3D::append(const Matrix3D& lhs) { m_ = multiply(lhs.m_, m_); }
void Matrix3D::prepend(const Matrix3D& rhs) { m_ = multiply(m_, rhs.m_); }

// The axis is normalised on a local copy, since the formula holds only for unit length. With 90
// degrees about Z, r[1] is 1 and r[4] is -1, so (1, 0, 0) turns into (0, 1, 0).
Matrix3D Matrix3D::rotation(double degrees, const Vector3D& axisIn) {
    Vector3D axis = axisIn;
    axis.normalize();
    double t = degrees * std::numbers::pi / 180.0;
    double c = std::cos(t), s = std::sin(t), k = 1 - c;
    double x = axis.x, y = axis.y, z = axis.z;
    std::array<double, 16> r{};
    // Column-major Rodrigues rotation.
    r[0] = c + x * x * k;
    r[1] = y * x * k + z * s;
    r[2] = z * x * k - y * s;
    r[4] = x * y * k - z * s;
    r[5] = c + y * y * k;
    r[6] = z * y * k + x * s;
    r[8] = x * z * k + y * s;
    r[9] = y * z * k - x * s;
    r[10] = c + z * z * k;
    r[15] = 1;
    return Matrix3D(r);
}

static Matrix3D translation(double x, double y, double z) {
    Matrix3D t;
    t.setPosition({x, y, z});
    return t;
}

void Matrix3D::appendRotation(double degrees, const Vector3D& axis, std::optional<Vector3D> pivot) {
    Matrix3D r = rotation(degrees, axis);
    if (pivot) {
        // Gives T(pivot) · R · T(-pivot): the pivot moves to the origin, the turn happens there,
        // then everything moves back, so the pivot itself stays fixed.
        r.prepend(translation(-pivot->x, -pivot->y, -pivot->z));
        r.append(translation(pivot->x, pivot->y, pivot->z));
    }
    append(r);
}

void Matrix3D::prependRotation(double degrees, const Vector3D& axis, std::optional<Vector3D> pivot) {
    Matrix3D r = rotation(degrees, axis);
    if (pivot) {
        r.prepend(translation(-pivot->x, -pivot->y, -pivot->z));
        r.append(translation(pivot->x, pivot->y, pivot->z));
    }
    prepend(r);
}

void Matrix3D::appendTranslation(double x, double y, double z) { append(translation(x, y, z)); }
void Matrix3D::prependTranslation(double x, double y, double z) { prepend(translation(x, y, z)); }

void Matrix3D::appendScale(double x, double y, double z) {
    Matrix3D s;
    s.m_[0] = x;
    s.m_[5] = y;
    s.m_[10] = z;
    append(s);
}

void Matrix3D::prependScale(double x, double y, double z) {
    Matrix3D s;
    s.m_[0] = x;
    s.m_[5] = y;
    s.m_[10] = z;
    prepend(s);
}

double Matrix3D::determinant() const {
    const auto& a = m_;
    auto det3 = [&](int c0, int c1, int c2, int r0, int r1, int r2) {
        auto e = [&](int c, int r) { return a[c * 4 + r]; };
        return e(c0, r0) * (e(c1, r1) * e(c2, r2) - e(c2, r1) * e(c1, r2)) -
               e(c1, r0) * (e(c0, r1) * e(c2, r2) - e(c2, r1) * e(c0, r2)) +
               e(c2, r0) * (e(c0, r1) * e(c1, r2) - e(c1, r1) * e(c0, r2));
    };
    // Expands along row 0, whose elements sit at 0, 4, 8 and 12; each is multiplied by the minor
    // that leaves out its column, with alternating signs.
    return a[0] * det3(1, 2, 3, 1, 2, 3) - a[4] * det3(0, 2, 3, 1, 2, 3) + a[8] * det3(0, 1, 3, 1, 2, 3) -
           a[12] * det3(0, 1, 2, 1, 2, 3);
}

bool Matrix3D::invert() {
    // Gauss-Jordan elimination with partial pivoting on a row-major copy.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m_[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int piv = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r][col]) > std::abs(a[piv][col])) piv = r;
        // The limit is absolute, so a uniform scale of 1e-13 counts as singular. The work happens
        // in a, so m_ is still untouched at this point.
        if (std::abs(a[piv][col]) < 1e-12) return false;
        if (piv != col)
            for (int c = 0; c < 8; ++c) std::swap(a[piv][c], a[col][c]);
        // Copied first, because the loop overwrites a[col][col] while later columns still need the
        // old value.
        double p = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_[c * 4 + r] = a[r][c + 4];
    return true;
}

void Matrix3D::transpose() {
    // Starting at r + 1 swaps each pair once; a full sweep would swap twice and undo itself.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap(m_[c * 4 + r], m_[r * 4 + c]);
}

Vector3D Matrix3D::transformVector(const Vector3D& v) const {
    // The input w is ignored and the translation counts in full. The fourth result comes from the
    // bottom row, and x, y and z are not divided by it.
    return {m_[0] * v.x + m_[4] * v.y + m_[8] * v.z + m_[12], m_[1] * v.x + m_[5] * v.y + m_[9] * v.z + m_[13],
            m_[2] * v.x + m_[6] * v.y + m_[10] * v.z + m_[14], m_[3] * v.x + m_[7] * v.y + m_[11] * v.z + m_[15]};
}

Vector3D Matrix3D::deltaTransformVector(const Vector3D& v) const {
    return {m_[0] * v.x + m_[4] * v.y + m_[8] * v.z, m_[1] * v.x + m_[5] * v.y + m_[9] * v.z,
            m_[2] * v.x + m_[6] * v.y + m_[10] * v.z, 0};
}

void Matrix3D::transformVectors(const std::vector<double>& in, std::vector<double>& out) const {
    // Drops an incomplete last triple: 7 numbers in give 6 out.
    out.resize(in.size() - in.size() % 3);
    for (size_t i = 0; i + 2 < in.size(); i += 3) {
        Vector3D r = transformVector({in[i], in[i + 1], in[i + 2], 1});
        out[i] = r.x;
        out[i + 1] = r.y;
        out[i + 2] = r.z;
    }
}

Matrix3D Matrix3D::recompose(const Vector3D& t, const Vector3D& rot, const Vector3D& s) {
    Matrix3D m;
    m.appendScale(s.x, s.y, s.z);
    if (rot.x != 0) m.appendRotation(rot.x, Vector3D::X_AXIS);
    if (rot.y != 0) m.appendRotation(rot.y, Vector3D::Y_AXIS);
    if (rot.z != 0) m.appendRotation(rot.z, Vector3D::Z_AXIS);
    m.appendTranslation(t.x, t.y, t.z);
    return m;
}

void Matrix3D::decompose(Vector3D& t, Vector3D& rot, Vector3D& s) const {
    t = position();
    Vector3D c0{m_[0], m_[1], m_[2]}, c1{m_[4], m_[5], m_[6]}, c2{m_[8], m_[9], m_[10]};
    s = {c0.length(), c1.length(), c2.length()};
    // Column lengths cannot show a mirror, so a negative determinant is charged to x. A scale of
    // (1, -1, 1) thus comes back as (-1, 1, 1) with a half turn about Z.
    if (determinant() < 0) s.x = -s.x, c0.negate();
    // c0 is already flipped, so dividing by the signed s.x would flip it back.
    if (s.x != 0) c0.scaleBy(1 / std::abs(s.x));
    if (s.y != 0) c1.scaleBy(1 / s.y);
    if (s.z != 0) c2.scaleBy(1 / s.z);
    // R = Rz·Ry·Rx; its element (row 2, column 0) is -sin(ry).
    double sy = -c0.z;
    // Rounding can push the sine just past 1, where asin returns NaN.
    sy = std::max(-1.0, std::min(1.0, sy));
    double ry = std::asin(sy), rx, rz;
    // Beyond roughly 89.92 degrees about Y, the X and Z turns nearly share one axis and the usual
    // atan2 arguments approach zero. The other branch therefore puts the whole turn into rx.
    if (std::abs(sy) < 0.999999) {
        rx = std::atan2(c1.z, c2.z);
        rz = std::atan2(c0.y, c0.x);
    } else {
        rx = std::atan2(-c2.y, c1.y);
        rz = 0;
    }
    const double k = 180.0 / std::numbers::pi;
    rot = {rx * k, ry * k, rz * k};
}

void PerspectiveProjection::setFieldOfView(double degrees) {
    if (!std::isfinite(degrees)) return;
    fieldOfView_ = std::clamp(degrees, 0.01, 179.99);
}

double PerspectiveProjection::focalLength() const {
    // Dividing by 360 rather than 180 also halves the angle. The defaults, 55 degrees over 640,
    // give about 614.7.
    return viewport_ / 2 / std::tan(fieldOfView_ * std::numbers::pi / 360.0);
}

void PerspectiveProjection::setFocalLength(double f) {
    if (!(f > 0) || !std::isfinite(f)) return;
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
    double k = f / den;
    return {center_.x + (p.x - center_.x) * k, center_.y + (p.y - center_.y) * k};
}

Matrix3D PerspectiveProjection::toMatrix3D() const {
    double f = focalLength();
    std::array<double, 16> r{};
    r[0] = f;
    r[5] = f;
    r[10] = 1;
    r[11] = 1;
    return Matrix3D(r);
}

}  // namespace rt
