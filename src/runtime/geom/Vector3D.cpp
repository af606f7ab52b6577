/*
 * Defines the shared unit axes, leaving w at its default 0.
 */
#include "runtime/geom/Vector3D.h"

namespace rt {

const Vector3D Vector3D::X_AXIS{1, 0, 0};
const Vector3D Vector3D::Y_AXIS{0, 1, 0};
const Vector3D Vector3D::Z_AXIS{0, 0, 1};

}  // namespace rt
