#include "runtime/window/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace rt {

namespace {
bool set(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
}
}  // namespace

SdlWindow::SdlWindow(const std::string& title, int designW, int designH) : designW_(designW), designH_(designH) {
    // Without a desktop session SDL falls back to drivers that show nothing; a window
    // nobody sees is refused unless such a driver was asked for (SDL_VIDEODRIVER, tests).
    const bool chosen = set("SDL_VIDEODRIVER");
    if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("no display: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(std::string("no display: only the invisible \"") + driver + "\" video driver works");
    }
    // A window that fits the desktop, keeping the design area's shape.
    int w = designW, h = designH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 100) {
        double s = std::min(1.0, std::min(usable.w * 0.9 / designW, usable.h * 0.9 / designH));
        w = std::max(160, static_cast<int>(designW * s));
        h = std::max(240, static_cast<int>(designH * s));
    }
    // Hidden until the game has a first picture to show (see show()).
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
    // On X11 the window's pixels are shared memory that the X server copies the changed
    // rectangles from. Left to itself SDL would put a 3D renderer's texture in between, which
    // presents the whole window every time. Elsewhere (Wayland) that texture is the only way.
    // SDL_FRAMEBUFFER_ACCELERATION in the environment decides over this.
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_)) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("no window surface: " + why);
    }
    SDL_StopTextInput();
    updateBoxes();
}

SdlWindow::~SdlWindow() {
    if (surface_) cairo_surface_destroy(surface_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::updateBoxes() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &pixelW_, &pixelH_);
    pixelW_ = std::max(1, pixelW_);
    pixelH_ = std::max(1, pixelH_);
    pointBox_ = Letterbox::fit(ww, wh, designW_, designH_);
    pixelBox_ = Letterbox::fit(pixelW_, pixelH_, designW_, designH_);
}

void SdlWindow::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void SdlWindow::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlWindow::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    if (handlers_.activation) handlers_.activation(on);
}

int SdlWindow::touchId(int64_t finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    int id = nextTouchId_++;
    fingers_[finger] = id;
    return id;
}

void SdlWindow::handle(const SDL_Event& e) {
    auto pointer = [&](int id, Phase p, double wx, double wy) {
        if (handlers_.pointer) handlers_.pointer(id, p, pointBox_.toDesignX(wx), pointBox_.toDesignY(wy));
    };
    switch (e.type) {
        case SDL_QUIT:
            if (handlers_.quit) handlers_.quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateBoxes();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed_ = true;
                    break;
                // The game goes to the background when nobody can see it (minimised or
                // hidden), as an application does on a phone; keyboard focus has nothing to do
                // with it: two windows side by side both play on.
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    setActive(false);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    setActive(false);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    exposed_ = true;
                    setActive(!hidden_);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    exposed_ = true;
                    setActive(!minimised_);
                    break;
                default:
                    break;
            }
            break;
        // Touch screens also send mouse events made from the first finger; those are
        // left out, the fingers come as touch points of their own.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            pointer(1, Phase::Begin, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            pointer(1, Phase::Move, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            pointer(1, Phase::End, e.button.x, e.button.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            double wx = static_cast<double>(e.tfinger.x) * ww, wy = static_cast<double>(e.tfinger.y) * wh;
            if (e.type != SDL_FINGERDOWN && !fingers_.count(e.tfinger.fingerId)) break;
            int id = touchId(e.tfinger.fingerId);
            Phase p = e.type == SDL_FINGERDOWN ? Phase::Begin : e.type == SDL_FINGERMOTION ? Phase::Move : Phase::End;
            if (p == Phase::End) fingers_.erase(e.tfinger.fingerId);
            pointer(id, p, wx, wy);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || !handlers_.wheel || e.wheel.y == 0) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            int lines = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            handlers_.wheel(pointBox_.toDesignX(mx), pointBox_.toDesignY(my), lines);
            break;
        }
        case SDL_TEXTINPUT:
            if (textInput_ && handlers_.text) handlers_.text(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (handlers_.key) handlers_.key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

bool SdlWindow::prepare() {
    updateBoxes();
    if (surface_ && cairo_image_surface_get_width(surface_) == pixelW_ &&
        cairo_image_surface_get_height(surface_) == pixelH_)
        return false;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelW_, pixelH_);
    // The bars around the design area are painted once: nothing draws there afterwards
    // (the box only changes with the surface's size).
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return true;
}

void SdlWindow::show() {
    if (shown_) return;
    shown_ = true;
    SDL_ShowWindow(window_);
}

void SdlWindow::dropPicture() {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
}

bool SdlWindow::takeExposed() {
    bool was = exposed_;
    exposed_ = false;
    return was;
}

void SdlWindow::present() {
    if (!surface_) return;
    present({{0, 0, cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_)}});
}

void SdlWindow::present(const std::vector<PixelBox>& changed) {
    exposed_ = false;
    if (!surface_) return;
    // Made anew after the window changed size (the picture follows in the same frame).
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    if (!shown) return;
    cairo_surface_flush(surface_);
    const PixelBox within{0, 0, std::min(cairo_image_surface_get_width(surface_), shown->w),
                          std::min(cairo_image_surface_get_height(surface_), shown->h)};
    const unsigned char* from = cairo_image_surface_get_data(surface_);
    const int fromStride = cairo_image_surface_get_stride(surface_);
    std::vector<SDL_Rect> rects;
    if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return;
    for (const PixelBox& box : changed) {
        const PixelBox b = box.intersect(within);
        if (b.empty()) continue;
        // Cairo's ARGB32 is 32-bit native-endian ARGB, which is SDL's ARGB8888; the window's
        // own format is most often the same without alpha (a copy).
        SDL_ConvertPixels(b.width(), b.height(), SDL_PIXELFORMAT_ARGB8888,
                          from + static_cast<size_t>(b.y0) * fromStride + static_cast<size_t>(b.x0) * 4, fromStride,
                          shown->format->format,
                          static_cast<unsigned char*>(shown->pixels) + static_cast<size_t>(b.y0) * shown->pitch +
                              static_cast<size_t>(b.x0) * shown->format->BytesPerPixel,
                          shown->pitch);
        rects.push_back({b.x0, b.y0, b.width(), b.height()});
    }
    if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlWindow::setTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

}  // namespace rt
