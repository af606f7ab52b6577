// The extruded head: vertex and texture tables from a marker set, painter's order, absolute and
// relative turns, and art that breaks the limits.
#include <cmath>

#include "PersoFixture.h"
#include "match/perso/ExtrudeObject.h"
#include "match/perso/HeadMesh.h"
#include "runtime/artlib/ArtLoader.h"

using match::ExtrudeObject;

namespace {

// A model frame with markers given as (class, number, x, y, scaleX) and a texture of w x h.
const char* kMarkers = R"({"version": 1, "symbols": {
  "point_front": {"layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 1, "fill": "#ff00ff"}]}]}]},
  "point_back": {"layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 1, "fill": "#ff00ff"}]}]}]},
  "uv_front": {"layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 1, "fill": "#ff00ff"}]}]}]},
  "uv_back": {"layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 1, "fill": "#ff00ff"}]}]}]},
  "Tex": {"layers": [{"spans": [{"shapes": [{"type": "rect", "x": 0, "y": 0, "w": 100, "h": 200, "fill": "#808080"}]}]}]},
  "Empty": {"layers": []},
  "Model": {"frames": 2, "layers": [
    {"spans": [{"symbol": "point_front", "x": 20, "y": 100, "scaleX": 1.5, "rotation": 0}]},
    {"spans": [{"symbol": "point_front", "x": 0, "y": 100, "rotation": 1}]},
    {"spans": [{"symbol": "point_back", "x": 10, "y": 50, "rotation": 2}]},
    {"spans": [{"symbol": "uv_front", "x": 7, "y": 8, "rotation": 1}]},
    {"spans": [{"symbol": "uv_back", "x": -5, "y": 9, "rotation": 2}]},
    {"spans": [{"from": 2, "to": 2, "symbol": "point_front", "x": 1, "y": 1, "rotation": 9}]},
    {"spans": [{"from": 2, "to": 2, "symbol": "point_front", "x": 99, "y": 99, "rotation": 0}]}]}
}})";

struct HeadTest : ::testing::Test {
    void SetUp() override {
        rt::art::ArtLibraryData data;
        rt::art::ArtLoader::parse(kMarkers, "head-test.json", data);
        rt::ArtLibrary::use(std::move(data));
    }
    void TearDown() override { rt::ArtLibrary::clear(); }
    std::shared_ptr<ExtrudeObject> head(std::vector<int> table, int frame = 1, const char* texture = "Tex") {
        return rt::make<ExtrudeObject>(rt::ArtLibrary::createAs<rt::MovieClip>("Model"),
                                       rt::ArtLibrary::createAs<rt::MovieClip>(texture), frame, "point_front",
                                       "uv_front", "point_back", "uv_back", std::move(table), 0.45, 0, 0, 0, 0, 8, 0);
    }
    rt::HeadlessHost host;
};

TEST_F(HeadTest, VertexAndTextureTablesOfAKnownMarkerSet) {
    auto h = head({1, 2, 3});
    ASSERT_EQ(h->v3DPointList.size(), 3u);
    // (20, 100) with horizontal scale 1.5 on a texture 200 high.
    EXPECT_NEAR(h->v3DPointList[0].x, 9, 1e-9);
    EXPECT_NEAR(h->v3DPointList[0].y, 8, 1e-9);
    EXPECT_NEAR(h->v3DPointList[0].z, -13.5, 1e-9);
    EXPECT_NEAR(h->v3DPointList[1].z, 0, 1e-9);
    EXPECT_EQ(h->vFirstPointBack, 2);
    // Without a front marker a vertex takes its own place plus half the width; the back
    // positions add the whole width.
    EXPECT_EQ(h->vUVFrontPos[0], (rt::Point{70, 100}));
    EXPECT_EQ(h->vUVFrontPos[1], (rt::Point{57, 8}));
    EXPECT_EQ(h->vUVBackPos[0], (rt::Point{120, 100}));
    EXPECT_EQ(h->vUVBackPos[2], (rt::Point{95, 9}));
    // A triangle with a back vertex is textured from the back positions, in fractions.
    ASSERT_EQ(h->drawnUV().size(), 6u);
    EXPECT_DOUBLE_EQ(h->drawnUV()[0], 1.2);
    EXPECT_DOUBLE_EQ(h->drawnUV()[1], 0.5);
    EXPECT_DOUBLE_EQ(h->drawnUV()[4], 0.95);
}

TEST_F(HeadTest, PaintsFarTrianglesFirstAndTurnsAbsolutely) {
    auto h = head({1, 2, 3, 1, 1, 2});
    // Depths: (-13.5 + 0 + z3) / 3 against (-13.5 - 13.5 + 0) / 3; the nearer one comes last.
    ASSERT_EQ(h->drawnVertices().size(), 12u);
    EXPECT_EQ(ExtrudeObject::byDist(10, -5), -1);
    EXPECT_EQ(ExtrudeObject::byDist(-5, 10), 1);
    EXPECT_EQ(ExtrudeObject::byDist(NAN, 1), 0);
    double lastX = h->drawnVertices()[6];
    EXPECT_NEAR(lastX, 9, 1e-9) << "the triangle at depth -9 is painted over the one at about -2";

    std::vector<double> rest = h->drawnVertices();
    h->AbsRotateSphere(0, 0, 0);
    EXPECT_EQ(h->drawnVertices(), rest);
    h->AbsRotateSphere(0, 30, 0);
    std::vector<double> once = h->drawnVertices();
    h->AbsRotateSphere(0, 30, 0);
    EXPECT_EQ(h->drawnVertices(), once);
    h->AbsRotateSphere(0, 0, 0);
    h->rotateSphere(0, 30, 0);
    h->rotateSphere(0, 30, 0);
    EXPECT_NE(h->drawnVertices(), once) << "relative turns add up";
}

TEST_F(HeadTest, BadArtIsSkippedNeverReadOutOfBounds) {
    // Frame 2 adds a marker numbered 9 in a frame of 7 children, and a later marker 0.
    auto h = head({1, 2, 3, 0, 1, 2, 1, 2, 99}, 2);
    ASSERT_EQ(h->v3DPointList.size(), 3u);
    EXPECT_NEAR(h->v3DPointList[0].x, 0.45 * 99, 1e-9) << "the later marker with a number wins";
    EXPECT_EQ(h->drawnVertices().size(), 6u) << "only the first triangle is whole";
    // No triangle table, no markers, no texture area: nothing drawn, nothing broken.
    EXPECT_TRUE(head({})->drawnVertices().empty());
    auto flat = head({1, 2, 3}, 1, "Empty");
    EXPECT_FALSE(flat->bdPic);
    EXPECT_TRUE(flat->drawnVertices().empty());
    flat->AbsRotateSphere(0, 90, 0);
    flat->destroy();
    flat->destroy();
}

TEST_F(HeadTest, TheShippedModelsFitTheTriangleTable) {
    rt::ArtLibrary::use(persotest::shippedArt());
    match::registerPersoClasses();
    const auto& table = match::HeadMesh::triangles();
    ASSERT_EQ(table.size(), 258u);
    for (const char* type : {"A", "B", "C"})
        for (int face : {1, 8, 15}) {
            auto h = rt::make<ExtrudeObject>(match::HeadMesh::pointModel(type), match::HeadMesh::texture(type), face,
                                             "point_front", "uv_front", "point_back", "uv_back", table, 0.45, 40, 0, 0,
                                             0, 8, 0);
            EXPECT_EQ(h->v3DPointList.size(), 47u) << type << face;
            EXPECT_EQ(h->vFirstPointBack, 25) << type << face;
            EXPECT_EQ(h->drawnVertices().size(), 86u * 6) << type << face;
            EXPECT_TRUE(h->bdPic);
            for (double uv : h->drawnUV()) EXPECT_TRUE(uv >= 0 && uv <= 2) << type << face;
        }
    EXPECT_FALSE(match::HeadMesh::pointModel("D"));
}

}  // namespace
