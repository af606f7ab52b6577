#pragma once
// The extruded 3D head: a small textured mesh built from an art clip whose marker children
// stand for the vertices (position: x and y; horizontal scale: depth) and texture positions,
// textured with a bitmap drawn once from a texture clip. Each turn rotates the vertices with
// a 3D matrix, drops their depth (a parallel projection, so every triangle's texture map is
// exactly affine and needs no perspective correction), sorts the triangles from far to near
// and paints them with one textured-triangles call. The object is the sprite it draws into.
//
// Bad art never reads out of bounds: a marker numbered outside 0 .. children - 1, a triangle
// entry outside 1 .. vertices and a texture without area are skipped with a trace (the last
// leaves the head empty).
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/Matrix3D.h"
#include "runtime/geom/Point.h"
#include "runtime/geom/Vector3D.h"

namespace match {

class ExtrudeObject : public rt::Sprite {
public:
    ExtrudeObject(std::shared_ptr<rt::MovieClip> pModel, std::shared_ptr<rt::MovieClip> pTexture, int pFrame,
                  std::string pPointFront, std::string pUVFront, std::string pPointBack, std::string pUVBack,
                  std::vector<int> pTriangles, double pScale = 1, double pRotationX = 0, double pRotationY = 0,
                  double pRotationZ = 0, double pOffsetX = 0, double pOffsetY = 0, double pOffsetZ = 0);
    std::string className() const override { return "ExtrudeObject"; }

    int vFrame = 1;
    int vFirstPointBack = 0;
    std::shared_ptr<rt::BitmapData> bdPic;
    std::vector<rt::Vector3D> v3DPointList;
    std::vector<rt::Point> vUVFrontPos;
    std::vector<rt::Point> vUVBackPos;
    rt::Matrix3D originalMatrix3D;
    std::shared_ptr<rt::Sprite> spSphere;
    rt::Sprite* spSphereImage = nullptr;
    std::shared_ptr<rt::MovieClip> vMCModel;
    std::shared_ptr<rt::MovieClip> vTextureModel;
    std::string vPointFront, vUVFront, vPointBack, vUVBack;
    std::vector<int> vPointList;
    double vScale = 1;
    double picWidth = 0;
    double picHeight = 0;

    void setv3DPointList(double pOffsetX, double pOffsetY, double pOffsetZ);
    // Turns to an absolute orientation from the base one: base · Rx · Ry · Rz.
    void AbsRotateSphere(double pX, double pY, double pZ);
    // Turns the current orientation further (X, then Y, then Z, appended).
    void rotateSphere(double pX, double pY, double pZ);
    void autoSpin(double pAngle);
    void transformSphere(const rt::Matrix3D& pMatrix);
    // Painter's order: -1 when a is deeper (painted first), 1 when shallower, else 0.
    static int byDist(double pDepthA, double pDepthB);
    void destroy();

    // The last drawing's lists (for tests and the benchmark): screen positions, indices,
    // texture coordinates.
    const std::vector<double>& drawnVertices() const { return vDrawnVertices; }
    const std::vector<double>& drawnUV() const { return vDrawnUV; }

private:
    std::vector<double> vDrawnVertices;
    std::vector<double> vDrawnUV;
    bool vTracedTriangles = false;
};

}  // namespace match
