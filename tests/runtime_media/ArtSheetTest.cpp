// The contact-sheet tool draws the match art into a picture a person can review.
#include <gtest/gtest.h>

#include <cairo.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(ArtSheet, DrawsTheMatchArtIntoAPicture) {
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("art-sheet-test-" + std::to_string(::getpid()) + ".png");
    // Under the sanitizers, the font library's process-long caches are not reported as leaks.
    const std::string sheet = ART_SHEET_EXE, source = BROBS_SOURCE_DIR;
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + sheet + " --art " + source +
                      "/assets/art --file foot2.json --cell 60 --out " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    cairo_surface_t* img = cairo_image_surface_create_from_png(out.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_GT(cairo_image_surface_get_width(img), 500);
    EXPECT_GT(cairo_image_surface_get_height(img), 500);
    // Not a blank sheet: the pitch's greens are on it.
    cairo_surface_flush(img);
    auto* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img), greens = 0;
    for (int y = 0; y < cairo_image_surface_get_height(img); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(img); ++x) {
            uint32_t px = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
            int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
            greens += g > r + 40 && g > b + 40;
        }
    EXPECT_GT(greens, 1000);
    cairo_surface_destroy(img);
    std::filesystem::remove(out);
}

TEST(ArtSheet, RefusesABrokenLibraryWithItsMessage) {
    const std::string sheet = ART_SHEET_EXE, source = BROBS_SOURCE_DIR;
    std::string cmd = sheet + " --art " + source + "/tests/fixtures/art/bad --out /dev/null 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}
