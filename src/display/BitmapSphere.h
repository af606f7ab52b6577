#pragma once
// A sphere textured with a flat map: a vector clip is rendered once into a 1024 x 512
// bitmap (mapped equirectangularly: x across the longitudes, y from the top pole to the
// bottom one), a latitude-longitude mesh of 20 x 10 tiles is turned with a 3D matrix,
// sorted far to near, the tiles facing away are dropped and the rest are drawn as
// bitmap-filled triangles into the sphere's own graphics (an orthographic projection).
//
// Optional markers (the children of a spots clip, placed on the 1024 x 512 map) ride on
// the sphere as 3D display objects and are hidden while they are on the far side.
// Unrotated, tile column 0 faces the viewer and shows the map's left edge.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/Matrix3D.h"
#include "runtime/geom/Vector3D.h"

namespace torvik {

class BitmapSphere : public rt::Sprite {
public:
    // One tile of the mesh with its depth, for the painter's order.
    struct Tile {
        double depth;
        int i;
        int j;
    };

    BitmapSphere(const rt::DisplayObjectPtr& pTexture, double pScale = 1, double pRotX = 0, double pRotY = 0,
                 double pRotZ = 0, double pX = 0, double pY = 0, double pZ = 0,
                 const std::shared_ptr<rt::DisplayObjectContainer>& pSpots = nullptr);
    ~BitmapSphere() override;
    std::string className() const override { return "BitmapSphere"; }

    std::shared_ptr<rt::BitmapData> bdPic;
    std::vector<std::vector<rt::Vector3D>> vertsVec;  // [i][j], 21 x 11
    rt::Matrix3D originalMatrix3D;
    double picWidth = 1024, picHeight = 512;
    std::shared_ptr<rt::Sprite> spSphere;  // its 3D matrix is the current orientation
    BitmapSphere* spSphereImage = nullptr;
    double rad = 50;
    int nMeshX = 20;
    int nMeshY = 10;
    int tilesNum = 200;
    double vScale = 1;
    std::vector<rt::DisplayObjectPtr> vSpotList;
    std::shared_ptr<rt::Sprite> spSphere2;  // the marker layer

    // Rebuilds the mesh around the offset (x, y, z).
    void setVertsVec(double pX = 0, double pY = 0, double pZ = 0);
    // Turns further about the fixed X, Y and Z axes, in that order, and redraws.
    void rotateSphere(double pRotX, double pRotY, double pRotZ);
    // Turns further about the sphere's own Y axis and redraws (markers stay).
    void autoSpin(double pAngle);
    // The orientation given at construction, turned about the sphere's own X, Y and Z axes;
    // the markers follow; redraws.
    void AbsRotateSphere(double pRotX = 0, double pRotY = 0, double pRotZ = 0);
    // Draws the sphere for an orientation.
    void transformSphere(const rt::Matrix3D& pMatrix);
    // Depth order: the farthest tile first.
    static bool byDist(const Tile& a, const Tile& b) { return a.depth > b.depth; }
    // Frees the texture and drops the references; a second call does nothing.
    void destroy();
    static std::string getClass(const rt::DisplayObject& pObject) { return pObject.className(); }

    // The tiles of the last drawing, far to near, and how many were drawn (tests and tools).
    const std::vector<Tile>& sortedTiles() const { return vTiles; }
    int drawnTiles() const { return vDrawn; }

private:
    void updateSpots();
    std::vector<Tile> vTiles;
    int vDrawn = 0;
};

}  // namespace torvik
