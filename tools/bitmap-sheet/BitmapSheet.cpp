// bitmap-sheet: draws the frames of the art library twice, side by side: on the left as
// vectors, on the right as the bitmaps the clip rasteriser made of them, shown by a bitmap
// clip, so that a person can compare the two.
//
//   bitmap-sheet [--art DIR] [--out FILE] [--file NAME.json] [--symbols A,B,...] [--cell PX]
//                [--max-frames N] [--resolution R] [--margin PX] [--puppet]
//
// By default each symbol is rasterised at the zoom its cell shows it at, so both halves have
// the same pixel density and any difference (place, trimming, colour, filters) is the
// rasteriser's. --resolution R rasterises at R instead (the game uses its screen scale) and
// shows the bitmaps at the cell's zoom, as the game would at that scale. --puppet converts clips as puppets of parts.
// --max-frames keeps long timelines short (the first frame, every labelled frame and frames spread over the rest).
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/MovieClip.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"

using namespace rt::art;

namespace {

struct Cell {
    const SymbolDef* symbol;
    int frame;
};

void label(cairo_t* cr, const std::string& text, double x, double y, double w, double size, double grey = 0.1) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* fd = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void checkerboard(cairo_t* cr, double x0, double y0, double size) {
    for (int yy = 0; yy < size; yy += 10)
        for (int xx = 0; xx < size; xx += 10) {
            bool dark = ((xx + yy) / 10) % 2;
            cairo_set_source_rgb(cr, dark ? 0.80 : 0.88, dark ? 0.80 : 0.88, dark ? 0.80 : 0.88);
            cairo_rectangle(cr, x0 + xx, y0 + yy, std::min(10.0, size - xx), std::min(10.0, size - yy));
            cairo_fill(cr);
        }
}

std::vector<int> framesToShow(const SymbolDef& s, int maxFrames) {
    std::vector<int> all;
    if (maxFrames <= 0 || s.frames <= maxFrames) {
        for (int f = 1; f <= s.frames; ++f) all.push_back(f);
        return all;
    }
    std::set<int> pick = {1};
    for (const auto& [label, frame] : s.labels) pick.insert(frame);
    for (int i = 0; static_cast<int>(pick.size()) < maxFrames && i < maxFrames; ++i)
        pick.insert(1 + static_cast<int>(std::lround((s.frames - 1) * (i + 1.0) / maxFrames)));
    return {pick.begin(), pick.end()};
}

int usage() {
    std::fputs(
        "usage: bitmap-sheet [--art DIR] [--out FILE] [--file NAME.json] [--symbols A,B] [--cell PX]\n"
        "                    [--max-frames N] [--resolution R] [--margin PX] [--puppet]\n",
        stderr);
    return 2;
}

// The symbol's converter, made on first use and kept for its other frames.
struct Converted {
    std::string name;
    std::shared_ptr<torvik::mcToBitmapMk2> converter;
};

}  // namespace

