#include <gtest/gtest.h>

#include <cmath>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/BitmapFilter.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Trace.h"
#include "runtime/render/Renderer.h"

namespace rt {

namespace {

std::shared_ptr<Shape> square(double size, uint32_t color, double alpha = 1) {
    auto s = make<Shape>();
    s->graphics().beginFill(color, alpha);
    s->graphics().drawRect(0, 0, size, size);
    s->graphics().endFill();
    return s;
}

uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

}  // namespace

TEST(Render, SquareUnderMatrixLandsOnExpectedPixels) {
    auto s = square(4, 0xFF0000);
    BitmapData b(12, 12, true, 0);
    Matrix m;
    m.scale(2, 1);
    m.translate(3, 2);
    b.draw(*s, m);
    EXPECT_EQ(b.getColorBoundsRect(0xFF000000, 0, false), Rectangle(3, 2, 8, 4));
    EXPECT_EQ(b.getPixel32(3, 2), 0xFFFF0000u);
    EXPECT_EQ(b.getPixel32(10, 5), 0xFFFF0000u);
    EXPECT_EQ(b.getPixel32(11, 5), 0u);

    // The source's own transform is ignored by draw(); its children's are not.
    auto parent = make<Sprite>();
    parent->setX(100);
    auto child = parent->addChild(square(2, 0x00FF00));
    child->setX(1);
    BitmapData c(6, 6, true, 0);
    c.draw(*parent);
    EXPECT_EQ(c.getColorBoundsRect(0xFF000000, 0, false), Rectangle(1, 0, 2, 2));
}

TEST(Render, AlphaTintAndConcatenatedColorTransforms) {
    auto outer = make<Sprite>();
    auto inner = make<Sprite>();
    outer->addChild(inner);
    auto s = inner->addChild(square(4, 0xFFFFFF));
    outer->setAlpha(0.5);
    inner->setAlpha(0.5);
    ColorTransform tint;
    tint.setColor(0x0000FF);
    tint.alphaMultiplier = 1;
    s->setColorTransform(tint);

    auto stage = make<Stage>(8, 8);
    stage->setColor(0x000000);
    stage->addChild(outer);
    auto shot = Renderer::stageToBitmap(*stage);
    uint32_t p = shot->getPixel32(1, 1);
    // Blue at a quarter alpha over black.
    EXPECT_EQ(channel(p, 16), 0u);
    EXPECT_NEAR(double(channel(p, 0)), 64, 2);
    EXPECT_EQ(shot->getPixel32(6, 6), 0xFF000000u);

    EXPECT_NEAR(s->concatenatedColorTransform().alphaMultiplier, 0.25, 1e-12);

    // A draw() colour transform replaces the source's own.
    BitmapData d(4, 4, true, 0);
    d.draw(*s, Matrix(), ColorTransform(1, 0, 0, 0.5));
    uint32_t q = d.getPixel32(1, 1);
    EXPECT_NEAR(double(q >> 24), 128, 2);
    EXPECT_EQ(channel(q, 16), 255u);
    EXPECT_EQ(channel(q, 8), 0u);
}

TEST(Render, MaskAndScrollRectClip) {
    auto holder = make<Sprite>();
    auto content = holder->addChild(square(10, 0xFF0000));
    auto mask = holder->addChild(square(3, 0xFFFFFF));
    mask->setX(2);
    mask->setY(2);
    content->setMask(mask);
    EXPECT_TRUE(mask->isMask());
    BitmapData b(10, 10, true, 0);
    b.draw(*holder);
    EXPECT_EQ(b.getColorBoundsRect(0xFF000000, 0, false), Rectangle(2, 2, 3, 3));
    EXPECT_EQ(b.getPixel32(3, 3), 0xFFFF0000u);  // the mask itself is not drawn

    content->setMask(nullptr);
    EXPECT_FALSE(mask->isMask());

    auto scroller = make<Sprite>();
    auto big = scroller->addChild(square(10, 0x00FF00));
    (void)big;
    scroller->setScrollRect(Rectangle(4, 4, 3, 2));
    scroller->setX(1);
    auto root = make<Sprite>();
    root->addChild(scroller);
    BitmapData c(10, 10, true, 0);
    c.draw(*root);
    EXPECT_EQ(c.getColorBoundsRect(0xFF000000, 0, false), Rectangle(1, 0, 3, 2));
    EXPECT_DOUBLE_EQ(scroller->width(), 3);
    // Points of the scrolled content map through the scroll offset.
    Point g = big->localToGlobal({4, 4});
    EXPECT_DOUBLE_EQ(g.x, 1);
    EXPECT_DOUBLE_EQ(g.y, 0);
}

TEST(Render, BlurWidensTheColourBounds) {
    auto holder = make<Sprite>();
    auto s = holder->addChild(square(4, 0xFFFFFF));
    s->setX(10);
    s->setY(10);
    BitmapData sharp(24, 24, true, 0);
    sharp.draw(*holder);
    Rectangle r0 = sharp.getColorBoundsRect(0xFF000000, 0, false);
    s->setFilters({std::make_shared<BlurFilter>(6, 6, 1)});
    BitmapData soft(24, 24, true, 0);
    soft.draw(*holder);
    Rectangle r1 = soft.getColorBoundsRect(0xFF000000, 0, false);
    EXPECT_EQ(r0, Rectangle(10, 10, 4, 4));
    EXPECT_LT(r1.x, r0.x);
    EXPECT_GT(r1.right(), r0.right());
    EXPECT_LT(soft.getPixel32(11, 11) >> 24, 255u);

    // A glow adds colour outside the shape and keeps the shape itself.
    s->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 6, 6, 2, 1)});
    BitmapData glow(24, 24, true, 0);
    glow.draw(*holder);
    EXPECT_GT(channel(glow.getPixel32(9, 11), 8), 0u);
    EXPECT_EQ(glow.getPixel32(11, 11), 0xFFFFFFFFu);

    // Filters are values: the list read back is a copy, identified by class name.
    auto list = s->filters();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->className(), "filters::GlowFilter");
    EXPECT_NE(list[0].get(), s->filtersRef()[0].get());
}

