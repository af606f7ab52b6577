#pragma once
// A perspective projection for 3D display objects: a field of view (degrees, 0 < fov < 180)
// over a viewport width gives the focal length; points project towards the centre.
#include "runtime/geom/Matrix3D.h"
#include "runtime/geom/Point.h"

namespace rt {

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
