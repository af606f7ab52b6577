// The game as it ships, in a real window on an X server of the test's own (Xvfb), driven by
// clicks that reach the window as the mouse's, on buttons found by their instance names. At
// each point of a session the pixels read back from the X window must equal the stage drawn
// afresh at the window's scale, every cached picture left aside: a window that keeps showing
// an old picture while the game runs on underneath fails here. The sessions: a first start
// (the welcome, the tutorial's boxes and its first step), the tutorial's match against the
// bot and its turns (every picture of them drawn: none lost to a drawing that failed), a
// returning player's start up to the hub (against the local backend), a message box
// over the hub, a match started from the matchmaking screen, and the hub while the free
// card's clock ticks, the window resized and uncovered.
//
// Each test runs the whole game in this process; CTest runs every test in a process of its
// own, so the shell's state is one per game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/MsgBox.h"
#include "runtime/window/WindowHost.h"
#include "screens/account/Home.h"
#include "screens/match/Matchmaking.h"
#include "support/Pictures.h"
#include "support/TraceLog.h"
#include "support/WindowGame.h"

// Last: the macros of Xlib (None, Status, ...) would clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using windowgame::LocalBackend;
using windowgame::WindowGame;

// What the window shows against what it should show, compared in 8 x 8 cells. A cached
// picture may differ from the fresh drawing in a cell here and there (a head drawn at the
// nearest step of its turn); anything missing, added or stale covers a patch.
const testsupport::PictureTolerance WINDOW_TOLERANCE = {.cell = 8, .channel = 40};

struct Comparison {
    testsupport::PictureDifference difference;
    bool same() const { return difference.sameSize && difference.largest < 4 && difference.differing <= 12; }
    std::string picture, reference;  // PNG files of both, kept when they differ
};

class WindowSession : public ::testing::Test {
protected:
    std::unique_ptr<LocalBackend> backend;
    WindowGame game;

    void start(bool online) {
        if (online && !backend) {
            backend = std::make_unique<LocalBackend>();
            ASSERT_FALSE(backend->url.empty()) << "the local backend did not start";
        }
        std::string error = game.start(backend.get());
        ASSERT_EQ(error, "");
    }
    // A player who has played the tutorial: the stored account choice signs a new guest in,
    // and the hub opens.
    void openHubAsNewGuest() {
        game.store({{"lang2", "en"}, {"tuto_step", 5}, {"login_type", "tutorialdone"}});
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_TRUE(runUntil([&] { return find("btChoiceGuest") != nullptr; }, 30));
        run(600);
        ASSERT_TRUE(click("btChoiceGuest"));
        ASSERT_TRUE(runUntil([&] { return screen<Home>() != nullptr; }, 30));
    }
    void run(double ms) { game.run(ms); }
    bool runUntil(const std::function<bool()>& done, double seconds = 20) { return game.runUntil(done, seconds); }
    rt::DisplayObject* find(const std::string& name) { return game.find(name); }
    template <class T>
    std::shared_ptr<T> topOf() {
        return game.topOf<T>();
    }
    template <class T>
    std::shared_ptr<T> screen() {
        return game.screen<T>();
    }
    bool click(const std::string& name) { return game.click(name); }
    bool closeBox() { return game.closeBox(); }

    Comparison compareOnce(const std::string& name) {
        Comparison c;
        // The X server shows a presented picture a moment later; no frame runs meanwhile, so
        // the stage stays as it was drawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cairo_surface_t* shown = game.grab();
        if (!shown) return c;
        cairo_surface_t* want =
            game.reference(cairo_image_surface_get_width(shown), cairo_image_surface_get_height(shown));
        c.difference = testsupport::comparePictures(shown, want, WINDOW_TOLERANCE);
        c.picture = testsupport::writeScreenshot(shown, "window", name);
        if (!c.same()) c.reference = testsupport::writeScreenshot(want, "window", name + "-stage");
        cairo_surface_destroy(shown);
        cairo_surface_destroy(want);
        return c;
    }

