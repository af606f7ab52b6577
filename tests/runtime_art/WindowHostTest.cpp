// The window host on SDL's dummy video and audio drivers: frames run and draw, window
// focus reaches the game as DEACTIVATE/ACTIVATE, the mouse reaches the stage as touch 1.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/input/TouchEvent.h"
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