TEST(Render, DrawTrianglesSamplesTheExpectedTexels) {
    // A 2x2 texture: red, green / blue, white.
    auto tex = std::make_shared<BitmapData>(2, 2, true, 0);
    tex->setPixel32(0, 0, 0xFFFF0000);
    tex->setPixel32(1, 0, 0xFF00FF00);
    tex->setPixel32(0, 1, 0xFF0000FF);
    tex->setPixel32(1, 1, 0xFFFFFFFF);
    auto s = make<Shape>();
    s->graphics().beginBitmapFill(tex, Matrix(), false, false);
    // One quad of 8x8 pixels mapped onto the whole texture, as two triangles.
    s->graphics().drawTriangles({0, 0, 8, 0, 8, 8, 0, 8}, {0, 1, 3, 1, 2, 3}, {0, 0, 1, 0, 1, 1, 0, 1});
    s->graphics().endFill();
    BitmapData b(8, 8, true, 0);
    b.draw(*s);
    EXPECT_EQ(b.getPixel32(1, 1), 0xFFFF0000u);
    EXPECT_EQ(b.getPixel32(6, 1), 0xFF00FF00u);
    EXPECT_EQ(b.getPixel32(1, 6), 0xFF0000FFu);
    EXPECT_EQ(b.getPixel32(6, 6), 0xFFFFFFFFu);
    EXPECT_EQ(s->getBounds(s.get()), Rectangle(0, 0, 8, 8));

    // Flipped texture coordinates flip the picture; a bad index skips its triangle.
    auto t = make<Shape>();
    t->graphics().beginBitmapFill(tex);
    t->graphics().drawTriangles({0, 0, 8, 0, 8, 8, 0, 8}, {0, 1, 3, 1, 2, 3, 0, 1, 99}, {1, 0, 0, 0, 0, 1, 1, 1});
    BitmapData f(8, 8, true, 0);
    f.draw(*t);
    EXPECT_EQ(f.getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_EQ(f.getPixel32(6, 6), 0xFF0000FFu);
}

TEST(Render, BitmapsDrawWithAlphaBlendModeAndSwappedData) {
    auto red = std::make_shared<BitmapData>(2, 2, true, 0xFFFF0000);
    auto blue = std::make_shared<BitmapData>(2, 2, true, 0xFF0000FF);
    auto bmp = make<Bitmap>(red);
    bmp->setX(1);
    auto holder = make<Sprite>();
    holder->addChild(bmp);
    BitmapData b(4, 4, true, 0xFF00FF00);
    b.draw(*holder);
    EXPECT_EQ(b.getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(b.getPixel32(0, 0), 0xFF00FF00u);

    bmp->setBitmapData(blue);
    bmp->setBlendMode("add");
    BitmapData c(4, 4, true, 0xFF00FF00);
    c.draw(*holder);
    EXPECT_EQ(c.getPixel32(1, 0), 0xFF00FFFFu);

    red->dispose();
    bmp->setBitmapData(red);
    EXPECT_DOUBLE_EQ(bmp->width(), 0);
    BitmapData d(4, 4, true, 0);
    d.draw(*holder);  // a disposed bitmap shows nothing
    EXPECT_EQ(d.getColorBoundsRect(0xFF000000, 0, false).width, 0);
}

TEST(Render, ScaledDrawAndGradientFill) {
    auto s = make<Shape>();
    Matrix g;
    g.createGradientBox(10, 10);
    s->graphics().beginGradientFill("linear", {0x000000, 0xFFFFFF}, {1, 1}, {0, 255}, g);
    s->graphics().drawRect(0, 0, 10, 10);
    BitmapData b(20, 20, true, 0);
    Matrix twice;
    twice.scale(2, 2);
    b.draw(*s, twice);
    EXPECT_EQ(b.getColorBoundsRect(0xFF000000, 0, false), Rectangle(0, 0, 20, 20));
    EXPECT_LT(channel(b.getPixel32(1, 10), 16), channel(b.getPixel32(18, 10), 16));
}

}  // namespace rt

namespace rt {

TEST(Render, BadInputDrawsWhatItCanAndNeverHangs) {
    // A point that is not a number is dropped, the rest of the drawing survives.
    auto s = make<Shape>();
    s->graphics().beginFill(0xFF0000);
    s->graphics().moveTo(0, 0);
    s->graphics().lineTo(NAN, 5);
    s->graphics().lineTo(4, 0);
    s->graphics().lineTo(4, 4);
    s->graphics().lineTo(0, 4);
    s->graphics().endFill();
    s->setFilters({std::make_shared<BlurFilter>(NAN, 2, 99)});
    auto holder = make<Sprite>();
    holder->addChild(s);
    BitmapData b(8, 8, true, 0);
    b.draw(*holder);
    EXPECT_GT(b.getColorBoundsRect(0xFF000000, 0, false).width, 0);

    // Masks that would own each other are refused; drawing stays bounded.
    auto a = make<Sprite>();
    auto c = make<Sprite>();
    a->graphics().beginFill(0x00FF00);
    a->graphics().drawRect(0, 0, 4, 4);
    c->graphics().beginFill(0x0000FF);
    c->graphics().drawRect(2, 2, 4, 4);
    holder->addChild(a);
    a->addChild(c);
    a->setMask(c);  // a descendant may mask
    EXPECT_EQ(a->mask(), c);
    auto previous = setTraceSink({});
    c->setMask(a);  // a owns c
    EXPECT_EQ(c->mask(), nullptr);
    auto other = make<Sprite>();
    other->setMask(a);
    c->setMask(other);  // c -> other -> a -> c
    EXPECT_EQ(c->mask(), nullptr);
    setTraceSink(previous);
    BitmapData d(8, 8, true, 0);
    d.draw(*holder);
}

}  // namespace rt

namespace rt {

TEST(Render, ThreeDChildrenAreDrawnWhereTheyProject) {
    auto holder = make<Sprite>();
    PerspectiveProjection flat;
    flat.setProjectionCenter({0, 0});
    flat.setFocalLength(100000);
    holder->setPerspectiveProjection(flat);
    auto layer = make<Sprite>();
    holder->addChild(layer);
    Matrix3D turn;
    turn.appendRotation(45, Vector3D::Y_AXIS);
    layer->setMatrix3D(turn);
    auto marker = make<Sprite>();
    marker->graphics().beginFill(0xFF0000);
    marker->graphics().drawRect(-2, -2, 4, 4);
    layer->addChild(marker);
    marker->setZ(5);
    layer->setX(10);
    layer->setY(10);
    BitmapData b(20, 20, true, 0);
    b.draw(*holder);
    // (0, 0, 5) turned 45 degrees about Y lands 5 sin 45 to the right of the layer's origin
    // at (10, 10); the square, turned too, looks narrower than it is tall.
    Rectangle ink = b.getColorBoundsRect(0xFF000000, 0, false);
    EXPECT_NEAR(ink.x + ink.width / 2, 10 + 5 * std::sqrt(0.5), 1.01);
    EXPECT_LT(ink.width, ink.height);
    EXPECT_NEAR(ink.y + ink.height / 2, 10, 1.01);
}

}  // namespace rt

namespace rt {

// A bitmap shown turned, scaled and half transparent the same way frame after frame is
// copied from pixels filtered once: every frame shows the pixels that painting it directly
// gives, also after a move by whole pixels, a move by a fraction, and new pixels.
TEST(Render, ABitmapShownTheSameWayAgainShowsTheSamePixels) {
    auto tile = std::make_shared<BitmapData>(24, 16, true, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) tile->setPixel32(x, y, 0xC0000000u | uint32_t(x * 10) << 16 | uint32_t(y * 15));
    auto stage = make<Stage>();
    auto under = square(100, 0x408040);
    stage->addChild(under);
    auto bmp = make<Bitmap>(tile, "auto", true);
    bmp->setRotation(33);
    bmp->setScaleX(1.7);
    bmp->setScaleY(0.8);
    bmp->setAlpha(0.6);
    stage->addChild(bmp);
    auto expect = [&](const char* when) {
        // The general path: the bitmap painted straight under its matrix.
        cairo_surface_t* want = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
        cairo_t* cr = cairo_create(want);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        auto plain = make<Stage>();
        plain->addChild(square(100, 0x408040));
        Renderer::renderStage(want, *plain);
        cr = cairo_create(want);
        Renderer::paintBitmap(cr, *tile, bmp->matrixTo(nullptr), bmp->colorTransform(), true);
        cairo_destroy(cr);
        cairo_surface_flush(want);
        for (int frame = 0; frame < 3; ++frame) {
            cairo_surface_t* got = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
            Renderer::renderStage(got, *stage);
            int worst = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    auto row = [y](cairo_surface_t* s) {
                        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                                 y * cairo_image_surface_get_stride(s));
                    };
                    uint32_t p = row(got)[x], q = row(want)[x];
                    for (int s = 0; s < 32; s += 8)
                        worst = std::max(worst, std::abs(int(channel(p, s)) - int(channel(q, s))));
                }
            EXPECT_LE(worst, 1) << when << " frame " << frame;
            cairo_surface_destroy(got);
        }
        cairo_surface_destroy(want);
    };
    bmp->setX(40.3);
    bmp->setY(20.6);
    expect("first shown");
    bmp->setX(52.3);
    bmp->setY(31.6);
    expect("moved by whole pixels");
    bmp->setX(52.55);
    expect("moved by a fraction");
    tile->fillRect(Rectangle(0, 0, 12, 8), 0xFFFFFF00);
    expect("new pixels");
    // Another bitmap made where the old one lived and written as many times: its own pixels
    // show, not the old ones kept for the old bitmap.
    bmp->setBitmapData(nullptr);
    tile.reset();
    tile = std::make_shared<BitmapData>(24, 16, true, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) tile->setPixel32(x, y, 0xC0000000u | uint32_t(y * 15) << 8 | uint32_t(x * 10));
    tile->fillRect(Rectangle(12, 8, 12, 8), 0xFF00FFFF);
    bmp->setBitmapData(tile);
    expect("a new bitmap where the old one lived");
}