int main(int argc, char** argv) {
    std::string artDir = "assets/art", out = "bitmap-sheet.png", onlyFile;
    std::set<std::string> only;
    double cellSize = 160, resolution = 0, margin = 8;
    int maxFrames = 0;
    bool puppet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--art") artDir = next();
        else if (a == "--out") out = next();
        else if (a == "--file") onlyFile = next();
        else if (a == "--symbols") {
            std::stringstream ss(next());
            for (std::string s; std::getline(ss, s, ',');) only.insert(s);
        } else if (a == "--cell") cellSize = std::clamp(std::atof(next().c_str()), 40.0, 1000.0);
        else if (a == "--max-frames") maxFrames = std::clamp(std::atoi(next().c_str()), 0, 10000);
        else if (a == "--resolution") resolution = std::clamp(std::atof(next().c_str()), 0.1, 8.0);
        else if (a == "--margin") margin = std::clamp(std::atof(next().c_str()), 0.0, 256.0);
        else if (a == "--puppet") puppet = true;
        else return usage();
    }
    rt::HeadlessHost host;
    ArtLibraryData lib;
    try {
        lib = ArtLoader::loadDirectory(artDir);
        rt::ArtLibrary::use(lib, artDir);
    } catch (const ArtError& e) {
        std::fprintf(stderr, "bitmap-sheet: %s\n", e.what());
        return 1;
    }
    std::vector<Cell> cells;
    for (const auto& [name, s] : lib.symbols) {
        if (!onlyFile.empty() && s.file != onlyFile) continue;
        if (!only.empty() && !only.count(name)) continue;
        for (int f : framesToShow(s, maxFrames)) cells.push_back({&s, f});
    }
    if (cells.empty()) {
        std::fputs("bitmap-sheet: no symbol to draw\n", stderr);
        return 1;
    }
    const double labelH = 30, pad = 8;
    const int cols = std::max(1, std::min(6, static_cast<int>(std::ceil(std::sqrt(cells.size() * 0.5)))));
    const int rows = static_cast<int>((cells.size() + cols - 1) / cols);
    const double cw = 2 * cellSize + 3 * pad, ch = cellSize + labelH + 2 * pad;
    if (cols * cw * rows * ch > 400e6) {
        std::fputs("bitmap-sheet: too many cells for one sheet; use --file or --symbols\n", stderr);
        return 1;
    }
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(cols * cw), static_cast<int>(rows * ch));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    Converted current;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        double x0 = (i % cols) * cw + pad, y0 = (i / cols) * ch + pad;
        double x1 = x0 + cellSize + pad;
        checkerboard(cr, x0, y0, cellSize);
        checkerboard(cr, x1, y0, cellSize);
        // The vector on that frame (shown even where its script hides it) sets the framing
        // both halves share.
        auto vector = rt::ArtLibrary::create(c.symbol->name);
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(vector)) clip->gotoAndStop(c.frame);
        if (!vector) continue;
        vector->setVisible(true);
        vector->setAlpha(1);
        rt::Rectangle b = vector->getBounds(vector.get());
        if (!(b.width > 0 && b.height > 0)) continue;
        double s = std::min(cellSize / b.width, cellSize / b.height) * 0.92;
        rt::Matrix m(s, 0, 0, s, x0 + cellSize / 2 - s * (b.x + b.width / 2),
                     y0 + cellSize / 2 - s * (b.y + b.height / 2));
        rt::Renderer::drawInto(sheet, *vector, m, rt::ColorTransform(), rt::BlendMode::Normal,
                               rt::Rectangle(x0, y0, cellSize, cellSize), rt::RenderOptions());

        if (current.name != c.symbol->name) {
            auto source = rt::ArtLibrary::create(c.symbol->name);
            current = {c.symbol->name, rt::make<torvik::mcToBitmapMk2>(
                                           source, 0, resolution > 0 ? resolution : s, true, std::nullopt, 0,
                                           torvik::mcToBitmapMk2::CallBackArg{}, margin, puppet, "best", true, false)};
            for (int guard = 0; !current.converter->vConversion && guard < 10000; ++guard) host.step();
        }
        auto shown = rt::make<torvik::bitmapClip>(current.converter, "stop", false);
        shown->gotoAndStop(c.frame);
        m.translate(x1 - x0, 0);
        rt::Renderer::drawInto(sheet, *shown, shown->matrix().then(m), rt::ColorTransform(), rt::BlendMode::Normal,
                               rt::Rectangle(x1, y0, cellSize, cellSize), rt::RenderOptions());
        shown->destroy();

        std::string sub = c.symbol->frames > 1 ? "frame " + std::to_string(c.frame) : "";
        for (const auto& [l, f] : c.symbol->labels)
            if (f == c.frame) sub += " \"" + l + "\"";
        label(cr, c.symbol->name, x0, y0 + cellSize + 2, 2 * cellSize + pad, 10);
        char kind[64];
        std::snprintf(kind, sizeof kind, "vector | bitmap x%.3g%s", current.converter->vBitmapResolution,
                      puppet ? " puppet" : "");
        label(cr, sub.empty() ? kind : sub + "   " + kind, x0, y0 + cellSize + 15, 2 * cellSize + pad, 9, 0.35);
    }
    cairo_destroy(cr);
    cairo_status_t st = cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "bitmap-sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("bitmap-sheet: %zu frames of %s written to %s\n", cells.size(), artDir.c_str(), out.c_str());
    return 0;
}
