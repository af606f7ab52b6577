#pragma once
// The game as it ships, run in this process in a real window on an X server of its own
// (Xvfb), driven by clicks that reach the window as the mouse's. For the window tests and the
// window's CPU benchmark. One game per process at a time (the shell's state is one).
#include <cairo.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Global.h"
#include "app/Main.h"
#include "runtime/TempDir.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/window/GameRunner.h"
#include "support/LocalBackend.h"

namespace rt {
class Settings;
class Stage;
class WindowHost;
}  // namespace rt

namespace windowgame {

// Starts Xvfb for this process (once) and points DISPLAY at it; false when it cannot start.
bool useVirtualDisplay();

// brobs-backend on 127.0.0.1 in a child process (its own data folder), stopped with the object.
using LocalBackend = testsupport::LocalBackend;

class WindowGame {
public:
    WindowGame();
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // The game's stored options before it starts (a returning player's, a tutorial step).
    void store(const nlohmann::json& values);
    // Opens the window and starts the game (against `backend` when given); "" or why not.
    std::string start(const LocalBackend* backend);
    // The same against the backend at `url` (its certificate authority and app secret).
    std::string start(const std::string& url, const std::string& caFile, const std::string& secret);
    // Ends the game (the data folder stays for the next start).
    void stop();

    rt::WindowHost& window() { return *game_.window; }
    rt::Stage& stage() { return *game_.stage; }

    // Runs frames on the real clock for a while, or until `done` holds (false after `seconds`).
    void run(double ms);
    bool runUntil(const std::function<bool()>& done, double seconds = 20);

    // The first shown object of that instance name, depth first (null when none).
    rt::DisplayObject* find(const std::string& name, rt::DisplayObject* from = nullptr);
    // The topmost object of that class (the last found in drawing order).
    template <class T>
    std::shared_ptr<T> topOf(rt::DisplayObject* from = nullptr) {
        if (!from) from = &stage();
        std::shared_ptr<T> found;
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(from))
            for (const auto& child : c->children()) {
                if (auto t = std::dynamic_pointer_cast<T>(child)) found = t;
                if (auto deeper = topOf<T>(child.get())) found = deeper;
            }
        return found;
    }
    template <class T>
    std::shared_ptr<T> screen() const {
        return Global::vRoot ? std::dynamic_pointer_cast<T>(Global::vRoot->vMenu) : nullptr;
    }

    // A click of the mouse at a stage point (given to SDL as the window system gives it), on
    // the centre of a named object (false when there is none), or on the top message box.
    void click(double x, double y);
    bool click(const std::string& name);
    bool closeBox();

    // The window's pixels as the X server holds them (RGB24; null when they cannot be read).
    cairo_surface_t* grab();
    // The stage drawn afresh (no cached picture) at the window's scale, in a picture of
    // w x h with black bars: what the window should show now.
    cairo_surface_t* reference(int w, int h);

private:
    TempDir data_;
    std::unique_ptr<rt::Settings> settings_;
    rt::GameRunner::Started game_;
};

}  // namespace windowgame
