/*
 * Draws a textured ball by turning a fixed mesh of points and painting its tiles as flat
 * triangles. The constructor renders the texture, builds the mesh and draws once; after that the
 * rotation methods change the matrix kept on spSphere and hand it to transformSphere, which starts
 * again from the unturned mesh. spSphere serves here as a holder of the orientation, while
 * spSphere2 is a real child that carries the markers. After destroy the rotation methods return at
 * once.
 */
#include "display/BitmapSphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/MovieClip.h"

namespace torvik {

namespace {

// A fresh instance of a marker's class, as placed on the spots clip.
rt::DisplayObjectPtr newInstanceOf(const rt::DisplayObject& model) {
    // A class registered in the art library wins; otherwise a movie clip is rebuilt from its
    // symbol, and anything else gives null, which the caller must expect.
    if (rt::ArtLibrary::has(model.className())) return rt::ArtLibrary::create(model.className());
    if (auto* mc = dynamic_cast<const rt::MovieClip*>(&model); mc && mc->symbol())
        return rt::make<rt::MovieClip>(mc->symbol());
    return nullptr;
}

}  // namespace

BitmapSphere::BitmapSphere(const rt::DisplayObjectPtr& pTexture, double pScale, double pRotX, double pRotY,
                           double pRotZ, double pX, double pY, double pZ,
                           const std::shared_ptr<rt::DisplayObjectContainer>& pSpots) {
    vScale = pScale;
    bdPic = std::make_shared<rt::BitmapData>(1024, 512, true, 0);
    if (pTexture) bdPic->draw(*pTexture, rt::Matrix(), std::nullopt, rt::BlendMode::Normal, std::nullopt, true);
    picWidth = bdPic->width();
    picHeight = bdPic->height();
    rad = vScale * 50;

    spSphere = rt::make<rt::Sprite>();
    spSphere->setMatrix3D(rt::Matrix3D());
    spSphere->setRotationX(pRotX);
    spSphere->setRotationY(pRotY);
    spSphere->setRotationZ(pRotZ);
    // Markers are real 3D objects under a projection with (practically) no perspective;
    // the sphere itself is drawn orthographically.
    rt::PerspectiveProjection projection;
    projection.setFocalLength(100000);
    projection.setProjectionCenter({0, 0});
    setPerspectiveProjection(projection);

    // Saved as the starting pose that AbsRotateSphere returns to on each call.
    originalMatrix3D = spSphere->matrix3D().value_or(rt::Matrix3D());
    spSphereImage = this;
    nMeshX = 20;
    nMeshY = 10;
    tilesNum = nMeshX * nMeshY;
    setVertsVec(pX, pY, pZ);
    rotateSphere(0, 0, 0);

    spSphere2 = rt::make<rt::Sprite>();
    spSphere2->setMatrix3D(spSphere->matrix3D());
    vSpotList.clear();
    if (pSpots) {
        for (const auto& c : pSpots->children()) {
            rt::DisplayObjectPtr marker = newInstanceOf(*c);
            // A null marker is stored too, so that an index in vSpotList matches the child's index
            // in pSpots.
            vSpotList.push_back(marker);
            if (!marker) continue;
            marker->setScaleX(c->scaleX());
            marker->setScaleY(c->scaleX());
            marker->setX(0);
            marker->setY(0);
            marker->setZ(rad);
            // The marker's place on the 1024 x 512 map becomes a latitude (+90 at the top)
            // and a longitude (+180 at the left edge).
            rt::Matrix3D m = marker->matrix3D().value_or(rt::Matrix3D());
            // Latitude comes first, while the marker still lies on the Z axis, then longitude; the
            // other order would generally put it elsewhere. A spot at (0, 256) gets 0 and 180
            // degrees, which takes it from (0, 0, rad) to (0, 0, -rad), the near point where mesh
            // column 0 starts.
            m.appendRotation((c->y() - 256) * (-90.0 / 256), rt::Vector3D::X_AXIS);
            m.appendRotation((c->x() - 512) * (-180.0 / 512), rt::Vector3D::Y_AXIS);
            marker->setMatrix3D(m);
            spSphere2->addChild(marker);
        }
    }
    addChild(spSphere2);
}

BitmapSphere::~BitmapSphere() = default;

void BitmapSphere::setVertsVec(double pX, double pY, double pZ) {
    // Column nMeshX repeats column 0, so the last tile finds its right edge at i + 1 without
    // wrapping. With the default mesh, i = 5 and j = 5 give 90 degrees each and the point (pX +
    // rad, pY, pZ).
    vertsVec.assign(nMeshX + 1, {});
    for (int i = 0; i <= nMeshX; ++i) {
        double theta = i * 2 * std::numbers::pi / nMeshX;
        for (int j = 0; j <= nMeshY; ++j) {
            double phi = j * std::numbers::pi / nMeshY;
            vertsVec[i].push_back({pX + rad * std::sin(theta) * std::sin(phi), pY - rad * std::cos(phi),
                                   pZ - rad * std::cos(theta) * std::sin(phi)});
        }
    }
}

void BitmapSphere::rotateSphere(double pRotX, double pRotY, double pRotZ) {
    if (!spSphere) return;
    rt::Matrix3D m = spSphere->matrix3D().value_or(rt::Matrix3D());
    m.appendRotation(pRotX, rt::Vector3D::X_AXIS);
    m.appendRotation(pRotY, rt::Vector3D::Y_AXIS);
    m.appendRotation(pRotZ, rt::Vector3D::Z_AXIS);
    spSphere->setMatrix3D(m);
    transformSphere(m);
}

void BitmapSphere::autoSpin(double pAngle) {
    if (!spSphere) return;
    rt::Matrix3D m = spSphere->matrix3D().value_or(rt::Matrix3D());
    // Prepended, so the spin is applied before the stored tilt and the sphere's axis keeps its
    // direction; appended, it would turn about the fixed Y axis, as in rotateSphere.
    m.prependRotation(pAngle, rt::Vector3D::Y_AXIS);
    spSphere->setMatrix3D(m);
    transformSphere(m);
}

void BitmapSphere::AbsRotateSphere(double pRotX, double pRotY, double pRotZ) {
    if (!spSphere) return;
    // Starting from the saved matrix keeps calls from adding up: AbsRotateSphere(0, 30, 0) twice
    // leaves the same pose as once.
    rt::Matrix3D m = originalMatrix3D;
    if (pRotX != 0) m.prependRotation(pRotX, rt::Vector3D::X_AXIS);
    if (pRotY != 0) m.prependRotation(pRotY, rt::Vector3D::Y_AXIS);
    if (pRotZ != 0) m.prependRotation(pRotZ, rt::Vector3D::Z_AXIS);
    spSphere->setMatrix3D(m);
    if (spSphere2) spSphere2->setMatrix3D(m);
    // Reads the layer's matrix, so it must follow the assignment above.
    updateSpots();
    transformSphere(m);
}

void BitmapSphere::updateSpots() {
    if (!spSphere2) return;
    rt::Matrix3D layer = spSphere2->matrix3D().value_or(rt::Matrix3D());
    for (const auto& marker : vSpotList) {
        if (!marker) continue;
        rt::Vector3D at = marker->matrix3D().value_or(rt::Matrix3D()).position();
        // Near side only: smaller z is nearer the viewer.
        marker->setVisible(layer.transformVector(at).z <= 0);
    }
}

void BitmapSphere::transformSphere(const rt::Matrix3D& pMatrix) {
    graphics().clear();
    vTiles.clear();
    vDrawn = 0;
    if (!bdPic || vertsVec.empty()) return;
    std::vector<std::vector<rt::Vector3D>> turned(vertsVec.size());
    for (size_t i = 0; i < vertsVec.size(); ++i)
        for (const auto& v : vertsVec[i]) turned[i].push_back(pMatrix.deltaTransformVector(v));

    vTiles.reserve(tilesNum);
    for (int i = 0; i < nMeshX; ++i)
        for (int j = 0; j < nMeshY; ++j) {
            double depth = (turned[i][j].z + turned[i + 1][j].z + turned[i][j + 1].z + turned[i + 1][j + 1].z) / 4;
            vTiles.push_back({depth, i, j});
        }
    std::stable_sort(vTiles.begin(), vTiles.end(), byDist);

    std::vector<double> vertices, uvs;
    std::vector<int> indices;
    vertices.reserve(vTiles.size() * 8);
    uvs.reserve(vTiles.size() * 8);
    indices.reserve(vTiles.size() * 6);
    for (const Tile& t : vTiles) {
        // The corners run round the tile from p0. On the near side p1 lies to the right of p0 and
        // p3 below it, which makes the cross product positive; on the far side p1 lies to the left
        // and the sign flips.
        const rt::Vector3D& p0 = turned[t.i][t.j];
        const rt::Vector3D& p1 = turned[t.i + 1][t.j];
        const rt::Vector3D& p2 = turned[t.i + 1][t.j + 1];
        const rt::Vector3D& p3 = turned[t.i][t.j + 1];
        // The tile faces the viewer (a tile seen edge-on is drawn too).
        if ((p1.x - p0.x) * (p3.y - p0.y) - (p1.y - p0.y) * (p3.x - p0.x) < 0) continue;
        // Two numbers make a vertex, so n is 0 for the first tile drawn and 4 for the second. The
        // quad is split along p1 to p3, and tile (0, 5) of the default mesh takes u from 0 to 0.05
        // and v from 0.5 to 0.6.
        int n = static_cast<int>(vertices.size() / 2);
        for (const rt::Vector3D* p : {&p0, &p1, &p2, &p3}) {
            vertices.push_back(p->x);
            vertices.push_back(p->y);
        }
        indices.insert(indices.end(), {n, n + 1, n + 3, n + 1, n + 2, n + 3});
        double u0 = double(t.i) / nMeshX, u1 = double(t.i + 1) / nMeshX;
        double v0 = double(t.j) / nMeshY, v1 = double(t.j + 1) / nMeshY;
        uvs.insert(uvs.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
        ++vDrawn;
    }
    graphics().beginBitmapFill(bdPic, rt::Matrix(), true, true);
    graphics().drawTriangles(std::move(vertices), std::move(indices), std::move(uvs), "none");
    graphics().endFill();
}

void BitmapSphere::destroy() {
    graphics().clear();
    spSphereImage = nullptr;
    spSphere = nullptr;
    spSphere2 = nullptr;
    vSpotList.clear();
    if (bdPic) bdPic->dispose();
    bdPic = nullptr;
}

}  // namespace torvik
