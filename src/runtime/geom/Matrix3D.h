#pragma once
// A 4x4 transform for 3D display objects and meshes. rawData is column-major as on the
// platform: elements 0-3 are the first column, the translation sits in 12, 13 and 14, and
// a point transforms as x' = r[0]·x + r[4]·y + r[8]·z + r[12].
//
// append(m): m acts after this transform. prepend(m): m acts before it. Rotations are in
// degrees about an axis through the origin (or a pivot); a positive turn about Z goes
// clockwise on the screen, like the 2D rotation.
#include <array>
#include <optional>
#include <vector>

#include "runtime/geom/Matrix.h"
#include "runtime/geom/Point.h"
#include "runtime/geom/Vector3D.h"

namespace rt {

class Matrix3D {
public:
    Matrix3D() { identity(); }
    explicit Matrix3D(const std::array<double, 16>& raw) : m_(raw) {}

    void identity();
    Matrix3D clone() const { return *this; }
    const std::array<double, 16>& rawData() const { return m_; }
    void setRawData(const std::array<double, 16>& raw) { m_ = raw; }
    double determinant() const;
    Vector3D position() const { return {m_[12], m_[13], m_[14]}; }
    void setPosition(const Vector3D& p) {
        m_[12] = p.x;
        m_[13] = p.y;
        m_[14] = p.z;
    }

    void append(const Matrix3D& lhs);
    void prepend(const Matrix3D& rhs);
    void appendRotation(double degrees, const Vector3D& axis, std::optional<Vector3D> pivot = std::nullopt);
    void prependRotation(double degrees, const Vector3D& axis, std::optional<Vector3D> pivot = std::nullopt);
    void appendTranslation(double x, double y, double z);
    void prependTranslation(double x, double y, double z);
    void appendScale(double x, double y, double z);
    void prependScale(double x, double y, double z);
    // Inverts in place; returns false (and changes nothing) for a singular matrix.
    bool invert();
    void transpose();

    Vector3D transformVector(const Vector3D& v) const;
    // The linear part only: no translation.
    Vector3D deltaTransformVector(const Vector3D& v) const;
    void transformVectors(const std::vector<double>& in, std::vector<double>& out) const;

    // Builds translation · rotZ · rotY · rotX · scale (scale acts first).
    static Matrix3D recompose(const Vector3D& translation, const Vector3D& rotationDegrees, const Vector3D& scale);
    // Splits into translation, rotation in degrees (X, then Y, then Z) and scale.
    void decompose(Vector3D& translation, Vector3D& rotationDegrees, Vector3D& scale) const;

    static Matrix3D rotation(double degrees, const Vector3D& axis);
    // A 2D transform as the 3D one that leaves z alone.
    static Matrix3D fromMatrix(const Matrix& m) {
        return Matrix3D({m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1});
    }
    bool operator==(const Matrix3D& o) const { return m_ == o.m_; }

private:
    // Column-major product a · b (b acts first).
    static std::array<double, 16> multiply(const std::array<double, 16>& a, const std::array<double, 16>& b);
    std::array<double, 16> m_{};
};

// A perspective projection for 3D display objects: a field of view (degrees, 0 < fov < 180)
// over a viewport width gives the focal length; points project towards the centre.

class PerspectiveProjection {
public:
    PerspectiveProjection() = default;

    double fieldOfView() const { return fieldOfView_; }
    // Values outside (0, 180) are clamped just inside, so the focal length stays finite.
    void setFieldOfView(double degrees);
    double focalLength() const;
    void setFocalLength(double f);
    Point projectionCenter() const { return center_; }
    void setProjectionCenter(const Point& p) { center_ = p; }
    // The viewport width the focal length is computed from (the stage width).
    double viewportWidth() const { return viewport_; }
    void setViewportWidth(double w);

    // Projects a point in the projection's space onto the z = 0 plane.
    Point project(const Vector3D& p) const;
    Matrix3D toMatrix3D() const;

private:
    double fieldOfView_ = 55;
    double viewport_ = 640;
    Point center_{320, 480};
};

}  // namespace rt
