// What the bitmaps look like: a rasterised symbol shown by a bitmap clip (plain, at a higher
// resolution, and as a puppet of parts) matches the vector drawing of the same symbol.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DisplayFixture.h"
#include "display/bitmapClip.h"

using displaytest::DisplayTest;
using torvik::bitmapClip;

namespace {

// Draws an object at (60, 60) into a fresh 120 x 120 bitmap.
std::shared_ptr<rt::BitmapData> render(const rt::DisplayObject& o) {
    auto b = std::make_shared<rt::BitmapData>(120, 120, true, 0);
    rt::Matrix m = o.matrix();
    m.translate(60, 60);
    b->draw(o, m);
    return b;
}

struct Difference {
    int worst = 0;    // the largest channel difference of any pixel
    double mean = 0;  // the mean channel difference
    int painted = 0;  // pixels the vector drawing covers
};

Difference compare(const rt::BitmapData& a, const rt::BitmapData& b) {
    Difference d;
    long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            uint32_t p = a.getPixel32(x, y), q = b.getPixel32(x, y);
            if (p >> 24) ++d.painted;
            for (int shift = 0; shift < 32; shift += 8) {
                int diff = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                d.worst = std::max(d.worst, diff);
                sum += diff;
            }
        }
    d.mean = double(sum) / (a.width() * a.height() * 4);
    return d;
}

struct PixelTest : DisplayTest {
    // The vector clip on a frame against the bitmap clip on the same frame.
    Difference vectorAgainstBitmap(const std::string& name, int frame, double resolution, bool puppet) {
        auto vector = clip(name);
        vector->gotoAndStop(frame);
        auto expected = render(*vector);
        auto converter = convert(name, 0, puppet, resolution);
        auto shown = rt::make<bitmapClip>(converter);
        shown->gotoAndStop(frame);
        auto actual = render(*shown);
        Difference d = compare(*expected, *actual);
        EXPECT_GT(d.painted, 50) << name;
        return d;
    }
};

TEST_F(PixelTest, ARasterisedSymbolLooksLikeItsVectorDrawing) {
    // At resolution 1 the bitmap is the vector drawing's own pixels.
    Difference plain = vectorAgainstBitmap("BlueDisc", 1, 1, false);
    EXPECT_LE(plain.worst, 2);
    // Drawn at twice the size and shown at half: only the anti-aliased edge differs.
    Difference sharp = vectorAgainstBitmap("BlueDisc", 1, 2, false);
    EXPECT_LT(sharp.mean, 1.0);
    // A frame of a moving clip.
    Difference walker = vectorAgainstBitmap("Walker", 5, 1, false);
    EXPECT_LE(walker.worst, 2);
}

TEST_F(PixelTest, APuppetLooksLikeItsVectorDrawing) {
    for (int frame : {1, 4}) {
        Difference d = vectorAgainstBitmap("Puppet", frame, 1, true);
        EXPECT_LE(d.worst, 2) << frame;
    }
}

}  // namespace
