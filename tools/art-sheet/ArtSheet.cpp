// art-sheet: renders every symbol and every frame of the art library into one PNG
// contact sheet, for a person to review the art.
//
//   art-sheet [--art DIR] [--out FILE] [--file NAME.json] [--symbols A,B,...] [--cell PX]
//             [--max-frames N]
//
// --max-frames keeps long timelines short: the first frame, every labelled frame and
// frames spread evenly over the rest, N in all at most.
// Each cell shows one frame scaled to fit, under it the class name, the frame number
// and the frame's label. The symbols are built and drawn by the runtime itself, so the
// sheet shows the art as the game shows it.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

void label(cairo_t* cr, const std::string& text, double x, double y, double w, double size) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* fd = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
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
        "usage: art-sheet [--art DIR] [--out FILE] [--file NAME.json] [--symbols A,B] [--cell PX] [--max-frames N]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string artDir = "assets/art", out = "art-sheet.png", onlyFile;
    std::set<std::string> only;
    double cellSize = 160;
    int maxFrames = 0;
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
        else return usage();
    }
    rt::HeadlessHost host;
    ArtLibraryData lib;
    try {
        lib = ArtLoader::loadDirectory(artDir);
        rt::ArtLibrary::use(lib, artDir);
    } catch (const ArtError& e) {
        std::fprintf(stderr, "art-sheet: %s\n", e.what());
        return 1;
    }
    std::vector<Cell> cells;
    for (const auto& [name, s] : lib.symbols) {
        if (!onlyFile.empty() && s.file != onlyFile) continue;
        if (!only.empty() && !only.count(name)) continue;
        for (int f : framesToShow(s, maxFrames)) cells.push_back({&s, f});
    }
    if (cells.empty()) {
        std::fputs("art-sheet: no symbol to draw\n", stderr);
        return 1;
    }
    const double labelH = 30, pad = 8;
    const int cols = std::max(1, std::min(12, static_cast<int>(std::ceil(std::sqrt(cells.size() * 1.0)))));
    const int rows = static_cast<int>((cells.size() + cols - 1) / cols);
    const double cw = cellSize + 2 * pad, ch = cellSize + labelH + 2 * pad;
    if (cols * cw * rows * ch > 400e6) {
        std::fputs("art-sheet: too many cells for one sheet; use --file or --symbols\n", stderr);
        return 1;
    }
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(cols * cw), static_cast<int>(rows * ch));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        double x0 = (i % cols) * cw + pad, y0 = (i / cols) * ch + pad;
        // A checkerboard shows what is transparent.
        for (int yy = 0; yy < cellSize; yy += 10)
            for (int xx = 0; xx < cellSize; xx += 10) {
                bool dark = ((xx + yy) / 10) % 2;
                cairo_set_source_rgb(cr, dark ? 0.80 : 0.88, dark ? 0.80 : 0.88, dark ? 0.80 : 0.88);
                cairo_rectangle(cr, x0 + xx, y0 + yy, std::min(10.0, cellSize - xx), std::min(10.0, cellSize - yy));
                cairo_fill(cr);
            }
        // The symbol on that frame, shown even where its script hides it.
        auto obj = rt::ArtLibrary::create(c.symbol->name);
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj)) clip->gotoAndStop(c.frame);
        if (obj) {
            obj->setVisible(true);
            obj->setAlpha(1);
            rt::Rectangle b = obj->getBounds(obj.get());
            if (b.width > 0 && b.height > 0) {
                double s = std::min(cellSize / b.width, cellSize / b.height) * 0.92;
                rt::Matrix m(s, 0, 0, s, x0 + cellSize / 2 - s * (b.x + b.width / 2),
                             y0 + cellSize / 2 - s * (b.y + b.height / 2));
                rt::Renderer::drawInto(sheet, *obj, m, rt::ColorTransform(), rt::BlendMode::Normal,
                                       rt::Rectangle(x0, y0, cellSize, cellSize), rt::RenderOptions());
            }
        }
        std::string name = c.symbol->name;
        std::string sub = c.symbol->frames > 1 ? "frame " + std::to_string(c.frame) : "";
        for (const auto& [l, f] : c.symbol->labels)
            if (f == c.frame) sub += " \"" + l + "\"";
        label(cr, name, x0, y0 + cellSize + 2, cellSize, 10);
        label(cr, sub, x0, y0 + cellSize + 15, cellSize, 9);
    }
    cairo_destroy(cr);
    cairo_status_t st = cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "art-sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("art-sheet: %zu frames of %s written to %s\n", cells.size(), artDir.c_str(), out.c_str());
    return 0;
}
