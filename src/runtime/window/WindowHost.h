#pragma once
// The host of the desktop game: the frame cycle at the stage's frame rate on the real
// clock, the stage drawn into an SDL window (the 640 x 960 design area scaled to fit and
// letterboxed), the mouse as touch point 1 and real touch points, the window minimised or
// hidden as DEACTIVATE and shown again as ACTIVATE (broadcast by the host; keyboard focus
// plays no part, so a second window beside it stops nothing), keyboard text for input fields,
// and sound on the audio device.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/host/Host.h"
#include "runtime/render/StageRedraw.h"
#include "runtime/window/SdlWindow.h"
#include "runtime/window/TextInputFocus.h"

namespace rt {

class Stage;

class WindowHost : public Host {
public:
    // Throws std::runtime_error when no window can be opened. Without a sound device the
    // game runs on silently.
    WindowHost(Stage& stage, const std::string& title);
    ~WindowHost() override;

    // Runs frames, each at its time, until the window is closed or quit() is called, or
    // until `frames` frames have run when it is positive. Returns the frames run.
    uint64_t run(uint64_t frames = 0);
    void quit() { quitting_ = true; }
    SdlWindow& window() { return *window_; }
    // Pictures drawn so far (a frame in which nothing changed draws none).
    uint64_t pictures() const { return pictures_; }

protected:
    double advanceClock() override;
    void pollInput() override;

private:
    void render();
    void pointer(int id, SdlWindow::Phase phase, double x, double y);
    void key(int keycode, bool down);

    Stage& stage_;
    std::unique_ptr<SdlWindow> window_;
    TextInputFocus textFocus_;
    uint64_t startCounter_ = 0;  // SDL performance counter at start
    bool quitting_ = false;
    StageRedraw redraw_;  // the stage in the window's picture, drawn again where it changed
    uint64_t pictures_ = 0;
    uint64_t failedPictures_ = 0;
};

}  // namespace rt