    // The window shows the stage: compared between frames (nothing changes meanwhile); a
    // difference must persist over a few frames to count, since the X server may show a
    // picture a moment after the game presented it.
    void expectWindowShowsStage(const std::string& name) {
        Comparison c;
        for (int attempt = 0; attempt < 4; ++attempt) {
            c = compareOnce(name);
            if (c.same()) return;
            run(60);
        }
        ADD_FAILURE() << name << ": the window does not show the stage: "
                      << (c.picture.empty() ? "the window could not be read" : c.difference.describe()) << " (window "
                      << c.picture << ", stage " << c.reference << ")";
    }
};

TEST_F(WindowSession, AFirstStartShowsTheWelcomeTheTutorialsBoxesAndItsFirstStep) {
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(runUntil([&] { return find("btWelcome") != nullptr; }));
    run(1200);
    expectWindowShowsStage("first_start_welcome");
    ASSERT_TRUE(click("btWelcome"));
    ASSERT_TRUE(runUntil([&] { return topOf<MsgBox>() != nullptr; }));
    run(800);
    expectWindowShowsStage("first_start_step_box");
    ASSERT_TRUE(closeBox());
    ASSERT_TRUE(runUntil([&] { return find("mcButtonLaunch") != nullptr && !topOf<MsgBox>(); }));
    run(1500);
    expectWindowShowsStage("first_start_step_one");
}

TEST_F(WindowSession, TheTutorialsMatchShowsItsBoxesAndTheBoardAndDrawsEveryPictureOfItsTurns) {
    // Every picture of the window is drawn: a drawing that leaves Cairo in an error state
    // costs the window its picture and is traced.
    testsupport::TraceLog traces;
    // Back in the tutorial at its match: the match's box, then "score against the bot".
    game.store({{"lang2", "en"}, {"tuto_step", 3}});
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(runUntil([&] { return topOf<MsgBox>() != nullptr; }));
    run(800);
    expectWindowShowsStage("tutorial_match_box");
    ASSERT_TRUE(closeBox());
    ASSERT_TRUE(runUntil([&] { return topOf<MsgBox>() != nullptr; }));
    run(800);
    expectWindowShowsStage("tutorial_score_against_the_bot");
    ASSERT_TRUE(closeBox());
    ASSERT_TRUE(runUntil([&] { return find("mcButtonLaunch") != nullptr && !topOf<MsgBox>(); }));
    run(1500);
    expectWindowShowsStage("tutorial_bot_match");

    // Turns against the bot: the launch button whenever it shows, the tutorial's boxes closed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int turns = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (topOf<MsgBox>()) {
            run(600);
            closeBox();
        } else if (auto* launch = find("mcButtonLaunch")) {
            rt::Point p = launch->localToGlobal(rt::Point(-62, 0));
            game.click(p.x, p.y);
            ++turns;
        }
        run(200);
    }
    EXPECT_GE(turns, 5) << "the match did not go on";
    for (const auto& line : traces.lines)
        EXPECT_TRUE(line.find("could not be drawn") == std::string::npos &&
                    line.find("drawing failed") == std::string::npos)
            << line;
}

TEST_F(WindowSession, AReturningPlayerSeesTheHubAndItsBoxesThenAMatchFromMatchmaking) {
    ASSERT_NO_FATAL_FAILURE(openHubAsNewGuest());
    // The hub within a second or two of opening, under the welcome's message box.
    run(1500);
    expectWindowShowsStage("hub_with_box");
    for (int i = 0; i < 6 && topOf<MsgBox>(); ++i) {
        closeBox();
        run(700);
    }
    run(1000);
    expectWindowShowsStage("hub");

    // Matchmaking offers the training match while it waits; the match's board shows.
    ASSERT_TRUE(click("btPlay"));
    ASSERT_TRUE(runUntil([&] { return screen<Matchmaking>() != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return topOf<MsgBox>() != nullptr; }, 30));
    run(800);
    expectWindowShowsStage("matchmaking_invite");
    ASSERT_TRUE(closeBox());
    ASSERT_TRUE(runUntil([&] { return find("mcButtonLaunch") != nullptr && !topOf<MsgBox>(); }, 30));
    run(1500);
    expectWindowShowsStage("matchmaking_training_match");
}

