#include "runtime/render/DrawingFault.h"

#include <cstdio>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/platform/Trace.h"

namespace rt {

namespace {

// Drawing runs on the game's one thread; the renderer may nest (a bitmap drawn from a tree
// inside another drawing), so each level keeps the one it replaced.
const DisplayObject* current = nullptr;

// "Stage/layerMenu/Home/btPlay (Sprite)": the instance names from the top, then the class.
std::string describe(const DisplayObject* o) {
    if (!o) return "no object";
    std::string path;
    for (const DisplayObject* at = o; at; at = at->parent()) {
        std::string name = at->name().empty() ? at->className() : at->name();
        path = path.empty() ? name : name + "/" + path;
    }
    return path + " (" + o->className() + ")";
}

}  // namespace

DrawingFault::Drawing::Drawing(const DisplayObject& o) : previous_(current) { current = &o; }

DrawingFault::Drawing::~Drawing() { current = previous_; }

std::string DrawingFault::numbers(std::initializer_list<double> values) {
    std::string out = "[";
    for (double v : values) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", v);
        if (out.size() > 1) out += ' ';
        out += buf;
    }
    return out + "]";
}

void DrawingFault::report(cairo_t* cr, const cairo_matrix_t& m, cairo_surface_t* target, const char* op,
                          const std::string& args) {
    reported_ = true;
    cairo_status_t status = cairo_status(cr);
    std::string where = "the context";
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(target);
        where = "the surface";
    }
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        where += " of " + std::to_string(cairo_image_surface_get_width(target)) + "x" +
                 std::to_string(cairo_image_surface_get_height(target));
    trace(std::string("drawing failed (") + cairo_status_to_string(status) + ", " + where + ") at " + op + " " + args +
          " under the matrix " + numbers({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}) + " while drawing " + describe(current));
}

}  // namespace rt
