// The contact-sheet tool writes one sheet per art file, with the language texts filled in.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

TEST(ArtSheetFiles, OneSheetPerArtFile) {
    namespace fs = std::filesystem;
    fs::path out = fs::temp_directory_path() / ("art-sheets-" + std::to_string(::getpid()));
    std::string src = BROBS_SOURCE_DIR;
    // Under the sanitizers, the font library's process-long caches are not reported as leaks.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(BROBS_BINARY_DIR) +
                      "/tools/art-sheet/art-sheet --art " + src + "/assets/art --out-dir " + out.string() +
                      " --cell 48 --max-frames 2 --sample --contract " + src +
                      "/tests/fixtures/art/contract.json --lang " + src + "/assets/lang/text_de.xml > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::set<std::string> want, got;
    for (const auto& e : fs::directory_iterator(src + "/assets/art"))
        if (e.path().extension() == ".json") want.insert(e.path().stem().string());
    for (const auto& e : fs::directory_iterator(out)) {
        got.insert(e.path().stem().string());
        cairo_surface_t* img = cairo_image_surface_create_from_png(e.path().c_str());
        EXPECT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS) << e.path();
        cairo_surface_destroy(img);
    }
    EXPECT_EQ(got, want);
    fs::remove_all(out);
}
