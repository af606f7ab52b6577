/*
 * Runs the game inside the test process, on a private X server, and lets a test drive it and read
 * its pixels. start() prepares the display, environment and settings before it opens the window,
 * and stop() releases the game before the settings. No thread runs frames here: the game moves on
 * only while run(), runUntil() or a click is pumping the window. Since window() and stage()
 * dereference what start() obtained, everything that drives, searches or draws needs a start()
 * that succeeded. The surfaces from grab() and reference() belong to the caller, who destroys
 * them.
 */
#include "support/WindowGame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "app/Lang.h"
#include "app/MsgBox.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/render/Renderer.h"
#include "runtime/settings/Settings.h"
#include "runtime/window/WindowHost.h"
#include "screens/GameSetup.h"
#include "support/ChildProcess.h"
#include "support/TestFolders.h"
#include "support/WindowDrivers.h"

namespace windowgame {

namespace {

using Clock = std::chrono::steady_clock;

// The path of `program` on PATH ("" when it is not there).
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // For "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13; at then becomes 14, past the size,
    // and the loop ends.
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + program;
        // An empty PATH entry is skipped; it would otherwise be tried as a program in the root
        // folder.
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

// Xvfb at a desktop size that makes the game's window smaller than its design size, so that
// every picture is scaled (where the window's cached pictures live). It is a child that ends
// with the test process however that ends (testsupport::ChildProcess).
struct VirtualDisplay {
    // Declared before server, so destroyed after it: the folder holding the log outlives the
    // process object that was given it.
    testsupport::TempFolder folder{"brobs-xvfb-test"};
    std::unique_ptr<testsupport::ChildProcess> server;
    // Stays empty on every path that fails, which is how useVirtualDisplay() recognises a failure.
    std::string name;
    VirtualDisplay() {
        const std::string exe = onPath("Xvfb");
        if (exe.empty()) return;
        const auto log = folder.path() / "xvfb.log";
        // Xvfb writes its display number on its standard output (-displayfd 1) once it takes
        // connections, a line of digits among its warnings. -noreset: by default an X server
        // resets whenever its last client leaves, and a connection opened during the reset
        // fails; SDL opens and closes a probe connection before the one it keeps, so without
        // it the window sometimes found no display (about 2 opens in 100 right after a close).
        server = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{exe, "-displayfd", "1", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten",
                                     "tcp"},
            log);
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (server->ok() && server->running() && Clock::now() < until) {
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Only whole lines: the last one may still be being written.
            std::size_t at = 0;
            // With "warning\n12" read so far there is no display yet; once "12\n" is complete the
            // name is ":12". Accepting the unfinished line could give ":1", another display.
            for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
                std::string line = text.substr(at, end - at);
                if (!line.empty() &&
                    std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    name = ":" + line;
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

}  // namespace

bool useVirtualDisplay() {
    // Built on the first call and kept until the process exits, so successive games share one
    // server. A failed start is remembered too: later calls return false without trying again.
    static VirtualDisplay display;
    if (display.name.empty()) return false;
    setenv("DISPLAY", display.name.c_str(), 1);
    return true;
}

WindowGame::WindowGame() = default;

WindowGame::~WindowGame() { stop(); }

void WindowGame::store(const nlohmann::json& values) { data_.write("store/VX_SO_1_0_0.json", values.dump()); }

std::string WindowGame::start(const LocalBackend* backend) {
    return backend ? start(backend->url, backend->caFile, backend->secret) : start("", "", "");
}

std::string WindowGame::start(const std::string& url, const std::string& caFile, const std::string& secret) {
    if (!useVirtualDisplay()) return "Xvfb did not start";
    for (const auto& [name, value] : testsupport::windowEnvironment()) setenv(name.c_str(), value.c_str(), 1);
    // An inherited driver choice such as "dummy" would open a window outside X11, and grab() would
    // have nothing to read.
    unsetenv("SDL_VIDEODRIVER");
    rt::setProgramInfo({"brobs", BROBS_VERSION});
    game::registerAll();
    // A fixed language keeps texts and pictures independent of the machine's locale.
    Lang::vDeviceLanguage = [] { return "en"; };
    settings_ = std::make_unique<rt::Settings>();
    rt::GameRunner::defineSettings(*settings_);
    game::defineSettings(*settings_);
    std::vector<std::string> args = {"brobs", "--data-dir", data_.str(), "--assets-dir",
                                     std::string(BROBS_SOURCE_DIR) + "/assets"};
    std::vector<std::string> env;
    if (!url.empty()) {
        args.insert(args.end(), {"--backend-url", url, "--ca-file", caFile});
        // The secret goes only into the list given to load(), not into the process environment.
        env.push_back("BROBS_APP_SECRET=" + secret);
    }
    auto outcome = settings_->load(args, env);
    if (outcome.exit) return outcome.error;
    game::applySettings(*settings_);
    game_ =
        rt::GameRunner::start(*settings_, {"brobs", [](rt::Stage& s) { Main::start(s); }, [] { Main::shutdown(); }});
    if (!game_.window) {
        const char* display = std::getenv("DISPLAY");
        return (game_.error.empty() ? "no window" : game_.error) + " (DISPLAY " + (display ? display : "unset") + ")";
    }
    return "";
}

void WindowGame::stop() {
    // The game was started with a reference to the settings, so it must go first. Calling this
    // again, or before any start, does nothing harmful.
    game_ = {};
    settings_.reset();
}

void WindowGame::run(double ms) {
    const auto until = Clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (Clock::now() < until) window().run(1);
}

bool WindowGame::runUntil(const std::function<bool()>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds returns true without a
    // frame, and one met by a last, late frame still counts.
    while (!done()) {
        if (Clock::now() > until) return false;
        window().run(1);
    }
    return true;
}

// An invisible object hides its whole subtree from the search, and a parent is matched before its
// children. The pointer is not owning: look the object up again after running frames that may
// remove it.
rt::DisplayObject* WindowGame::find(const std::string& name, rt::DisplayObject* from) {
    if (!from) from = &stage();
    if (!from->visible()) return nullptr;
    if (from->name() == name) return from;
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(from))
        for (const auto& child : c->children())
            if (auto* found = find(name, child.get())) return found;
    return nullptr;
}

void WindowGame::click(double x, double y) {
    const rt::Letterbox& box = window().window().pointBox();
    SDL_Event e{};
    e.button.windowID = SDL_GetWindowID(window().window().sdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    // Stage to window points: with an offset of 10 and a scale of 0.5, stage x 100 becomes 60.
    e.button.x = static_cast<int>(std::lround(box.offsetX + x * box.scale));
    e.button.y = static_cast<int>(std::lround(box.offsetY + y * box.scale));
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    // Frames run between press and release so that the game sees two separate events, and again
    // after the release so that its effects have begun when the caller looks.
    run(80);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    run(80);
}

bool WindowGame::click(const std::string& name) {
    rt::DisplayObject* o = find(name);
    if (!o) return false;
    // Bounds are taken in stage coordinates, which click() expects: x 100 and width 40 give 120.
    // Nothing checks that the object is uppermost at that point.
    rt::Rectangle r = o->getBounds(&stage());
    click(r.x + r.width / 2, r.y + r.height / 2);
    return true;
}

bool WindowGame::closeBox() {
    // The shared pointer keeps the box alive through the frames of the click. True means a box was
    // found and clicked, not that it has gone.
    auto box = topOf<MsgBox>();
    if (!box) return false;
    rt::Rectangle r = box->getBounds(&stage());
    click(r.x + r.width / 2, r.y + r.height / 2);
    return true;
}

cairo_surface_t* WindowGame::grab() {
    SDL_SysWMinfo info;
    // SDL requires the caller's version to be filled in before it will fill the structure.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window().window().sdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* dpy = info.info.x11.display;
    // Waits until the server has processed the requests sent on this connection, so the image does
    // not miss them.
    XSync(dpy, False);
    XWindowAttributes at;
    if (!XGetWindowAttributes(dpy, info.info.x11.window, &at)) return nullptr;
    XImage* img = XGetImage(dpy, info.info.x11.window, 0, 0, static_cast<unsigned>(at.width),
                            static_cast<unsigned>(at.height), AllPlanes, ZPixmap);
    if (!img) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, at.width, at.height);
    unsigned char* d = cairo_image_surface_get_data(out);
    // Rows are stepped by the stride in bytes, as cairo may pad them.
    const int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x)
            reinterpret_cast<uint32_t*>(d + y * stride)[x] = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
    // The pixels were written behind cairo's back, so it must be told before it uses the surface.
    cairo_surface_mark_dirty(out);
    XDestroyImage(img);
    return out;
}

cairo_surface_t* WindowGame::reference(int w, int h) {
    const rt::Letterbox& box = window().window().pixelBox();
    // A new image surface starts zeroed, which gives the black bars. The letterbox comes from the
    // window, so w and h should be the window's pixel size, and at least 1 for the clamps below.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    const int x = std::clamp(static_cast<int>(box.offsetX), 0, w - 1);
    const int y = std::clamp(static_cast<int>(box.offsetY), 0, h - 1);
    // A partly covered last pixel is included, then cut at the picture's edge: 750.5 becomes 751
    // if there is room.
    const int aw = std::min(w - x, static_cast<int>(std::ceil(stage().stageWidth() * box.scale)));
    const int ah = std::min(h - y, static_cast<int>(std::ceil(stage().stageHeight() * box.scale)));
    // The sub-surface has its origin at the letterbox corner and clips to it, so the matrix only
    // scales and nothing spills onto the bars.
    cairo_surface_t* area = cairo_surface_create_for_rectangle(out, x, y, aw, ah);
    rt::Renderer::renderStage(area, stage(), rt::Matrix(box.scale, 0, 0, box.scale, 0, 0), false);
    cairo_surface_destroy(area);
    cairo_surface_flush(out);
    return out;
}

}  // namespace windowgame
