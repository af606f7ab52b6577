// The window's input mapping, on SDL's dummy video driver (no display needed): the
// letterbox, the mouse as touch point 1, fingers as further points, activation.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "runtime/window/SdlWindow.h"

using namespace rt;

TEST(Letterbox, FitsTheDesignAreaAndCentresIt) {
    Letterbox wide = Letterbox::fit(1280, 960, 640, 960);
    EXPECT_DOUBLE_EQ(wide.scale, 1);
    EXPECT_DOUBLE_EQ(wide.offsetX, 320);
    EXPECT_DOUBLE_EQ(wide.offsetY, 0);
    Letterbox tall = Letterbox::fit(320, 960, 640, 960);
    EXPECT_DOUBLE_EQ(tall.scale, 0.5);
    EXPECT_DOUBLE_EQ(tall.offsetY, 240);
    EXPECT_DOUBLE_EQ(tall.toDesignX(160), 320);
    EXPECT_DOUBLE_EQ(tall.toDesignY(240), 0);
    Letterbox none = Letterbox::fit(0, 0, 640, 960);
    EXPECT_DOUBLE_EQ(none.scale, 1);
}

namespace {

struct DummyVideo : ::testing::Test {
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event windowEvent(Uint8 ev) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    return e;
}

}  // namespace

TEST_F(DummyVideo, MouseIsTouchPointOneInDesignCoordinates) {
    SdlWindow w("test", 640, 960);
    std::vector<std::tuple<int, SdlWindow::Phase, double, double>> seen;
    SdlWindow::Handlers h;
    h.pointer = [&](int id, SdlWindow::Phase p, double x, double y) { seen.emplace_back(id, p, x, y); };
    w.setHandlers(h);
    int ww = 0, wh = 0;
    // Whatever size the window got, its centre is the design area's centre.
    w.windowSize(ww, wh);
    w.handle(mouse(SDL_MOUSEMOTION, 5, 5));  // hovering: no touch
    w.handle(mouse(SDL_MOUSEBUTTONDOWN, ww / 2, wh / 2));
    w.handle(mouse(SDL_MOUSEMOTION, ww / 2, wh / 2));
    w.handle(mouse(SDL_MOUSEBUTTONUP, ww / 2, wh / 2));
    w.handle(mouse(SDL_MOUSEBUTTONUP, ww / 2, wh / 2));  // a second release is ignored
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::get<0>(seen[0]), 1);
    EXPECT_EQ(std::get<1>(seen[0]), SdlWindow::Phase::Begin);
    EXPECT_EQ(std::get<1>(seen[2]), SdlWindow::Phase::End);
    EXPECT_NEAR(std::get<2>(seen[0]), 320, 2);
    EXPECT_NEAR(std::get<3>(seen[0]), 480, 2);
}

TEST_F(DummyVideo, FingersGetTheirOwnPoints) {
    SdlWindow w("test", 640, 960);
    std::vector<std::pair<int, SdlWindow::Phase>> seen;
    SdlWindow::Handlers h;
    h.pointer = [&](int id, SdlWindow::Phase p, double, double) { seen.emplace_back(id, p); };
    w.setHandlers(h);
    auto finger = [](Uint32 type, SDL_FingerID f) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = f;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.5f;
        return e;
    };
    w.handle(finger(SDL_FINGERDOWN, 77));
    w.handle(finger(SDL_FINGERDOWN, 78));
    w.handle(finger(SDL_FINGERMOTION, 77));
    w.handle(finger(SDL_FINGERUP, 78));
    w.handle(finger(SDL_FINGERUP, 99));  // never went down
    SDL_Event fromTouch = mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
    fromTouch.button.which = SDL_TOUCH_MOUSEID;  // the mouse copy of a finger
    w.handle(fromTouch);
    std::vector<std::pair<int, SdlWindow::Phase>> want = {{2, SdlWindow::Phase::Begin},
                                                          {3, SdlWindow::Phase::Begin},
                                                          {2, SdlWindow::Phase::Move},
                                                          {3, SdlWindow::Phase::End}};
    EXPECT_EQ(seen, want);
}

// The game goes to the background when it cannot be seen, as an application does on a phone;
// keyboard focus moving to another window (a second game beside it) changes nothing.
TEST_F(DummyVideo, MinimisingOrHidingDeactivatesFocusDoesNot) {
    struct Case {
        const char* name;
        std::vector<Uint8> events;
        std::vector<bool> want;
    };
    const std::vector<Case> cases = {
        {"focus moves away and back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {}},
        {"minimised and restored",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         {false, true}},
        {"hidden and shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, {false, true}},
        {"hidden while minimised comes back only when both end",
         {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN},
         {false, true}},
    };
    for (const auto& c : cases) {
        SdlWindow w("test", 640, 960);
        std::vector<bool> seen;
        SdlWindow::Handlers h;
        h.activation = [&](bool on) { seen.push_back(on); };
        w.setHandlers(h);
        for (Uint8 e : c.events) w.handle(windowEvent(e));
        EXPECT_EQ(seen, c.want) << c.name;
    }
}

TEST_F(DummyVideo, TextArrivesOnlyWhileTextInputIsOn) {
    SdlWindow w("test", 640, 960);
    std::string typed;
    SdlWindow::Handlers h;
    h.text = [&](const std::string& t) { typed += t; };
    w.setHandlers(h);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "ab");
    w.handle(e);
    w.setTextInput(true);
    w.handle(e);
    std::strcpy(e.text.text, "\xc3\xa9");
    w.handle(e);
    EXPECT_EQ(typed, "ab\xc3\xa9");
}

TEST_F(DummyVideo, PresentsAFrame) {
    SdlWindow w("test", 640, 960);
    EXPECT_TRUE(w.prepare());
    EXPECT_FALSE(w.prepare());  // same size: the picture is kept
    ASSERT_NE(w.picture(), nullptr);
    EXPECT_GT(w.pixelBox().scale, 0);
    w.present();
    w.dropPicture();
    EXPECT_TRUE(w.prepare());  // a new picture after one was dropped
}

// A notch of the wheel reaches the game as lines over the pointer's design point, away from
// the player positive whichever way the system's setting flips the wheel.
TEST_F(DummyVideo, TheWheelTurnsByLinesAwayFromThePlayer) {
    SdlWindow w("test", 640, 960);
    std::vector<int> seen;
    SdlWindow::Handlers h;
    h.wheel = [&](double, double, int lines) { seen.push_back(lines); };
    w.setHandlers(h);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    w.handle(e);
    e.wheel.y = -2;
    w.handle(e);
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    w.handle(e);
    e.wheel.y = 0;  // a sideways wheel only
    e.wheel.x = 1;
    w.handle(e);
    EXPECT_EQ(seen, (std::vector<int>{1, -2, -1}));
}
