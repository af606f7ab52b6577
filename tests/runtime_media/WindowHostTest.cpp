// The window host on SDL's dummy video and audio drivers: frames run and draw, minimising the
// window reaches the game as DEACTIVATE/ACTIVATE, the mouse reaches the stage as touch 1, Return
// reaches the focused entry.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/input/KeyboardEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextField.h"
#include "runtime/window/WindowHost.h"

using namespace rt;

namespace {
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
    pad->graphics().drawRect(0, 0, 640, 960);
    stage->addChild(pad);
    std::vector<std::string> seen;
    auto listener = std::make_shared<Sprite>();
    listener->addEventListener(Event::DEACTIVATE, [&](Event&) { seen.push_back("deactivate"); });
    listener->addEventListener(Event::ACTIVATE, [&](Event&) { seen.push_back("activate"); });
    pad->addEventListener(TouchEvent::TOUCH_BEGIN, [&](Event& e) {
        seen.push_back("touch " + std::to_string(static_cast<TouchEvent&>(e).touchPointID));
    });
    EXPECT_EQ(host.run(3), 3u);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    host.window().handle(e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    host.window().handle(e);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 10;
    host.window().handle(down);
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate", "touch 1"}));
}

// Return and the keypad's Enter, as the window's keyboard gives them: a single-line entry with
// the focus hears them (its screen submits it) and keeps its text; a multiline one takes a new
// line; without a focused entry they do nothing.
TEST_F(DummyDrivers, ReturnReachesTheFocusedEntry) {
    auto stage = std::make_shared<Stage>();
    WindowHost host(*stage, "test");
    auto entry = std::make_shared<TextField>();
    entry->setType("input");
    entry->setText("Zorro");
    auto parent = std::make_shared<Sprite>();
    parent->addChild(entry);
    stage->addChild(parent);
    std::vector<unsigned> heard;
    parent->addEventListener(KeyboardEvent::KEY_DOWN,
                             [&](Event& e) { heard.push_back(static_cast<KeyboardEvent&>(e).keyCode); });
    auto press = [&](SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        host.window().handle(e);
        e.type = SDL_KEYUP;
        host.window().handle(e);
    };
    press(SDLK_RETURN);
    EXPECT_TRUE(heard.empty()) << "no entry has the focus";
    stage->setFocus(entry);
    press(SDLK_RETURN);
    press(SDLK_KP_ENTER);
    press(SDLK_a);  // typed letters come as text, not as keys
    EXPECT_EQ(heard, (std::vector<unsigned>{Keyboard::ENTER, Keyboard::ENTER}));
    EXPECT_EQ(entry->text(), "Zorro");
    entry->setMultiline(true);
    press(SDLK_RETURN);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_GT(entry->text().size(), 5u) << "a new line in a multiline entry";
}

// The stage is drawn straight into the window's picture: the design area holds exactly what
// the renderer draws at the window's scale, the bars around it are black.
TEST_F(DummyDrivers, TheWindowShowsTheStageDrawnOnceAtItsScale) {
    auto stage = std::make_shared<Stage>();
    stage->setColor(0x204060);
    WindowHost host(*stage, "test");
    auto pad = std::make_shared<Sprite>();
    pad->graphics().beginFill(0xff8000, 0.7);
    pad->graphics().drawCircle(320, 480, 200);
    stage->addChild(pad);
    auto tile = std::make_shared<BitmapData>(40, 30, true, 0x80FFFFFF);
    auto bmp = std::make_shared<Bitmap>(tile, "auto", true);
    bmp->setRotation(20);
    bmp->setX(100.5);
    bmp->setY(700.25);
    stage->addChild(bmp);
    EXPECT_EQ(host.run(2), 2u);
    cairo_surface_t* picture = host.window().picture();
    ASSERT_NE(picture, nullptr);
    cairo_surface_flush(picture);
    const Letterbox& box = host.window().pixelBox();
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    const int x0 = static_cast<int>(box.offsetX), y0 = static_cast<int>(box.offsetY);
    const int w = std::min(pw - x0, static_cast<int>(std::ceil(640 * box.scale)));
    const int h = std::min(ph - y0, static_cast<int>(std::ceil(960 * box.scale)));
    cairo_surface_t* want = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    Renderer::renderStage(want, *stage, Matrix(box.scale, 0, 0, box.scale, 0, 0));
    auto pixel = [](cairo_surface_t* s, int x, int y) {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 y * cairo_image_surface_get_stride(s))[x];
    };
    int differ = 0, bars = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            bool inside = x >= x0 && y >= y0 && x < x0 + w && y < y0 + h;
            uint32_t p = pixel(picture, x, y);
            if (inside) {
                // A bitmap shown the same way again is copied from pixels filtered once, which
                // may round a channel by one.
                uint32_t q = pixel(want, x - x0, y - y0);
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 1) {
                        ++differ;
                        break;
                    }
            } else bars += (p & 0xFFFFFF) != 0;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(bars, 0);
    cairo_surface_destroy(want);
}

