#include "runtime/window/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"
#include "runtime/events/Event.h"
#include "runtime/input/InputRouter.h"
#include "runtime/platform/Trace.h"
#include "runtime/render/Renderer.h"
#include "runtime/sound/SdlMixer.h"
#include "runtime/sound/SoundSystem.h"

namespace rt {

namespace {

// Whether anything of the tree draws (a shape, a bitmap, a text): the game's start-up puts up
// empty layers before its first screen.
bool drawsSomething(const DisplayObject& o) {
    if (!o.visible()) return false;
    if (!o.contentBounds().isEmpty()) return true;
    if (const auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (const auto& child : c->children())
            if (drawsSomething(*child)) return true;
    return false;
}

}  // namespace

WindowHost::WindowHost(Stage& stage, const std::string& title)
    : stage_(stage),
      window_(std::make_unique<SdlWindow>(title, static_cast<int>(stage.stageWidth()),
                                          static_cast<int>(stage.stageHeight()))),
      textFocus_(stage) {
    setFrameRate(stage.frameRate());
    startCounter_ = SDL_GetPerformanceCounter();
    SdlWindow::Handlers h;
    h.pointer = [this](int id, SdlWindow::Phase p, double x, double y) { pointer(id, p, x, y); };
    h.activation = [this](bool on) { setActive(on); };
    h.text = [this](const std::string& t) { textFocus_.text(t); };
    h.key = [this](int k, bool down) { key(k, down); };
    // A notch of a mouse wheel scrolls three lines, as desktop lists do.
    h.wheel = [this](double x, double y, int lines) { stage_.input().wheel(x, y, 3 * lines); };
    h.quit = [this] { quitting_ = true; };
    window_->setHandlers(h);
    auto mixer = std::make_unique<SdlMixer>();
    if (mixer->ok()) sound().useMixer(std::move(mixer));
    else trace("no sound device (" + mixer->error() + "); playing silently");
    addHook(FramePhase::Render, [this] { render(); });
}

WindowHost::~WindowHost() {
    // The device mixer goes with the window; sound falls back to the silent mixer.
    sound().useMixer(nullptr);
}

double WindowHost::advanceClock() {
    // Counted from the start in whole ticks, so that the clock keeps its precision however
    // long the machine has been up.
    const uint64_t ticks = SDL_GetPerformanceCounter() - startCounter_;
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowHost::pollInput() {
    // The game may have given an input field the focus since the last frame: the keyboard
    // then types into it.
    window_->setTextInput(textFocus_.focused() != nullptr);
    window_->pump();
}

void WindowHost::pointer(int id, SdlWindow::Phase phase, double x, double y) {
    InputRouter& in = stage_.input();
    switch (phase) {
        case SdlWindow::Phase::Begin:
            window_->setTextInput(textFocus_.pointerDown(x, y));
            in.touchBegin(id, x, y);
            break;
        case SdlWindow::Phase::Move:
            in.touchMove(id, x, y);
            break;
        case SdlWindow::Phase::End:
            in.touchEnd(id, x, y);
            break;
    }
}

void WindowHost::key(int keycode, bool down) {
    if (!down) return;
    if (keycode == SDLK_BACKSPACE) textFocus_.backspace();
    else if (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) textFocus_.enter();
}

void WindowHost::render() {
    // The window opens with the game's first screen, not with an empty picture before it (the
    // launch image of a phone plays this part); a game that draws nothing for long opens anyway.
    constexpr double OPEN_ANYWAY_MS = 5000;
    if (!window_->shown() && !drawsSomething(stage_) && now() < OPEN_ANYWAY_MS) return;
    // A new picture (the first, or the window changed size) holds nothing of the stage yet.
    if (window_->prepare()) redraw_.reset();
    cairo_surface_t* target = window_->picture();
    const Letterbox& box = window_->pixelBox();
    // The stage is drawn straight into the design area of the window's picture (a view of
    // that rectangle), so that the bars around it stay black and no second copy is made.
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    const int x = std::clamp(static_cast<int>(box.offsetX), 0, tw - 1);
    const int y = std::clamp(static_cast<int>(box.offsetY), 0, th - 1);
    int w = std::max(1, static_cast<int>(std::ceil(stage_.stageWidth() * box.scale)));
    int h = std::max(1, static_cast<int>(std::ceil(stage_.stageHeight() * box.scale)));
    w = std::min(w, tw - x);
    h = std::min(h, th - y);
    cairo_surface_t* area = cairo_surface_create_for_rectangle(target, x, y, w, h);
    // Only where something changed since the last picture; nothing at all when nothing did.
    std::vector<PixelBox> drawn = redraw_.draw(area, w, h, stage_, Matrix(box.scale, 0, 0, box.scale, 0, 0));
    cairo_surface_destroy(area);
    if (drawn.empty()) {
        // The picture would come out the same: the window keeps showing it (again, when the
        // window system lost it).
        if (window_->takeExposed()) window_->present();
        return;
    }
    ++pictures_;
    // A drawing error is kept by the picture for good (nothing would be drawn into it again):
    // the picture is dropped and the next frame draws the stage into a new one.
    if (cairo_status_t status = cairo_surface_status(target); status != CAIRO_STATUS_SUCCESS) {
        if (failedPictures_++ == 0)
            trace(std::string("the window's picture could not be drawn (") + cairo_status_to_string(status) +
                  "); drawing it anew");
        window_->dropPicture();
        redraw_.reset();
        return;
    }
    // What the window system lost is shown whole; else only what was drawn.
    if (window_->takeExposed()) {
        window_->present();
    } else {
        for (PixelBox& b : drawn) b = {b.x0 + x, b.y0 + y, b.x1 + x, b.y1 + y};
        window_->present(drawn);
    }
    if (!window_->shown()) window_->show();
}

uint64_t WindowHost::run(uint64_t frames) {
    // While nothing animates, the loop sleeps until the next timer or a window event; the
    // network and the sound device are looked at this often all the same.
    constexpr double IDLE_POLL_MS = 50;
    uint64_t done = 0;
    quitting_ = false;
    while (!quitting_ && (frames == 0 || done < frames)) {
        runFrame();
        ++done;
        // The next frame is due a frame's time after this one began (its clock).
        const double next = now() + 1000.0 / frameRate();
        const double work = nextWorkMs();
        if (work <= now()) {
            // Animating: the next frame at the frame rate.
            double left = next - advanceClock();
            if (left > 1) SDL_Delay(static_cast<Uint32>(std::min(left, 1000.0)));
            continue;
        }
        double wake = std::max(next, std::min(work, now() + IDLE_POLL_MS));
        double left = wake - advanceClock();
        if (left > 1) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(left, 1000.0)));
    }
    return done;
}

}  // namespace rt