// A gradient shape squashed almost flat (a 3D marker on a turning globe seen edge on, a box
// that pops up from a scale of nothing) draws as the mix of its colours: the rasteriser cannot
// hold such a gradient, and a failed drawing would leave the target unusable for good.
TEST(Render, AGradientSquashedAlmostFlatLeavesTheTargetUsable) {
    auto shape = make<Shape>();
    shape->graphics().beginGradientFill("radial", {0xFFFF00, 0xFF0000}, {1, 1}, {0, 255},
                                        Matrix(0.0183, 0, 0, 0.0183, 0, 0));
    shape->graphics().drawCircle(0, 0, 15);
    shape->graphics().endFill();
    for (const Matrix& squash : {Matrix(0.100432, 0.114292, 0.43547, 0.48808, 40, 30), Matrix(1, 0, 0, 0.0005, 40, 30),
                                 Matrix(0.0004, 0, 0, 0.0004, 40, 30)}) {
        BitmapData target(80, 60, true, 0);
        target.draw(*shape, squash);
        ASSERT_NE(target.surface(), nullptr);
        EXPECT_EQ(cairo_surface_status(target.surface()), CAIRO_STATUS_SUCCESS);
        // Later drawings still land.
        target.draw(*square(10, 0x0000FF), Matrix(1, 0, 0, 1, 2, 2));
        EXPECT_EQ(target.getPixel32(5, 5), 0xFF0000FFu);
    }
}

