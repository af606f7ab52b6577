#pragma once
// Where and how the renderer draws each object of a tree: whether it is drawn at all, whether
// it is drawn into an offscreen layer and how far that layer reaches, and a child's device
// matrix from its parent's, through the 3D part of the tree where there is one. The renderer
// and the record of what a drawing covered (StageRedraw) both decide here, so that they agree
// to the bit.
#include <cmath>
#include <optional>

#include "runtime/display/DisplayObject.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Matrix3D.h"
#include "runtime/render/FilterPainter.h"

namespace rt {

// A matrix that squashes everything onto a line or a point (or is not finite): nothing of the
// object's own is drawn.
inline bool singularMatrix(const Matrix& m) {
    const double det = m.a * m.d - m.b * m.c;
    return det == 0 || !std::isfinite(det);
}

// Whether `o`, whose colour transform concatenated with its ancestors' is `ct`, is drawn at all:
// shown (the top of the drawing is drawn shown or not), not a mask (a mask is drawn only
// where it masks), and not wholly transparent.
inline bool drawnAtAll(const DisplayObject& o, const ColorTransform& ct, bool isRoot) {
    if (!isRoot && (!o.visible() || o.isMask())) return false;
    return !(ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0);
}

// Whether `o` is drawn into a layer of its own and painted from it: its filters spread it, a
// blend mode or a mask combines it with what lies below.
inline bool drawsOffscreen(const DisplayObject& o) {
    const BlendMode bm = o.blendMode();
    return FilterPainter::drawsAny(o.filtersRef()) || (bm != BlendMode::Normal && bm != BlendMode::Layer) ||
           o.mask() != nullptr;
}

// How many pixels such a layer reaches beyond the object's device bounds: its filters' spread,
// else one pixel (smoothing).
inline int layerPadding(const DisplayObject& o) {
    return FilterPainter::drawsAny(o.filtersRef()) ? FilterPainter::padding(o.filtersRef()) : 1;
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
