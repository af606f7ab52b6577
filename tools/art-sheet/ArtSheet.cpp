// art-sheet: renders the symbols of the art library into PNG contact sheets, for a person
// to review the art: one sheet for the whole library, for one art file, or one sheet per
// art file.
//
//   art-sheet [--art DIR] [--out FILE | --out-dir DIR] [--file NAME.json] [--symbols A,B,...]
//             [--cell PX] [--scale S] [--max-frames N] [--markers] [--hide NAME,...]
//             [--sample] [--contract FILE] [--lang FILE]...
//
// --out-dir writes DIR/NAME.png for every art file (or only --file's).
// --max-frames keeps long timelines short: the first frame, every labelled frame and
// frames spread evenly over the rest, N in all at most.
// --scale draws every symbol at that scale instead of fitting it to its cell.
// Nested clips run their first frame's script as in the game, so position markers hide;
// --markers keeps them in sight. --hide hides the children of those instance names.
// --sample fills the empty named text fields: with the longest text, over the --lang
// files, of the language keys the contract gives the field, else with the field's name.
// Each cell shows one frame, under it the class name, the frame number and its label.
// The symbols are built and drawn by the runtime itself, so the sheet shows the art as
// the game shows it.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/MovieClip.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextField.h"

using namespace rt::art;

namespace {

struct Cell {
    const SymbolDef* symbol;
    int frame;
};

struct Options {
    std::string artDir = "assets/art", out = "art-sheet.png", outDir, onlyFile, contract;
    std::set<std::string> only, hide;
    std::vector<std::string> langs;
    double cellSize = 160, scale = 0;
    int maxFrames = 0;
    bool markers = false, sample = false;
};

// Sample texts by symbol and child path.
using Samples = std::map<std::string, std::map<std::string, std::string>>;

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

// "txtFacebookStatus" reads "Facebook Status".
std::string humanise(const std::string& name) {
    std::string s = name.rfind("txt", 0) == 0 ? name.substr(3) : name;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(s[i])) &&
            !std::isupper(static_cast<unsigned char>(s[i - 1])))
            out += ' ';
        out += s[i];
    }
    return out.empty() ? name : out;
}

Samples loadSamples(const Options& o) {
    Samples samples;
    if (o.contract.empty()) return samples;
    std::ifstream in(o.contract);
    nlohmann::json contract = nlohmann::json::parse(in, nullptr, false);
    if (contract.is_discarded()) return samples;
    std::vector<pugi::xml_document> docs(o.langs.size());
    for (size_t i = 0; i < o.langs.size(); ++i) docs[i].load_file(o.langs[i].c_str());
    for (auto it = contract["symbols"].begin(); it != contract["symbols"].end(); ++it) {
        if (!it.value().contains("children")) continue;
        for (const auto& c : it.value()["children"]) {
            if (!c.contains("keys") && !c.contains("samples")) continue;
            std::string best;
            for (const auto& t : c.value("samples", nlohmann::json::array()))
                if (t.get<std::string>().size() > best.size()) best = t.get<std::string>();
            for (const auto& k : c.value("keys", nlohmann::json::array()))
                for (auto& d : docs) {
                    std::string t = d.document_element().child(k.get<std::string>().c_str()).text().as_string();
                    if (t.size() > best.size()) best = t;
                }
            if (!best.empty()) samples[it.key()][c["path"].get<std::string>()] = best;
        }
    }
    return samples;
}

// What the game does to nested clips before they show, and the review options.
void prepare(rt::DisplayObjectContainer& node, const std::string& symbol, const std::string& path, const Options& o,
             const Samples& samples, bool root) {
    if (auto clip = dynamic_cast<rt::MovieClip*>(&node); clip && !root && !o.markers) clip->runPendingScripts();
    for (int i = 0; i < node.numChildren(); ++i) {
        rt::DisplayObjectPtr c = node.getChildAt(i);
        if (!c) continue;
        std::string p = path.empty() ? c->name() : path + "." + c->name();
        if (o.hide.count(c->name())) c->setVisible(false);
        if (auto tf = std::dynamic_pointer_cast<rt::TextField>(c);
            tf && o.sample && tf->text().empty() && !c->name().empty()) {
            auto s = samples.find(symbol);
            auto t = s == samples.end() ? std::map<std::string, std::string>::const_iterator() : s->second.find(p);
            if (s != samples.end() && t != s->second.end()) tf->setHtmlText("<B>" + t->second + "</B>");
            else tf->setText(humanise(c->name()));
        }
        if (auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(c)) {
            // Paths in the contract start at the symbol that names them (a review copy of one
            // frame, "Name_atN", stands for its symbol).
            std::string cls = c->className();
            if (size_t at = cls.rfind("_at");
                at != std::string::npos && at + 3 < cls.size() && std::isdigit(static_cast<unsigned char>(cls[at + 3])))
                cls = cls.substr(0, at);
            if (samples.count(cls)) prepare(*box, cls, "", o, samples, false);
            else prepare(*box, symbol, p, o, samples, false);
        }
    }
}

