#include "screens/fit/StageFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <utility>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/text/TextField.h"

namespace fittest {

namespace {

constexpr double TOLERANCE = 1;
// What an object shows is where it draws pixels at least half opaque: the soft shadow or
// glow around a button, and the transparent margin of a rasterised clip, are not the button.
constexpr uint32_t SHOWN_ALPHA = 128;

// The part of a drawing that shows, in its pixels.
rt::Rectangle shownPixels(const rt::BitmapData& data) {
    int left = data.width(), top = data.height(), right = -1, bottom = -1;
    for (int y = 0; y < data.height(); ++y)
        for (int x = 0; x < data.width(); ++x)
            if ((data.getPixel32(x, y) >> 24) >= SHOWN_ALPHA) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return rt::Rectangle(left, top, right - left + 1, bottom - top + 1);
}

// Draws the object as the stage places it, within an area of the stage, and returns the
// stage area its shown pixels cover.
rt::Rectangle drawnArea(const rt::DisplayObject& o, const rt::Rectangle& within) {
    const double x0 = std::floor(within.x) - 1, y0 = std::floor(within.y) - 1;
    const int w = static_cast<int>(std::ceil(within.right()) - x0) + 1;
    const int h = static_cast<int>(std::ceil(within.bottom()) - y0) + 1;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return within;
    rt::BitmapData picture(w, h, true, 0);
    rt::Matrix m = o.matrixTo(nullptr);
    m.translate(-x0, -y0);
    picture.draw(o, m);
    rt::Rectangle px = shownPixels(picture);
    if (px.isEmpty()) return {};
    return rt::Rectangle(px.x + x0, px.y + y0, px.width, px.height).intersection(within);
}

// The part of a stage area left after a cut (none cuts nothing).
rt::Rectangle cut(const rt::Rectangle& area, const std::optional<rt::Rectangle>& clip) {
    return clip ? area.intersection(*clip) : area;
}

std::optional<rt::Rectangle> narrow(const std::optional<rt::Rectangle>& clip, const rt::Rectangle& by) {
    return clip ? clip->intersection(by) : by;
}

// The cut that an object applies to what it holds: its scroll rectangle and its mask.
std::optional<rt::Rectangle> clipOf(const rt::DisplayObject& o, std::optional<rt::Rectangle> clip) {
    if (const auto& sr = o.scrollRect()) clip = narrow(clip, o.matrixTo(nullptr).transformRect(*sr));
    if (const auto& m = o.mask()) clip = narrow(clip, m->getBounds(nullptr));
    return clip;
}

// The stage area an object shows, within the cut of its parents.
rt::Rectangle shownArea(const rt::DisplayObject& o, std::optional<rt::Rectangle> clip) {
    if (!o.visible() || o.isMask()) return {};
    clip = clipOf(o, clip);
    rt::Rectangle area;
    rt::Rectangle own = o.contentBounds();
    if (!own.isEmpty()) area = cut(o.matrixTo(nullptr).transformRect(own), clip);
    if (const auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (const auto& child : c->children()) area = area.unionWith(shownArea(*child, clip));
    return area;
}

bool showsText(const rt::DisplayObject& o) {
    const auto* field = dynamic_cast<const rt::TextField*>(&o);
    return field && (!field->text().empty() || field->type() == "input");
}

// What a shown text field shows, and how large.
ShownText shown(const rt::TextField& field, const std::string& path) {
    double size = 0;
    for (const auto& run : field.runs()) size = std::max(size, run.format.size.value_or(0));
    const rt::Matrix m = field.matrixTo(nullptr);
    return {path, field.text(), size * std::hypot(m.c, m.d)};
}

struct Walk {
    double width, height;
    StageWalk found;

    bool inside(const rt::Rectangle& a) const {
        return a.x >= -TOLERANCE && a.y >= -TOLERANCE && a.right() <= width + TOLERANCE &&
               a.bottom() <= height + TOLERANCE;
    }
    bool coversTheStage(const rt::Rectangle& a) const {
        return a.x <= TOLERANCE && a.y <= TOLERANCE && a.right() >= width - TOLERANCE &&
               a.bottom() >= height - TOLERANCE;
    }

    void visit(const rt::DisplayObject& o, std::optional<rt::Rectangle> clip, const std::string& path, int depth) {
        if (!o.visible() || o.isMask()) return;
        const bool named = o.name().rfind("bt", 0) == 0;
        const bool text = showsText(o);
        // The stage and the root hold everything; what lies below them is checked.
        if (depth >= 2 && (named || text || listensForPress(o))) {
            rt::Rectangle area = shownArea(o, clip);
            const bool surface = !text && coversTheStage(area);
            // A text field may fill its whole box; anything else is measured by what it draws.
            if (!area.isEmpty() && !surface && !inside(area) && !text) area = drawnArea(o, area);
            if (!area.isEmpty() && !surface && !inside(area))
                found.outside.push_back({path, text ? "text" : "button", area});
            if (text && !area.isEmpty()) found.texts.push_back(shown(static_cast<const rt::TextField&>(o), path));
        }
        std::optional<rt::Rectangle> inner = clipOf(o, clip);
        if (const auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
            for (const auto& child : c->children()) visit(*child, inner, path + "." + label(*child), depth + 1);
    }
};

}  // namespace

bool listensForPress(const rt::DisplayObject& o) {
    for (const std::string* type :
         {&rt::MouseEvent::MOUSE_DOWN, &rt::MouseEvent::MOUSE_UP, &rt::MouseEvent::CLICK, &rt::TouchEvent::TOUCH_BEGIN,
          &rt::TouchEvent::TOUCH_END, &rt::TouchEvent::TOUCH_TAP})
        if (o.hasEventListener(*type)) return true;
    return false;
}

std::string label(const rt::DisplayObject& o) { return o.name().empty() ? "[" + o.className() + "]" : o.name(); }

std::string pathOf(const rt::DisplayObject& o) {
    std::string path = label(o);
    for (const rt::DisplayObject* p = o.parent(); p; p = p->parent())
        path = (p->parent() ? label(*p) : "stage") + "." + path;
    return path;
}

rt::Rectangle shownOnStage(const rt::DisplayObject& o) {
    std::vector<const rt::DisplayObject*> above;
    for (const rt::DisplayObject* p = o.parent(); p; p = p->parent()) {
        if (!p->visible() || p->isMask()) return {};
        above.push_back(p);
    }
    std::optional<rt::Rectangle> clip;
    for (auto it = above.rbegin(); it != above.rend(); ++it) clip = clipOf(**it, clip);
    return shownArea(o, clip);
}

std::string Fault::describe() const {
    char numbers[120];
    std::snprintf(numbers, sizeof numbers, " x %.0f..%.0f, y %.0f..%.0f", area.x, area.right(), area.y, area.bottom());
    return kind + " " + path + numbers;
}

StageWalk walkStage(const rt::Stage& stage) {
    Walk walk{stage.stageWidth(), stage.stageHeight(), {}};
    walk.visit(stage, std::nullopt, "stage", 0);
    return std::move(walk.found);
}

std::vector<ShownText> textsIn(const rt::DisplayObject& clip) {
    std::vector<ShownText> texts;
    std::function<void(const rt::DisplayObject&, const std::string&)> visit = [&](const rt::DisplayObject& o,
                                                                                  const std::string& path) {
        if (!o.visible() || o.isMask()) return;
        if (const auto* field = dynamic_cast<const rt::TextField*>(&o); field && !field->text().empty())
            texts.push_back(shown(*field, path));
        if (const auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
            for (const auto& child : c->children()) visit(*child, path + "." + label(*child));
    };
    visit(clip, label(clip));
    return texts;
}

bool showsMarkup(const std::string& text) {
    static const std::regex markup(R"(</?[A-Za-z]+(\s[^<>]*)?/?>|&(#[0-9]+|#x[0-9A-Fa-f]+|[A-Za-z]+);)");
    return std::regex_search(text, markup);
}

int markerPixels(const rt::BitmapData& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            uint32_t p = picture.getPixel(x, y);
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The markers' #ff2bd6, allowing for antialiasing over a dark or green ground.
            n += r >= 200 && g <= 110 && b >= 150 && r - g >= 120 && b - g >= 90;
        }
    return n;
}

}  // namespace fittest
