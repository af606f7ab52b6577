/*
 * Checks the transform arithmetic with inputs small enough to work out by hand: 2D matrices,
 * colour transforms, 3D matrices and perspective. Much of it is about the order of composition,
 * since swapping two steps gives a plausible but different result. Tolerances appear where
 * trigonometry or inversion may round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Matrix3D.h"

namespace rt {

TEST(Geom, MatrixConcatAppliesThisFirstAndInvertUndoes) {
    Matrix m;
    m.scale(2, 3);
    m.translate(10, 20);
    // Scale first, then move: 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23; the other order would give 22
    // for x.
    Point p = m.transformPoint({1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    Point back = m.inverted().transformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    Matrix r;
    r.rotate(std::acos(-1) / 2);  // a quarter turn clockwise on a y-down screen
    Point q = r.transformPoint({1, 0});
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
    // A singular matrix inverts to something finite.
    Matrix z(0, 0, 0, 0, 5, 5);
    z.invert();
    EXPECT_TRUE(std::isfinite(z.tx));
}

TEST(Geom, ColorTransformConcatAppliesInnerFirst) {
    ColorTransform parent(0.5, 1, 1, 0.5, 0, 0, 0, 0);
    ColorTransform child(1, 1, 1, 1, 100, 0, 0, 0);
    ColorTransform both = parent.concatenated(child);
    // Red 100 from the child's offset, then halved by the parent.
    EXPECT_EQ(both.apply(0xFF000000) >> 16 & 0xFF, 50u);
    // Opaque alpha 255 halved is 127.5, which rounds up to 128.
    EXPECT_EQ(both.apply(0xFF000000) >> 24, 128u);
    ColorTransform tint;
    tint.setColor(0x336699);
    EXPECT_EQ(tint.apply(0xFFFFFFFF), 0xFF336699u);
    EXPECT_EQ(tint.color(), 0x336699u);
}

TEST(Geom, Matrix3DRotationsComposeAndDecompose) {
    Matrix3D m;
    m.appendRotation(90, Vector3D::Z_AXIS);
    Vector3D v = m.transformVector({1, 0, 0, 1});
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.y, 1, 1e-12);

    // append acts after, prepend before: R then T versus T then R.
    Matrix3D a;
    // The origin moves to (10, 0, 0) and is then turned onto the y axis, giving (0, 10, 0); in b
    // the turn comes first and leaves the origin alone, so only the move shows.
    a.appendTranslation(10, 0, 0);
    a.appendRotation(90, Vector3D::Z_AXIS);
    Vector3D pa = a.transformVector({0, 0, 0, 1});
    EXPECT_NEAR(pa.x, 0, 1e-12);
    EXPECT_NEAR(pa.y, 10, 1e-12);
    Matrix3D b;
    b.appendTranslation(10, 0, 0);
    b.prependRotation(90, Vector3D::Z_AXIS);
    Vector3D pb = b.transformVector({0, 0, 0, 1});
    EXPECT_NEAR(pb.x, 10, 1e-12);

    Matrix3D c = Matrix3D::recompose({1, 2, 3}, {30, -20, 45}, {2, 1, 1});
    Vector3D t, r, s;
    c.decompose(t, r, s);
    EXPECT_NEAR(r.x, 30, 1e-9);
    EXPECT_NEAR(r.y, -20, 1e-9);
    EXPECT_NEAR(r.z, 45, 1e-9);
    EXPECT_NEAR(s.x, 2, 1e-9);
    EXPECT_NEAR(t.z, 3, 1e-9);

    Matrix3D inv = c;
    // Fatal on failure, because the product below means nothing without an inverse; appending c
    // after it should give the identity.
    ASSERT_TRUE(inv.invert());
    inv.append(c);
    Vector3D id = inv.transformVector({5, 6, 7, 1});
    EXPECT_NEAR(id.x, 5, 1e-9);
    EXPECT_NEAR(id.z, 7, 1e-9);
}

TEST(Geom, PerspectiveShrinksFarPoints) {
    PerspectiveProjection p;
    p.setProjectionCenter({0, 0});
    Point nearP = p.project({100, 0, 0});
    Point farP = p.project({100, 0, 500});
    EXPECT_DOUBLE_EQ(nearP.x, 100);
    EXPECT_LT(farP.x, 100);
    EXPECT_GT(farP.x, 0);
    p.setFocalLength(100000);
    // With the usual focal / (focal + z) ratio this is about 99.95, so depth hardly counts.
    EXPECT_NEAR(p.project({100, 0, 50}).x, 100, 0.1);
}

}  // namespace rt
