/*
 * Checks the pixels of small bitmaps against exact ARGB values after setting, filling, copying and
 * comparing, and then the export of a bitmap and of a stage to PNG. The tests write with
 * setPixel32, fillRect or copyPixels and mostly read back with getPixel32, whose colour is not
 * multiplied by its alpha. A TraceLog gathers what is traced while it exists, so it is created
 * just before the calls of interest. No bitmap is shared between tests.
 */
#include <gtest/gtest.h>

#include "support/TraceLog.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Trace.h"
#include "runtime/render/Renderer.h"

namespace rt {

namespace {
using testsupport::TraceLog;
}  // namespace

TEST(BitmapData, PixelsRoundTripUnpremultipliedAndSidesAreCapped) {
    BitmapData b(4, 3, true, 0x00000000);
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(b.height(), 3);
    b.setPixel32(1, 1, 0x80FF0000);
    // Red comes back as FF at alpha 80; a premultiplied value would read 80 here.
    uint32_t p = b.getPixel32(1, 1);
    EXPECT_EQ(p >> 24, 0x80u);
    EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);
    EXPECT_EQ(b.getPixel(1, 1), 0xFF0000u);
    EXPECT_EQ(b.getPixel32(9, 9), 0u);  // outside reads 0

    // An opaque bitmap ignores the alpha it is given: 12 becomes FF.
    BitmapData opaque(2, 2, false, 0x12345678);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF345678u);

    TraceLog log;
    // The width is cut to 2048 and the height raised to 1, and each correction traces one line,
    // hence two.
    BitmapData big(5000, 0, true, 0);
    EXPECT_EQ(big.width(), 2048);
    EXPECT_EQ(big.height(), 1);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(BitmapData, FillRectAndColorBoundsTrimExactly) {
    BitmapData b(20, 10, true, 0);
    // With false as the last argument the search is for pixels that differ from the colour, so a
    // blank bitmap gives an empty rectangle.
    EXPECT_TRUE(b.getColorBoundsRect(0xFFFFFFFF, 0, false).isEmpty());
    b.fillRect({3, 2, 5, 4}, 0xFF00FF00);
    b.setPixel32(15, 8, 0x01000001);
    // The bounds join the filled block and the lone pixel: columns 3 to 15 make a width of 13,
    // rows 2 to 8 a height of 7. An alpha of 1 is enough to count.
    Rectangle r = b.getColorBoundsRect(0xFFFFFFFF, 0, false);
    EXPECT_EQ(r, Rectangle(3, 2, 13, 7));
    Rectangle green = b.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true);
    EXPECT_EQ(green, Rectangle(3, 2, 5, 4));
}

TEST(BitmapData, CompareReportsSizeAndPixelDifferences) {
    BitmapData a(3, 3, true, 0xFF112233);
    auto c = a.clone();
    EXPECT_EQ(a.compare(*c), 0);
    c->setPixel32(2, 2, 0xFF112234);
    EXPECT_NE(a.compare(*c), 0);
    // A difference in size is reported by a fixed code before pixels matter: -3 for the width, -4
    // for the height.
    BitmapData wider(4, 3, true, 0xFF112233), taller(3, 4, true, 0xFF112233);
    EXPECT_EQ(a.compare(wider), -3);
    EXPECT_EQ(a.compare(taller), -4);
}

TEST(BitmapData, CopyPixelsIntoOpaqueAndTransparentTargets) {
    BitmapData src(2, 1, true, 0);
    src.setPixel32(0, 0, 0x80FF0000);  // half-transparent red
    src.setPixel32(1, 0, 0x00000000);

    BitmapData clear(3, 1, true, 0xFF0000FF);
    // Without the merge flag source pixels replace the target, alpha included, so the transparent
    // one erases the blue.
    clear.copyPixels(src, src.rect(), {1, 0});
    EXPECT_EQ(clear.getPixel32(0, 0), 0xFF0000FFu);  // untouched
    EXPECT_EQ(clear.getPixel32(1, 0) >> 24, 0x80u);  // replaced, alpha kept
    EXPECT_EQ(clear.getPixel32(2, 0), 0u);

    BitmapData opaque(3, 1, false, 0xFF0000FF);
    opaque.copyPixels(src, src.rect(), {1, 0});
    EXPECT_EQ(opaque.getPixel32(1, 0), 0xFFFF0000u);  // colour kept, alpha dropped
    EXPECT_EQ(opaque.getPixel32(2, 0), 0xFF000000u);

    BitmapData merged(3, 1, true, 0xFF0000FF);
    // The last argument blends over the target: at alpha 128 of 255, red gives 128 and the blue
    // below keeps 127. The tolerance of 2 allows for rounding.
    merged.copyPixels(src, src.rect(), {1, 0}, true);
    uint32_t m = merged.getPixel32(1, 0);
    EXPECT_EQ(m >> 24, 0xFFu);
    EXPECT_NEAR(double((m >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(double(m & 0xFF), 127, 2);
    EXPECT_EQ(merged.getPixel32(2, 0), 0xFF0000FFu);  // transparent source leaves the target

    // Rectangles reaching outside either bitmap are clipped, never read or written outside.
    clear.copyPixels(src, {-5, -5, 100, 100}, {-1, 0});
    // Getting here is the whole check; the copied pixels are not compared.
    SUCCEED();
}

TEST(BitmapData, DisposedBitmapIsAHarmlessNoOp) {
    BitmapData b(2, 2, true, 0xFFFFFFFF);
    b.dispose();
    // Created after dispose, so the log holds only what the calls on the disposed bitmap trace.
    TraceLog log;
    EXPECT_EQ(b.width(), 0);
    EXPECT_EQ(b.getPixel32(0, 0), 0u);
    b.fillRect({0, 0, 1, 1}, 0);
    b.setPixel32(0, 0, 1);
    EXPECT_FALSE(log.lines.empty());
}

TEST(BitmapData, SavesPng) {
    BitmapData b(3, 2, true, 0xFF00FF00);
    // The process id keeps test runs at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("bmd_" + std::to_string(::getpid()) + ".png");
    // Must stop on failure, since file_size throws when the file does not exist.
    ASSERT_TRUE(b.savePNG(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
    TraceLog log;
    EXPECT_FALSE(b.savePNG("/nonexistent-dir/x.png"));

    // The stage exports the same way, at its size, over its colour.
    auto stage = make<Stage>(32, 48);
    stage->setColor(0x102030);
    auto s = make<Shape>();
    s->graphics().beginFill(0xFFFFFF);
    s->graphics().drawRect(0, 0, 8, 8);
    stage->addChild(s);
    auto shot = Renderer::stageToBitmap(*stage);
    EXPECT_EQ(shot->width(), 32);
    EXPECT_EQ(shot->height(), 48);
    // The point 1, 1 lies in the white 8 by 8 square; 20, 20 lies outside it and shows the stage
    // colour at full alpha.
    EXPECT_EQ(shot->getPixel32(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(shot->getPixel32(20, 20), 0xFF102030u);
    ASSERT_TRUE(Renderer::saveStagePNG(*stage, path.string()));
    // Cairo returns an error surface and not null for an unreadable file, so a bad export fails
    // the height check without a crash.
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_height(back), 48);
    cairo_surface_destroy(back);
    std::filesystem::remove(path);
}

}  // namespace rt
