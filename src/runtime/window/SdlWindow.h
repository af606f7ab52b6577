#pragma once
// The desktop window: an SDL2 window showing a rendered picture of the design area,
// scaled to fit and letterboxed, and the source of the window's input. The picture reaches
// the screen through the window's own pixels (SDL's window surface: on X11 shared memory
// that the X server copies from, only the rectangles that changed), not through a 3D
// renderer, which costs a whole frame of the window on every picture, however little
// changed (a software one on a machine without a graphics card). Input arrives as
// calls of the handlers, in design coordinates: the mouse is touch point 1, real touch
// points get ids from 2 on; focus loss and minimising report inactive, their reverse
// active; typed text and editing keys go to the text handlers.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/render/DrawnTree.h"
#include "runtime/window/Letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace rt {

class SdlWindow {
public:
    enum class Phase { Begin, Move, End };
    struct Handlers {
        std::function<void(int id, Phase phase, double x, double y)> pointer;
        std::function<void(bool active)> activation;
        std::function<void(const std::string& utf8)> text;
        std::function<void(int sdlKeycode, bool down)> key;
        // The wheel turned by `lines` (positive away from the player) over this design point.
        std::function<void(double x, double y, int lines)> wheel;
        std::function<void()> quit;
    };

    // Makes the window (resizable, a size that fits the desktop), hidden until show(); throws
    // std::runtime_error when no window can be made.
    SdlWindow(const std::string& title, int designW, int designH);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void setHandlers(Handlers h) { handlers_ = std::move(h); }
    // Handles every pending window event.
    void pump();
    // Makes the picture fit the window's pixels; true when it was made anew (the first time,
    // or the window changed size), so that the design area must be drawn again. The bars
    // around the design area are black; the design area holds the last picture drawn, and
    // is the caller's to draw.
    bool prepare();
    // The picture (null before prepare) and the letterbox that maps design coordinates onto it.
    cairo_surface_t* picture() const { return surface_; }
    const Letterbox& pixelBox() const { return pixelBox_; }
    // The letterbox in window points, the unit of mouse positions.
    const Letterbox& pointBox() const { return pointBox_; }
    SDL_Window* sdlWindow() const { return window_; }
    // Shows the picture, or only these rectangles of it (those drawn since the last present).
    void present();
    void present(const std::vector<PixelBox>& changed);
    // Puts the window on the screen (once).
    void show();
    bool shown() const { return shown_; }
    // Forgets the picture (one that a failed drawing left unusable); prepare() makes a new one.
    void dropPicture();
    // True once after the window system lost what the window showed (it was uncovered or
    // shown again): the picture must be shown again, though it did not change.
    bool takeExposed();

    // Keyboard text input on or off (a text field that takes input has the focus).
    void setTextInput(bool on);
    bool active() const { return active_; }
    // The window's size in points (the unit of mouse positions).
    void windowSize(int& w, int& h) const;

    // Handles one event (exposed for tests that feed events directly).
    void handle(const SDL_Event& e);

private:
    void updateBoxes();
    void setActive(bool on);
    int touchId(int64_t finger);

    int designW_, designH_;
    SDL_Window* window_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    int pixelW_ = 0, pixelH_ = 0;
    Letterbox pointBox_, pixelBox_;  // window points (mouse), drawable pixels (drawing)
    Handlers handlers_;
    bool active_ = true;
    bool minimised_ = false;
    bool hidden_ = false;
    bool shown_ = false;
    bool exposed_ = false;
    bool mouseDown_ = false;
    bool textInput_ = false;
    std::map<int64_t, int> fingers_;
    int nextTouchId_ = 2;
};

}  // namespace rt
