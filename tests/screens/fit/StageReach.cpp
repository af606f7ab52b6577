#include "screens/fit/StageReach.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/input/InputRouter.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/render/Renderer.h"
#include "screens/fit/StageFit.h"

namespace fittest {

namespace {

constexpr double EDGE = 1;
// A pixel shows the button when hiding it changes one of the pixel's channels by more than
// this (of 255).
constexpr int CHANGED = 12;
// How far around the pressed point the button must show, in pixels.
constexpr int AIM = 3;
// How far apart the points pressed all over a button are, in pixels.
constexpr int GRID = 6;

bool coversTheStage(const rt::Rectangle& a, const rt::Stage& stage) {
    return a.x <= EDGE && a.y <= EDGE && a.right() >= stage.stageWidth() - EDGE &&
           a.bottom() >= stage.stageHeight() - EDGE;
}

// The stage's pixels within a whole-pixel area, drawn as the window draws them, or cut from
// a picture of the whole stage.
struct Region {
    int x0, y0, w, h;
    std::vector<uint32_t> pixels;
    Region(const rt::Stage& stage, int x, int y, int width, int height) : x0(x), y0(y), w(width), h(height) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        rt::Matrix view;
        view.translate(-x0, -y0);
        rt::Renderer::renderStage(s, stage, view);
        cairo_surface_flush(s);
        copy(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), 0, 0);
        cairo_surface_destroy(s);
    }
    Region(rt::BitmapData& whole, int x, int y, int width, int height) : x0(x), y0(y), w(width), h(height) {
        cairo_surface_flush(whole.surface());
        copy(cairo_image_surface_get_data(whole.surface()), cairo_image_surface_get_stride(whole.surface()), x, y);
    }
    void copy(const unsigned char* data, int stride, int left, int top) {
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int row = 0; row < h; ++row)
            std::copy_n(reinterpret_cast<const uint32_t*>(data + (top + row) * stride) + left, w,
                        pixels.begin() + row * w);
    }
};

// Whether the object alone, as the stage places it, draws a pixel within the area that is
// not all but transparent.
bool drawsSomething(const rt::DisplayObject& o, int x0, int y0, int w, int h) {
    rt::BitmapData picture(w, h, true, 0);
    rt::Matrix m = o.matrixTo(nullptr);
    m.translate(-x0, -y0);
    picture.draw(o, m);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((picture.getPixel32(x, y) >> 24) > CHANGED) return true;
    return false;
}

bool differs(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > CHANGED)
            return true;
    return false;
}

// Where a player would press the button: first the point of it that shows nearest to the
// middle of what shows, then points all over what shows, GRID pixels apart; none when the
// player does not see it (hidden, or only slivers of it show).
std::vector<rt::Point> pressPoints(rt::Stage& stage, rt::BitmapData& picture, rt::DisplayObject& button,
                                   const rt::Rectangle& area) {
    const int x0 = std::max(0, static_cast<int>(std::floor(area.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(area.y)));
    const int x1 = std::min(static_cast<int>(std::ceil(stage.stageWidth())), static_cast<int>(std::ceil(area.right())));
    const int y1 =
        std::min(static_cast<int>(std::ceil(stage.stageHeight())), static_cast<int>(std::ceil(area.bottom())));
    if (x1 <= x0 || y1 <= y0) return {};
    Region shown(picture, x0, y0, x1 - x0, y1 - y0);
    button.setVisible(false);
    Region hidden(stage, x0, y0, x1 - x0, y1 - y0);
    button.setVisible(true);
    // A point a finger or the mouse could aim at: the pixels around it show the button too,
    // so that a sliver peeking out from under a panel or a shadow is not taken for it.
    const int w = shown.w, h = shown.h;
    std::vector<char> changed(static_cast<size_t>(w * h));
    for (size_t i = 0; i < changed.size(); ++i) changed[i] = differs(shown.pixels[i], hidden.pixels[i]);
    auto at = [w](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    auto showsAround = [&](int x, int y) {
        for (int dy = -AIM; dy <= AIM; ++dy)
            for (int dx = -AIM; dx <= AIM; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= w || py >= h || !changed[at(px, py)]) return false;
            }
        return true;
    };
    bool anyChanged = false;
    std::vector<rt::Point> points;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!changed[at(x, y)]) continue;
            anyChanged = true;
            if (showsAround(x, y)) points.emplace_back(x0 + x + 0.5, y0 + y + 0.5);
        }
    // Only slivers show: the player does not see a button there.
    if (points.empty() && anyChanged) return {};
    if (points.empty()) {
        // Hidden under what lies above it: not a button the player sees.
        if (drawsSomething(button, x0, y0, x1 - x0, y1 - y0)) return {};
        // Drawn at alpha 0: where its hit test takes a press.
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2)
                if (button.hitTestPoint(x + 0.5, y + 0.5, true)) points.emplace_back(x + 0.5, y + 0.5);
    }
    if (points.empty()) return {};
    double mx = 0, my = 0;
    for (const auto& p : points) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<double>(points.size());
    my /= static_cast<double>(points.size());
    std::vector<rt::Point> chosen{*std::min_element(points.begin(), points.end(), [&](const auto& a, const auto& b) {
        return std::hypot(a.x - mx, a.y - my) < std::hypot(b.x - mx, b.y - my);
    })};
    for (const auto& p : points)
        if (static_cast<int>(p.x) % GRID == 0 && static_cast<int>(p.y) % GRID == 0) chosen.push_back(p);
    return chosen;
}