// A bitmap shown at a scale of almost nothing (the first frames of a clip that grows from a
// scale of 0, a card turning edge on) covers less than a pixel: the rasteriser cannot hold the
// map from the target's pixels to the bitmap's, and a failed paint would cost the window its
// picture. Such a bitmap is left out; the target stays usable and the drawing is not traced
// as failed. A bitmap shown small but whole still draws.
TEST(Render, ABitmapScaledToAlmostNothingLeavesTheTargetUsable) {
    auto pixels = std::make_shared<BitmapData>(532, 314, true, 0xFFFF0000u);
    auto bitmap = make<Bitmap>(pixels);
    bitmap->setSmoothing(true);
    auto filled = make<Shape>();
    filled->graphics().beginBitmapFill(pixels, Matrix(), false, true);
    filled->graphics().drawRect(0, 0, 532, 314);
    filled->graphics().endFill();
    auto mesh = make<Shape>();
    mesh->graphics().beginBitmapFill(pixels, Matrix(), false, true);
    mesh->graphics().drawTriangles({0, 0, 532, 0, 0, 314}, {0, 1, 2}, {0, 0, 1, 0, 0, 1});
    mesh->graphics().endFill();
    struct Case {
        const char* what;
        DisplayObject* object;
        Matrix at;
    };
    const Case cases[] = {
        {"a bitmap growing from nothing", bitmap.get(), Matrix(2.34628e-05, 0, 0, 2.34628e-05, 306.994, 40.496)},
        {"a bitmap at a millionth", bitmap.get(), Matrix(3.88774e-06, 0, 0, 3.88774e-06, 40, 30)},
        {"a bitmap turned edge on", bitmap.get(), Matrix(0.1, 0, 0, 1e-6, 10, 30)},
        {"a bitmap fill growing from nothing", filled.get(), Matrix(2e-5, 0, 0, 2e-5, 40, 30)},
        {"a textured triangle growing from nothing", mesh.get(), Matrix(2e-5, 0, 0, 2e-5, 40, 30)},
    };
    std::vector<std::string> traces;
    TraceSink previous = setTraceSink([&](std::string_view s) { traces.emplace_back(s); });
    for (const Case& c : cases) {
        BitmapData target(320, 60, true, 0);
        target.draw(*c.object, c.at);
        EXPECT_EQ(cairo_surface_status(target.surface()), CAIRO_STATUS_SUCCESS) << c.what;
        target.draw(*square(10, 0x0000FF), Matrix(1, 0, 0, 1, 2, 2));
        EXPECT_EQ(target.getPixel32(5, 5), 0xFF0000FFu) << c.what << ": later drawings land";
    }
    setTraceSink(previous);
    for (const auto& line : traces) ADD_FAILURE() << line;
    // Small but whole: 5 x 3 pixels of red.
    BitmapData target(40, 40, true, 0);
    target.draw(*bitmap, Matrix(0.01, 0, 0, 0.01, 10, 10));
    EXPECT_EQ(target.getPixel32(12, 11) >> 24, 0xFFu);
}

}  // namespace rt
