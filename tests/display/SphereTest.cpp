// The textured sphere: its mesh, the painter's order, what faces the viewer before and after
// a turn, the markers' near-side rule, the spinning map and its release.
#include <gtest/gtest.h>

#include <cmath>

#include "DisplayFixture.h"
#include "display/BitmapSphere.h"
#include "display/SphereMap.h"

using displaytest::DisplayTest;
using torvik::BitmapSphere;
using torvik::SphereMap;

namespace {

// The sphere drawn centred in a 200 x 200 bitmap; the colour at the centre.
uint32_t centreColour(const BitmapSphere& s) {
    rt::BitmapData canvas(200, 200, true, 0);
    canvas.draw(s, rt::Matrix(1, 0, 0, 1, 100, 100));
    return canvas.getPixel32(102, 100);
}

TEST_F(DisplayTest, TheMeshAndThePaintersOrder) {
    auto s = rt::make<BitmapSphere>(clip("Quarters"), 2);
    EXPECT_EQ(s->rad, 100);
    ASSERT_EQ(s->vertsVec.size(), 21u);
    for (const auto& column : s->vertsVec) EXPECT_EQ(column.size(), 11u);
    // j = 0 is the top pole, i = 0 faces the viewer (smaller z is nearer).
    EXPECT_NEAR(s->vertsVec[0][0].y, -100, 1e-9);
    EXPECT_NEAR(s->vertsVec[0][5].z, -100, 1e-9);
    EXPECT_NEAR(s->vertsVec[5][5].x, 100, 1e-9);

    const auto& tiles = s->sortedTiles();
    ASSERT_EQ(tiles.size(), 200u);
    for (size_t k = 1; k < tiles.size(); ++k) EXPECT_GE(tiles[k - 1].depth, tiles[k].depth);
    // About the near half is drawn.
    EXPECT_GE(s->drawnTiles(), 90);
    EXPECT_LE(s->drawnTiles(), 110);
}

TEST_F(DisplayTest, ATurnBringsAnotherLongitudeToTheFront) {
    // The map's quarters: red round its left edge (and right edge), then green, blue, yellow.
    auto s = rt::make<BitmapSphere>(clip("Quarters"), 2);
    EXPECT_EQ(centreColour(*s), 0xFFFF0000u);
    s->AbsRotateSphere(0, 90, 0);
    EXPECT_EQ(centreColour(*s), 0xFF00FF00u);
    s->AbsRotateSphere(0, 180, 0);
    EXPECT_EQ(centreColour(*s), 0xFF0000FFu);
    // Relative turns add up.
    s->AbsRotateSphere(0, 0, 0);
    s->rotateSphere(0, -90, 0);
    EXPECT_EQ(centreColour(*s), 0xFFFFFF00u);
}

TEST_F(DisplayTest, MarkersShowOnTheNearSideOnly) {
    auto spots = clip("Spots");
    auto s = rt::make<BitmapSphere>(clip("Quarters"), 1, 0, 0, 0, 0, 0, 0, spots);
    ASSERT_EQ(s->vSpotList.size(), 2u);
    auto centre = s->vSpotList[0];
    auto left = s->vSpotList[1];
    EXPECT_TRUE(centre->visible());
    EXPECT_TRUE(left->visible());
    s->AbsRotateSphere(0, 0, 0);
    EXPECT_FALSE(centre->visible());
    EXPECT_TRUE(left->visible());
    s->AbsRotateSphere(0, 180, 0);
    EXPECT_TRUE(centre->visible());
    EXPECT_FALSE(left->visible());
}

TEST_F(DisplayTest, TheMapSpinsAndStopsWhenItLeavesTheStage) {
    rt::Stage stage;
    auto map = rt::make<SphereMap>(clip("Quarters"), clip("RedBox"), 4.8, nullptr, 0.5);
    stage.addChild(map);
    EXPECT_EQ(map->getChildAt(1)->scaleX(), 4.8);  // the overlay, above the sphere
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        host.step();
        seen.push_back(map->vAngle);
    }
    // Shown at 0.5, 1.5, 2.5; kept one speed further.
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
    host.step(357);
    EXPECT_EQ(map->vAngle, 0);
    auto sphere = map->v3DSphere;
    stage.removeChild(map);
    EXPECT_FALSE(map->v3DSphere);
    EXPECT_FALSE(sphere->bdPic);
    host.step();
    EXPECT_EQ(map->vAngle, 0);
    map->destroy();
    sphere->destroy();  // a second release is harmless
    sphere->AbsRotateSphere(0, 10, 0);
}

}  // namespace
