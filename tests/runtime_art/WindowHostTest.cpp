// The window host on SDL's dummy video and audio drivers: frames run and draw, window
// focus reaches the game as DEACTIVATE/ACTIVATE, the mouse reaches the stage as touch 1.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/render/Renderer.h"
#include "runtime/window/WindowHost.h"

using namespace rt;

namespace {
// SDL reads these variables when its video and audio start, so they must be set before a
// WindowHost is built. The last argument replaces any value already in the environment.
struct DummyDrivers : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};
}  // namespace

TEST_F(DummyDrivers, WindowHostRunsFramesAndPassesFocusAndTouches) {
    auto stage = std::make_shared<Stage>();
    WindowHost host(*stage, "test");
    auto pad = std::make_shared<Sprite>();
    pad->graphics().beginFill(0xff0000);
    // Covers the whole 640 by 960 design area, so the press at 10, 10 below lands on it.
    pad->graphics().drawRect(0, 0, 640, 960);
    stage->addChild(pad);
    std::vector<std::string> seen;
    // This sprite is never added to the stage: focus events must reach listeners outside the
    // display list too.
    auto listener = std::make_shared<Sprite>();
    listener->addEventListener(Event::DEACTIVATE, [&](Event&) { seen.push_back("deactivate"); });
    listener->addEventListener(Event::ACTIVATE, [&](Event&) { seen.push_back("activate"); });
    pad->addEventListener(TouchEvent::TOUCH_BEGIN, [&](Event& e) {
        seen.push_back("touch " + std::to_string(static_cast<TouchEvent&>(e).touchPointID));
    });
    EXPECT_EQ(host.run(3), 3u);
    // The events go straight to the window's handler and not through SDL's queue, so `seen` can be
    // checked without running another frame and its order is fixed.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    host.window().handle(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    host.window().handle(e);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 10;
    host.window().handle(down);
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate", "touch 1"}));
}

// The stage is drawn straight into the window's picture: the design area holds exactly what
// the renderer draws at the window's scale, the bars around it are black.
TEST_F(DummyDrivers, TheWindowShowsTheStageDrawnOnceAtItsScale) {
    auto stage = std::make_shared<Stage>();
    stage->setColor(0x204060);
    WindowHost host(*stage, "test");
    auto pad = std::make_shared<Sprite>();
    // The partial alpha reveals double drawing: painted once, the circle covers 0.7 of what lies
    // below; painted twice it would cover 1 - 0.3 * 0.3 = 0.91.
    pad->graphics().beginFill(0xff8000, 0.7);
    pad->graphics().drawCircle(320, 480, 200);
    stage->addChild(pad);
    // Half-transparent, rotated and set at fractional positions, the tile has blended edges, so a
    // small error in scale or offset changes pixels.
    auto tile = std::make_shared<BitmapData>(40, 30, true, 0x80FFFFFF);
    auto bmp = std::make_shared<Bitmap>(tile, "auto", true);
    bmp->setRotation(20);
    bmp->setX(100.5);
    bmp->setY(700.25);
    stage->addChild(bmp);
    // The second frame is drawn over the first, so anything left uncleared would show in the
    // comparison.
    EXPECT_EQ(host.run(2), 2u);
    cairo_surface_t* picture = host.window().picture();
    ASSERT_NE(picture, nullptr);
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(picture);
    const Letterbox& box = host.window().pixelBox();
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    const int x0 = static_cast<int>(box.offsetX), y0 = static_cast<int>(box.offsetY);
    // The scaled size is rounded up to take in a partly covered last pixel, then limited to what
    // the picture holds beyond the offset.
    const int w = std::min(pw - x0, static_cast<int>(std::ceil(640 * box.scale)));
    const int h = std::min(ph - y0, static_cast<int>(std::ceil(960 * box.scale)));
    cairo_surface_t* want = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // The expected image begins at the corner of the design area, so its matrix has the scale but
    // no offset; the loop subtracts x0 and y0 instead.
    Renderer::renderStage(want, *stage, Matrix(box.scale, 0, 0, box.scale, 0, 0));
    // The stride is in bytes, so the row is found on the byte pointer before the cast; x then
    // counts whole 32-bit pixels.
    auto pixel = [](cairo_surface_t* s, int x, int y) {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 y * cairo_image_surface_get_stride(s))[x];
    };
    int differ = 0, bars = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            // Inside the design area all 32 bits must match; in the bars only the colour has to be
            // zero, whatever the alpha.
            bool inside = x >= x0 && y >= y0 && x < x0 + w && y < y0 + h;
            uint32_t p = pixel(picture, x, y);
            if (inside) differ += p != pixel(want, x - x0, y - y0);
            else bars += (p & 0xFFFFFF) != 0;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(bars, 0);
    cairo_surface_destroy(want);
}