int usage() {
    std::fputs(
        "usage: art-sheet [--art DIR] [--out FILE | --out-dir DIR] [--file NAME.json] [--symbols A,B] [--cell PX]\n"
        "                 [--scale S] [--max-frames N] [--markers] [--hide A,B] [--sample] [--contract FILE]\n"
        "                 [--lang FILE]...\n",
        stderr);
    return 2;
}

std::set<std::string> list(const std::string& text) {
    std::set<std::string> out;
    std::stringstream ss(text);
    for (std::string s; std::getline(ss, s, ',');) out.insert(s);
    return out;
}

int drawSheet(const ArtLibraryData& lib, const Options& o, const std::string& file, const std::string& out,
              const Samples& samples) {
    std::vector<Cell> cells;
    for (const auto& [name, s] : lib.symbols) {
        if (!file.empty() && s.file != file) continue;
        if (!o.only.empty() && !o.only.count(name)) continue;
        for (int f : framesToShow(s, o.maxFrames)) cells.push_back({&s, f});
    }
    if (cells.empty()) {
        std::fputs("art-sheet: no symbol to draw\n", stderr);
        return 1;
    }
    const double labelH = 30, pad = 8, cellSize = o.cellSize;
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
        // The symbol on that frame, shown even where its own script hides it.
        auto obj = rt::ArtLibrary::create(c.symbol->name);
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj)) clip->gotoAndStop(c.frame);
        if (auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(obj))
            prepare(*box, c.symbol->name, "", o, samples, true);
        if (obj) {
            obj->setVisible(true);
            obj->setAlpha(1);
            rt::Rectangle b = obj->getBounds(obj.get());
            if (b.width > 0 && b.height > 0) {
                double s = o.scale > 0 ? o.scale : std::min(cellSize / b.width, cellSize / b.height) * 0.92;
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
    std::printf("art-sheet: %zu frames of %s written to %s\n", cells.size(),
                file.empty() ? "the library" : file.c_str(), out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--art") o.artDir = next();
        else if (a == "--out") o.out = next();
        else if (a == "--out-dir") o.outDir = next();
        else if (a == "--file") o.onlyFile = next();
        else if (a == "--symbols") o.only = list(next());
        else if (a == "--hide") o.hide = list(next());
        else if (a == "--cell") o.cellSize = std::clamp(std::atof(next().c_str()), 40.0, 2000.0);
        else if (a == "--scale") o.scale = std::clamp(std::atof(next().c_str()), 0.0, 20.0);
        else if (a == "--max-frames") o.maxFrames = std::clamp(std::atoi(next().c_str()), 0, 10000);
        else if (a == "--markers") o.markers = true;
        else if (a == "--sample") o.sample = true;
        else if (a == "--contract") o.contract = next();
        else if (a == "--lang") o.langs.push_back(next());
        else return usage();
    }
    rt::HeadlessHost host;
    ArtLibraryData lib;
    try {
        lib = ArtLoader::loadDirectory(o.artDir);
        rt::ArtLibrary::use(lib, o.artDir);
    } catch (const ArtError& e) {
        std::fprintf(stderr, "art-sheet: %s\n", e.what());
        return 1;
    }
    Samples samples = o.sample ? loadSamples(o) : Samples();
    if (o.outDir.empty()) return drawSheet(lib, o, o.onlyFile, o.out, samples);
    std::set<std::string> files;
    for (const auto& [name, s] : lib.symbols)
        if (o.onlyFile.empty() || s.file == o.onlyFile) files.insert(s.file);
    std::filesystem::create_directories(o.outDir);
    int rc = 0;
    for (const std::string& f : files) {
        std::string stem = std::filesystem::path(f).stem().string();
        rc |= drawSheet(lib, o, f, (std::filesystem::path(o.outDir) / (stem + ".png")).string(), samples);
    }
    return rc;
}