// A frame in which nothing that the stage's drawing depends on changed draws no picture; any
// change that shows does, whatever kind: a move, a new child, new pixels of a bitmap, a new
// text. A change that shows nothing (an empty child added) draws none.
TEST_F(DummyDrivers, OnlyFramesWithAChangeDrawAPicture) {
    auto stage = std::make_shared<Stage>();
    WindowHost host(*stage, "test");
    auto pad = std::make_shared<Sprite>();
    pad->graphics().beginFill(0x336699);
    pad->graphics().drawRect(0, 0, 100, 100);
    stage->addChild(pad);
    auto pixels = std::make_shared<BitmapData>(8, 8, true, 0xFF00FF00);
    auto shown = std::make_shared<Bitmap>(pixels);
    pad->addChild(shown);
    auto label = std::make_shared<TextField>();
    label->setText("ready");
    stage->addChild(label);
    host.run(2);
    const uint64_t first = host.pictures();
    EXPECT_EQ(first, 1u);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    const std::vector<Step> steps = {
        {"nothing", [] {}, false},
        {"the same place again", [&] { pad->setX(pad->x()); }, false},
        {"the same text again", [&] { label->setText("ready"); }, false},
        {"a move", [&] { pad->setX(12); }, true},
        {"a new text", [&] { label->setText("go"); }, true},
        {"new pixels of a shown bitmap", [&] { pixels->setPixel32(1, 1, 0xFFFF0000); }, true},
        {"another bitmap shown", [&] { shown->setBitmapData(std::make_shared<BitmapData>(8, 8)); }, true},
        {"a new empty child", [&] { pad->addChild(std::make_shared<Sprite>()); }, false},
        {"a new child",
         [&] {
             auto dot = std::make_shared<Sprite>();
             dot->graphics().beginFill(0xFFFFFF);
             dot->graphics().drawRect(50, 50, 4, 4);
             pad->addChild(dot);
         },
         true},
        {"a drawing inside", [&] { pad->graphics().drawCircle(5, 5, 5); }, true},
        {"hidden", [&] { label->setVisible(false); }, true},
        {"a change under a hidden object", [&] { label->setText("unseen"); }, false},
        {"shown again", [&] { label->setVisible(true); }, true},
        {"the stage colour", [&] { stage->setColor(0x101010); }, true},
    };
    uint64_t pictures = first;
    for (const auto& s : steps) {
        s.change();
        host.run(1);
        EXPECT_EQ(host.pictures(), pictures + (s.draws ? 1 : 0)) << s.what;
        pictures = host.pictures();
    }
}

// While something animates, frames come at the frame rate: one a period, never two at once
// (a frame's time counted from the frame before the last ran frames in pairs, at twice the
// rate). Only a lower bound on the time: a loaded machine makes frames later, not sooner.
TEST_F(DummyDrivers, AnAnimatingGameRunsItsFramesAtTheFrameRate) {
    auto stage = std::make_shared<Stage>();
    WindowHost host(*stage, "test");
    host.setFrameRate(60);
    auto spinner = std::make_shared<Sprite>();
    spinner->addEventListener(Event::ENTER_FRAME, [&](Event&) { spinner->setRotation(spinner->rotation() + 1); });
    stage->addChild(spinner);
    host.run(2);
    const double start = host.now();
    host.run(30);
    EXPECT_GE(host.now() - start, 29 * 1000.0 / 60 * 0.9);
}

namespace {
// Draws what puts a drawing surface in an error state for good: a gradient whose map from
// device pixels overflows the rasteriser (the runtime's own drawing never does this).
struct PoisonedDrawing : DisplayObject {
    Rectangle contentBounds() const override { return {0, 0, 30, 30}; }
    void renderContent(cairo_t* cr, const ColorTransform&, const RenderOptions&) const override {
        cairo_save(cr);
        cairo_matrix_t m;
        cairo_matrix_init(&m, 0.100432, 0.114292, 0.43547, 0.48808, 10, 10);
        cairo_transform(cr, &m);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 819.2);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 0);
        cairo_pattern_add_color_stop_rgb(p, 1, 1, 0, 0);
        cairo_matrix_t pm;
        cairo_matrix_init_scale(&pm, 200, 200);
        cairo_pattern_set_matrix(p, &pm);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 15, 0, 6.3);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
};
}  // namespace

// A drawing that fails leaves its picture unusable for good; the window then draws the next
// frame into a new picture, so it shows the stage again once the failing drawing is gone
// (before, it kept its last good picture for ever while the game went on).
TEST_F(DummyDrivers, AFailedPictureIsDrawnAnewTheNextFrame) {
    auto stage = std::make_shared<Stage>();
    WindowHost host(*stage, "test");
    auto pad = std::make_shared<Sprite>();
    pad->graphics().beginFill(0x00FF00);
    pad->graphics().drawRect(0, 0, 640, 960);
    stage->addChild(pad);
    host.run(1);
    auto poison = std::make_shared<PoisonedDrawing>();
    stage->addChild(poison);
    host.run(1);
    stage->removeChild(poison.get());
    pad->graphics().clear();
    pad->graphics().beginFill(0x0000FF);
    pad->graphics().drawRect(0, 0, 640, 960);
    host.run(2);
    cairo_surface_t* picture = host.window().picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(picture);
    const Letterbox& box = host.window().pixelBox();
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                                        static_cast<int>(box.offsetY + 100) *
                                                            cairo_image_surface_get_stride(picture));
    EXPECT_EQ(row[static_cast<int>(box.offsetX + 100)] & 0xFFFFFF, 0x0000FFu);
}
