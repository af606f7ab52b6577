// Starts the game in a window on a virtual display and checks that the picture it
// writes shows something.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/WindowDrivers.h"

namespace {

// What the test learns from a screenshot; it stays all zeros when the PNG can't be loaded, so the
// size checks fail instead of the reader.
struct Picture {
    int width = 0, height = 0;
    size_t colours = 0;
    uint32_t centre = 0;
};

Picture read(const std::filesystem::path& file) {
    Picture p;
    cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(img);
        p.height = cairo_image_surface_get_height(img);
        // Cairo asks for a flush before the pixels are read directly, so that pending drawing is
        // in memory.
        cairo_surface_flush(img);
        std::set<uint32_t> seen;
        auto* data = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        // Every third pixel of every third row is enough to tell a drawn field from a flat one: a
        // 640 x 960 picture gives 214 x 320 samples. Rows are reached through the stride, which
        // may be wider than width * 4.
        for (int y = 0; y < p.height; y += 3)
            for (int x = 0; x < p.width; x += 3) seen.insert(*reinterpret_cast<uint32_t*>(data + y * stride + x * 4));
        p.colours = seen.size();
        // The mask drops the top byte, so the value compares directly with an RGB constant.
        p.centre = *reinterpret_cast<uint32_t*>(data + (p.height / 2) * stride + (p.width / 2) * 4) & 0xFFFFFF;
    }
    cairo_surface_destroy(img);
    return p;
}

}  // namespace

TEST(Window, TheGameDrawsItsStageInAWindow) {
    auto out = std::filesystem::temp_directory_path() / ("brobs-window-" + std::to_string(::getpid()) + ".png");
    // A fresh data folder: a first run, which opens the tutorial.
    auto data = std::filesystem::temp_directory_path() / ("brobs-window-data-" + std::to_string(::getpid()));
    // A picture left under the same process id would otherwise pass for this run's.
    std::filesystem::remove(out);
    std::filesystem::remove_all(data);
    std::string cmd;
    for (const auto& [name, value] : testsupport::windowEnvironment()) cmd += name + "=" + value + " ";
    // The virtual screen is larger than the 640 x 960 picture expected below. A game that hangs is
    // ended by timeout, whose non-zero exit fails the assertion.
    cmd += "timeout 120 xvfb-run -a -s '-screen 0 800x1000x24' " + std::string(BROBS_EXE) + " --assets-dir " +
           BROBS_SOURCE_DIR + "/assets --data-dir " + data.string() + " --screenshot " + out.string() + " --frames 60";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Picture p = read(out);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 960);
    // A first run opens the tutorial: the window shows its field and welcome panel, not the
    // bare stage of the game's root.
    EXPECT_NE(p.centre, 0x3C4155u) << "the tutorial did not open";
    EXPECT_GT(p.colours, 50u) << "the tutorial's field is not drawn";
    std::filesystem::remove(out);
    std::filesystem::remove_all(data);
}

TEST(Window, WithoutADisplayTheGameStopsAtOnceAndSaysWhy) {
    auto err = std::filesystem::temp_directory_path() / ("brobs-nodisplay-" + std::to_string(::getpid()) + ".txt");
    // With the display variables and the SDL driver choice removed, the game has no window system
    // to find. Only its stderr is kept, for the message checks.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 " + std::string(BROBS_EXE) +
                      " --frames 600 --data-dir " +
                      (std::filesystem::temp_directory_path() / "brobs-window-data").string() + " 2>" + err.string();
    int status = std::system(cmd.c_str());
    // The exit code has a meaning only after a normal exit, so this is asserted before it is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // not 124: it did not run on unseen
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The message must name both the cause and the option that runs without a display.
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("--headless"), std::string::npos) << text;
    std::filesystem::remove(err);
}
