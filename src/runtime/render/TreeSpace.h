#pragma once
// Where the renderer draws each object of a tree: a child's device matrix from its parent's,
// through the 3D part of the tree where there is one. The renderer and the record of what a
// drawing covered (StageRedraw) both place objects here, so that they agree to the bit.
#include <cmath>
#include <optional>

#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Matrix3D.h"

namespace rt {

// A matrix that squashes everything onto a line or a point (or is not finite): nothing of the
// object's own is drawn.
inline bool singularMatrix(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    return det == 0 || !std::isfinite(det);
}

// The 3D part of the tree being walked: the accumulated 3D transform since the nearest 2D
// ancestor (`owner`), whose device matrix is `base`.
struct Space3D {
    std::optional<Matrix3D> acc;
    Matrix base;
    const DisplayObject* owner = nullptr;
};

// The device matrix of `child`, a child of `parent` drawn with `parentM` in `space`, and the 3D
// space that the child's own children are drawn in.
inline void placeChild(const DisplayObject& parent, const DisplayObject& child, const Matrix& parentM,
                       const Space3D& space, Matrix& childM, Space3D& childSpace) {
    if (!child.is3D() && !space.acc) {
        childM = child.localToParentMatrix().then(parentM);
        childSpace = {};
        return;
    }
    Matrix3D local = child.is3D() ? *child.matrix3D() : Matrix3D::fromMatrix(child.localToParentMatrix());
    if (child.is3D() && child.scrollRect()) local.prependTranslation(-child.scrollRect()->x, -child.scrollRect()->y, 0);
    const DisplayObject* owner = space.acc ? space.owner : &parent;
    Matrix base = space.acc ? space.base : parentM;
    if (space.acc) local.append(*space.acc);
    childM = DisplayObject::flatten3D(local, owner).then(base);
    childSpace = {local, base, owner};
}

}  // namespace rt
