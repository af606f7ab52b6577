// The bitmap sheet tool draws real art as vectors and as bitmaps side by side; the two
// halves of every cell look alike.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(BitmapSheet, DrawsVectorsAndBitmapsThatLookAlike) {
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("bitmap-sheet-test-" + std::to_string(::getpid()) + ".png");
    // Under the sanitizers, the font library's process-long caches are not reported as leaks.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(BROBS_BINARY_DIR) +
                      "/tools/bitmap-sheet/bitmap-sheet --art " + BROBS_SOURCE_DIR +
                      "/assets/art --symbols particle_star,GoldIcon --cell 80 --out " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    cairo_surface_t* img = cairo_image_surface_create_from_png(out.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    // Two cells one under the other, each 8 + 80 + 8 + 80 + 8 wide (vector at x 8, bitmap at
    // x 96) and 8 + 80 + 30 + 8 high.
    ASSERT_EQ(cairo_image_surface_get_width(img), 3 * 8 + 2 * 80);
    ASSERT_EQ(cairo_image_surface_get_height(img), 2 * (2 * 8 + 80 + 30));
    cairo_surface_flush(img);
    auto* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    auto px = [&](int x, int y) { return *reinterpret_cast<uint32_t*>(data + y * stride + x * 4); };
    // The bitmap half is drawn at the art's resolution and scaled up, so its edges are softer:
    // compare 4x4 block averages, which an offset, a missing part or a wrong colour still moves.
    long differing = 0, coloured = 0, blocks = 0;
    for (int cell = 0; cell < 2; ++cell)
        for (int by = cell * 126 + 8; by < cell * 126 + 88; by += 4)
            for (int bx = 0; bx < 80; bx += 4) {
                int sumV[3] = {0, 0, 0}, sumB[3] = {0, 0, 0};
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        uint32_t v = px(8 + x, y), b = px(96 + x, y);
                        int r = (v >> 16) & 255, g = (v >> 8) & 255, bl = v & 255;
                        coloured += r > 180 && g > 120 && bl < 100;  // the gold of both symbols
                        for (int c = 0; c < 3; ++c) {
                            sumV[c] += int((v >> (8 * c)) & 255);
                            sumB[c] += int((b >> (8 * c)) & 255);
                        }
                    }
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(sumV[c] - sumB[c]) / 16);
                differing += d > 40;
                ++blocks;
            }
    EXPECT_GT(coloured, 1000);
    EXPECT_LT(differing, blocks / 50) << differing << " of " << blocks;
    cairo_surface_destroy(img);
    std::filesystem::remove(out);
}