// No game server to reach: the box that says so waits over the loading screen, and while it
// waits nothing on the screen moves, so the window draws no picture (bench/window measures
// what the game costs then).
TEST_F(WindowSession, TheBoxThatSaysTheServerCannotBeReachedWaitsAtRest) {
    game.store({{"lang2", "en"}, {"tuto_step", 5}, {"login_type", "tutorialdone"}});
    // An address where nothing listens.
    ASSERT_EQ(game.start("wss://127.0.0.1:1/ws/key", "/nonexistent/ca.pem", "secret"), "");
    ASSERT_TRUE(runUntil([&] { return topOf<MsgBox>() != nullptr; }, 60));
    run(2500);
    expectWindowShowsStage("cant_reach_box");
    const uint64_t pictures = game.window().pictures();
    run(2000);
    EXPECT_EQ(game.window().pictures(), pictures) << "the waiting box's screen is drawn again and again";
}

// The window draws again only where the stage changed: while the free card's clock ticks on
// the hub (its arrow turning in pictures drawn in part), after the window changed size, and
// after the window system lost what the window showed (its pixels scribbled over and an
// expose sent), the window shows the stage as a whole drawing gives it.
TEST_F(WindowSession, TheWindowShowsTheStageWhileTheClockTicksAfterAResizeAndAnExpose) {
    ASSERT_NO_FATAL_FAILURE(openHubAsNewGuest());
    run(1500);
    for (int i = 0; i < 6 && topOf<MsgBox>(); ++i) {
        closeBox();
        run(700);
    }
    ASSERT_TRUE(click("btRegCard"));
    ASSERT_TRUE(runUntil([&] { return topOf<MsgBox>() != nullptr; }, 30));
    run(2500);
    closeBox();
    ASSERT_TRUE(runUntil([&] { return !topOf<MsgBox>() && find("mcCountdownGraf") != nullptr; }, 30));
    run(1500);
    // At moments spread over the arrow's second: turning, and still.
    for (int i = 0; i < 5; ++i) {
        expectWindowShowsStage("hub_clock_" + std::to_string(i));
        run(230);
    }

    SDL_SetWindowSize(game.window().window().sdlWindow(), 420, 700);
    run(600);
    expectWindowShowsStage("hub_clock_resized");

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(game.window().window().sdlWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* dpy = info.info.x11.display;
    GC gc = XCreateGC(dpy, info.info.x11.window, 0, nullptr);
    XSetForeground(dpy, gc, 0xFF00FF);
    XFillRectangle(dpy, info.info.x11.window, gc, 0, 0, 4000, 4000);
    XFreeGC(dpy, gc);
    XClearArea(dpy, info.info.x11.window, 0, 0, 0, 0, True);
    XSync(dpy, False);
    run(600);
    expectWindowShowsStage("hub_clock_exposed");
}

// A returning player whose account the device already holds: the loading screen, then the hub,
// never a window left on the loading screen.
TEST_F(WindowSession, AStoredGuestsStartGoesFromTheLoadingScreenToTheHub) {
    {
        // The first start makes the guest and keeps its login.
        ASSERT_NO_FATAL_FAILURE(openHubAsNewGuest());
        run(500);
        game.stop();
    }
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(runUntil([&] { return screen<Home>() != nullptr; }, 30));
    run(1500);
    expectWindowShowsStage("returning_hub");
}

}  // namespace