// Presses at a stage point as the window's mouse does (touch point 1, down then up) and
// returns the object the press reached; a listener on the stage, first of all, stops every
// event of the press there.
rt::DisplayObject* pressAt(rt::Stage& stage, rt::Point at) {
    rt::DisplayObject* reached = nullptr;
    std::vector<rt::ListenerId> probes;
    auto probe = [&](rt::Event& e) {
        if (!reached && (e.type() == rt::TouchEvent::TOUCH_BEGIN || e.type() == rt::MouseEvent::MOUSE_DOWN))
            reached = dynamic_cast<rt::DisplayObject*>(e.target());
        e.stopImmediatePropagation();
    };
    for (const std::string* type :
         {&rt::MouseEvent::MOUSE_DOWN, &rt::MouseEvent::MOUSE_UP, &rt::MouseEvent::CLICK, &rt::TouchEvent::TOUCH_BEGIN,
          &rt::TouchEvent::TOUCH_END, &rt::TouchEvent::TOUCH_TAP})
        for (bool capture : {true, false}) probes.push_back(stage.addEventListener(*type, probe, capture, INT_MAX));
    stage.input().touchBegin(1, at.x, at.y);
    stage.input().touchEnd(1, at.x, at.y);
    for (auto id : probes) stage.removeEventListener(id);
    return reached;
}

bool inside(const rt::DisplayObject* o, const rt::DisplayObject& container) {
    for (; o; o = o->parent())
        if (o == &container) return true;
    return false;
}

int depthOf(const rt::DisplayObject& o) {
    int depth = 0;
    for (const rt::DisplayObject* p = o.parent(); p; p = p->parent()) ++depth;
    return depth;
}

// Whether the object that took a press meant for the button belongs to a layer over the
// button that covers the whole stage (the backdrop of a box or a popup, a waiting overlay):
// the taker or one of its parents below the branch it shares with the button, below the
// stage and the root, which take what nothing else does, takes the presses all over the
// stage.
bool coveredOnPurpose(const rt::DisplayObject& taker, const rt::DisplayObject& button, rt::Stage& stage) {
    // A layer covers the stage when it takes a press at its corners and in its middle.
    const double w = stage.stageWidth(), h = stage.stageHeight();
    const rt::Point probes[] = {{2, 2}, {w - 2, 2}, {2, h - 2}, {w - 2, h - 2}, {w / 2, h / 2}};
    for (const rt::DisplayObject* o = &taker; o && depthOf(*o) >= 2; o = o->parent()) {
        if (inside(&button, *o)) return false;
        bool covers = true;
        for (const auto& p : probes) covers = covers && inside(stage.input().targetAt(p.x, p.y), *o);
        if (covers) return true;
    }
    return false;
}

// Whether the object that took a press meant for the button is, or lies inside, another
// button drawn over it (a piece standing on the pitch that listens for presses itself).
bool answeredByAnother(const rt::DisplayObject& taker, const rt::DisplayObject& button) {
    for (const rt::DisplayObject* o = &taker; o && depthOf(*o) >= 2; o = o->parent()) {
        if (inside(&button, *o)) return false;
        if (listensForPress(*o)) return true;
    }
    return false;
}

void collect(rt::DisplayObject& o, int depth, std::vector<std::shared_ptr<rt::DisplayObject>>& found) {
    if (!o.visible() || o.isMask()) return;
    if (depth >= 2 && listensForPress(o)) found.push_back(o.shared_from_this());
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o))
        for (const auto& child : c->children()) collect(*child, depth + 1, found);
}

}  // namespace

std::string DeadButton::describe() const {
    char point[48];
    std::snprintf(point, sizeof point, " at (%.0f, %.0f)", at.x, at.y);
    return "dead button " + path + point + ": the press reached " + taker;
}

ReachWalk pressEveryButton(rt::Stage& stage) {
    ReachWalk walk;
    std::vector<std::shared_ptr<rt::DisplayObject>> buttons;
    collect(stage, 0, buttons);
    auto picture = rt::Renderer::stageToBitmap(stage);
    for (const auto& button : buttons) {
        rt::Rectangle area = shownOnStage(*button);
        if (area.isEmpty() || coversTheStage(area, stage)) continue;
        std::vector<rt::Point> points = pressPoints(stage, *picture, *button, area);
        if (points.empty()) continue;
        ++walk.pressed;
        // The middle first: a button under a layer that covers the stage is covered there as
        // anywhere. Then everywhere else it shows: no part of it may take a press for
        // something that does not answer it.
        for (size_t i = 0; i < points.size(); ++i) {
            rt::DisplayObject* reached = pressAt(stage, points[i]);
            if (inside(reached, *button)) continue;
            if (reached && coveredOnPurpose(*reached, *button, stage)) {
                if (i > 0) continue;
                ++walk.covered;
                break;
            }
            if (reached && answeredByAnother(*reached, *button)) {
                if (i == 0) ++walk.overlaid;
                continue;
            }
            walk.dead.push_back({pathOf(*button), reached ? pathOf(*reached) : "nothing", points[i]});
            break;
        }
    }
    return walk;
}

}  // namespace fittest
