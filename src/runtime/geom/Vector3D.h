#pragma once
// A 3D vector or point (x to the right, y down the screen, z away from the viewer) with a
// fourth component w used by projections.
#include <cmath>
#include <string>

namespace rt {

struct Vector3D {
    double x = 0, y = 0, z = 0, w = 0;

    Vector3D() = default;
    Vector3D(double px, double py, double pz, double pw = 0) : x(px), y(py), z(pz), w(pw) {}

    static const Vector3D X_AXIS;
    static const Vector3D Y_AXIS;
    static const Vector3D Z_AXIS;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSquared() const { return x * x + y * y + z * z; }
    Vector3D add(const Vector3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3D subtract(const Vector3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
    double dotProduct(const Vector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3D crossProduct(const Vector3D& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x, 1};
    }
    // Makes the vector unit length and returns the former length; a zero vector stays zero.
    double normalize() {
        double l = length();
        if (l != 0) {
            x /= l;
            y /= l;
            z /= l;
        }
        return l;
    }
    void scaleBy(double s) {
        x *= s;
        y *= s;
        z *= s;
    }
    void negate() {
        x = -x;
        y = -y;
        z = -z;
    }
    void incrementBy(const Vector3D& o) {
        x += o.x;
        y += o.y;
        z += o.z;
    }
    void decrementBy(const Vector3D& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
    }
    // Divides x, y and z by w (a perspective divide); w of 0 leaves the vector unchanged.
    void project() {
        if (w == 0) return;
        x /= w;
        y /= w;
        z /= w;
    }
    bool equals(const Vector3D& o, bool allFour = false) const {
        return x == o.x && y == o.y && z == o.z && (!allFour || w == o.w);
    }
    bool nearEquals(const Vector3D& o, double tolerance, bool allFour = false) const {
        return std::abs(x - o.x) <= tolerance && std::abs(y - o.y) <= tolerance && std::abs(z - o.z) <= tolerance &&
               (!allFour || std::abs(w - o.w) <= tolerance);
    }
};

}  // namespace rt
