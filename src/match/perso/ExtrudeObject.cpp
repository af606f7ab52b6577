/*
 * Builds a textured 3D mesh from marker clips placed in one frame of a model clip and draws it as
 * flat triangles. The constructor renders the texture first, because the marker positions are
 * converted with its half sizes, then reads the markers and draws once. Each rotation method
 * stores a new matrix in spSphere and hands it to transformSphere, which rotates the points, sorts
 * the triangles by depth and redraws them all. After destroy the rotation methods return without
 * drawing.
 */
#include "match/perso/ExtrudeObject.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Global.h"
#include "runtime/value/Numbers.h"

namespace match {

namespace {

// What is kept of a marker clip. For a point, sx encodes depth: a scale of 1 adds none.
struct Marker {
    double x = 0, y = 0, sx = 1;
};

const rt::Vector3D X_AXIS{1, 0, 0};
const rt::Vector3D Y_AXIS{0, 1, 0};
const rt::Vector3D Z_AXIS{0, 0, 1};

}  // namespace

ExtrudeObject::ExtrudeObject(std::shared_ptr<rt::MovieClip> pModel, std::shared_ptr<rt::MovieClip> pTexture, int pFrame,
                             std::string pPointFront, std::string pUVFront, std::string pPointBack, std::string pUVBack,
                             std::vector<int> pTriangles, double pScale, double pRotationX, double pRotationY,
                             double pRotationZ, double pOffsetX, double pOffsetY, double pOffsetZ)
    : vFrame(pFrame),
      vMCModel(std::move(pModel)),
      vTextureModel(std::move(pTexture)),
      vPointFront(std::move(pPointFront)),
      vUVFront(std::move(pUVFront)),
      vPointBack(std::move(pPointBack)),
      vUVBack(std::move(pUVBack)),
      vPointList(std::move(pTriangles)),
      vScale(pScale) {
    if (vTextureModel) {
        vTextureModel->gotoAndStop(vFrame);
        int w = int(vTextureModel->width()), h = int(vTextureModel->height());
        // A refused size leaves bdPic null; the points are still built, but transformSphere then
        // draws nothing.
        if (w <= 0 || h <= 0 || w > rt::BitmapData::kMaxSide || h > rt::BitmapData::kMaxSide) {
            Global::myTrace("ExtrudeObject texture skipped pWidth=" + std::to_string(w) +
                            " pHeight=" + std::to_string(h));
        } else {
            bdPic = std::make_shared<rt::BitmapData>(w, h, true, 0);
            bdPic->draw(*vTextureModel);
            picWidth = w * 0.5;
            picHeight = h * 0.5;
        }
    }
    spSphere = std::make_shared<rt::Sprite>();
    spSphere->setMatrix3D(rt::Matrix3D());
    spSphere->setRotationX(pRotationX);
    spSphere->setRotationY(pRotationY);
    spSphere->setRotationZ(pRotationZ);
    // The starting pose, kept apart from spSphere's current matrix so that AbsRotateSphere can
    // begin from it each time.
    originalMatrix3D = spSphere->matrix3D().value_or(rt::Matrix3D());
    spSphereImage = this;
    setv3DPointList(pOffsetX, pOffsetY, pOffsetZ);
    // A zero rotation changes no angle; it is called for the first drawing, so the point list must
    // be ready.
    rotateSphere(0, 0, 0);
}

// Rebuilds the points and both UV lists from the markers. Markers are first filed by number, since
// child order need not follow numbering, then written out in ascending order. Each slot holding a
// point adds one entry to all three lists, which keeps them parallel.
void ExtrudeObject::setv3DPointList(double pOffsetX, double pOffsetY, double pOffsetZ) {
    v3DPointList.clear();
    vUVFrontPos.clear();
    vUVBackPos.clear();
    if (!vMCModel) return;
    vMCModel->gotoAndStop(vFrame);
    int n = vMCModel->numChildren();
    std::vector<std::optional<Marker>> points(n), fronts(n), backs(n);
    // Starts past the last slot, so without back points every triangle counts as front.
    vFirstPointBack = n;
    for (const rt::DisplayObjectPtr& child : vMCModel->children()) {
        auto* clip = dynamic_cast<rt::MovieClip*>(child.get());
        if (!clip) continue;
        std::string kind = clip->className();
        if (kind != vPointFront && kind != vUVFront && kind != vPointBack && kind != vUVBack) continue;
        // A marker's rotation in degrees is its number, not an angle to apply; rounding absorbs
        // small inaccuracies, so 2.98 means slot 3.
        double k = rt::roundHalfUp(clip->rotation());
        // The negated test also rejects NaN, which could not be converted to an index.
        if (!(k >= 0 && k < n)) {
            Global::myTrace("ExtrudeObject marker skipped pNumber=" + std::to_string(k) + " pClass=" + kind);
            continue;
        }
        int i = int(k);
        Marker m{clip->x(), clip->y(), clip->scaleX()};
        if (kind == vPointFront) points[i] = m;
        else if (kind == vUVFront) fronts[i] = m;
        else if (kind == vPointBack) {
            points[i] = m;
            vFirstPointBack = std::min(vFirstPointBack, i);
        } else backs[i] = m;
    }
    for (int k = 0; k < n; ++k) {
        if (!points[k]) continue;
        const Marker& p = *points[k];
        // With vScale 2 and no offset, a marker scaled to 1.5 gets z = 2 * 0.5 * -60 = -60. Only y
        // is shifted by half the texture height.
        v3DPointList.push_back(
            {vScale * p.x + pOffsetX, vScale * (p.y - picHeight) + pOffsetY, vScale * (p.sx - 1) * -60 + pOffsetZ, 0});
        // A point without its own UV marker takes its texture position from the point itself. For
        // a texture 200 wide, picWidth is 100, so x = -50 reads column 50 for the front and 150
        // for the back.
        const Marker& f = fronts[k] ? *fronts[k] : p;
        vUVFrontPos.push_back({f.x + picWidth, f.y});
        const Marker& b = backs[k] ? *backs[k] : p;
        vUVBackPos.push_back({b.x + 2 * picWidth, b.y});
    }
}

// Sets the pose from the starting matrix, so repeated calls do not add up. Prepended rotations
// turn the object about its own axes before the starting pose is applied.
void ExtrudeObject::AbsRotateSphere(double pX, double pY, double pZ) {
    if (!spSphere) return;
    rt::Matrix3D m = originalMatrix3D;
    if (pX != 0) m.prependRotation(pX, X_AXIS);
    if (pY != 0) m.prependRotation(pY, Y_AXIS);
    if (pZ != 0) m.prependRotation(pZ, Z_AXIS);
    spSphere->setMatrix3D(m);
    transformSphere(m);
}

// Adds to the current pose. Appended rotations act after it, about the fixed outer axes, unlike
// those of AbsRotateSphere.
void ExtrudeObject::rotateSphere(double pX, double pY, double pZ) {
    if (!spSphere) return;
    rt::Matrix3D m = spSphere->matrix3D().value_or(rt::Matrix3D());
    m.appendRotation(pX, X_AXIS);
    m.appendRotation(pY, Y_AXIS);
    m.appendRotation(pZ, Z_AXIS);
    spSphere->setMatrix3D(m);
    transformSphere(m);
}

// Also accumulates, but prepends, so a tilted object keeps spinning about its own tilted Y axis.
void ExtrudeObject::autoSpin(double pAngle) {
    if (!spSphere) return;
    rt::Matrix3D m = spSphere->matrix3D().value_or(rt::Matrix3D());
    m.prependRotation(pAngle, Y_AXIS);
    spSphere->setMatrix3D(m);
    transformSphere(m);
}

// Orders larger depths first, so that far triangles are painted before near ones.
int ExtrudeObject::byDist(double pDepthA, double pDepthB) {
    if (pDepthA > pDepthB) return -1;
    if (pDepthA < pDepthB) return 1;
    return 0;
}

void ExtrudeObject::transformSphere(const rt::Matrix3D& pMatrix) {
    graphics().clear();
    vDrawnVertices.clear();
    vDrawnUV.clear();
    std::vector<rt::Vector3D> t;
    t.reserve(v3DPointList.size());
    // The delta transform ignores the matrix's translation: points only turn about the origin.
    for (const rt::Vector3D& v : v3DPointList) t.push_back(pMatrix.deltaTransformVector(v));

    struct Pair {
        double depth;
        size_t start;
    };
    const int count = int(t.size());
    std::vector<Pair> pairs;
    pairs.reserve(vPointList.size() / 3);
    // Three entries make one triangle; one or two left over at the end are ignored.
    for (size_t s = 0; s + 2 < vPointList.size(); s += 3) {
        int i1 = vPointList[s], i2 = vPointList[s + 1], i3 = vPointList[s + 2];
        // Triangle entries count points from 1, hence the - 1 at each lookup.
        if (i1 < 1 || i1 > count || i2 < 1 || i2 > count || i3 < 1 || i3 > count) {
            // Traced once per object, as this runs again on every rotation.
            if (!vTracedTriangles)
                Global::myTrace("ExtrudeObject triangle skipped pIndex=" + std::to_string(s / 3) +
                                " pVertices=" + std::to_string(count));
            vTracedTriangles = true;
            continue;
        }
        double depth = (t[i1 - 1].z + t[i2 - 1].z + t[i3 - 1].z) / 3;
        // A depth that is not a number sorts as the farthest, so the order stays strict.
        if (std::isnan(depth)) depth = HUGE_VAL;
        pairs.push_back({depth, s});
    }
    // Stable, so triangles of equal depth keep their list order and do not swap between redraws.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return byDist(a.depth, b.depth) < 0; });
    // The graphics were cleared above, so returning here leaves an empty picture and not the
    // previous one.
    if (!bdPic || pairs.empty()) return;

    std::vector<int> indices;
    indices.reserve(pairs.size() * 3);
    vDrawnVertices.reserve(pairs.size() * 6);
    vDrawnUV.reserve(pairs.size() * 6);
    const double w = bdPic->width(), h = bdPic->height();
    int c = 0;
    for (const Pair& p : pairs) {
        int ids[3] = {vPointList[p.start] - 1, vPointList[p.start + 1] - 1, vPointList[p.start + 2] - 1};
        // One back point is enough to make the whole triangle use the back UVs.
        bool front = ids[0] < vFirstPointBack && ids[1] < vFirstPointBack && ids[2] < vFirstPointBack;
        const std::vector<rt::Point>& uv = front ? vUVFrontPos : vUVBackPos;
        // Vertices are repeated for each triangle, because a shared point may need its front UV in
        // one and its back UV in another. That makes six coordinates per triangle and plain
        // consecutive indices.
        for (int id : ids) {
            vDrawnVertices.push_back(t[id].x);
            vDrawnVertices.push_back(t[id].y);
            vDrawnUV.push_back(uv[id].x / w);
            vDrawnUV.push_back(uv[id].y / h);
        }
        indices.insert(indices.end(), {c, c + 1, c + 2});
        c += 3;
    }
    graphics().beginBitmapFill(bdPic, rt::Matrix(), true, true);
    // With culling set to "none" triangles facing away are drawn too, so the depth order alone
    // decides what covers what.
    graphics().drawTriangles(vDrawnVertices, std::move(indices), vDrawnUV, "none");
    graphics().endFill();
}

void ExtrudeObject::destroy() {
    // The drawing uses bdPic as its fill, so it is cleared before the bitmap is disposed.
    graphics().clear();
    spSphereImage = nullptr;
    spSphere = nullptr;
    if (bdPic) bdPic->dispose();
    bdPic = nullptr;
}

}  // namespace match
