/*
 * Turns checked art data into timeline definitions and live display objects, one library per host.
 * load() and use() replace the data and empty the two caches; after that symbol() builds a
 * definition the first time a name is asked for and keeps it. create() goes through symbol() and
 * then picks a registered factory, a one-off sprite build or a MovieClip. A definition holds
 * creation functions for its children, and a child symbol's function calls create() again, so
 * nested art is resolved by name when an instance is made, not when the definition is built.
 * Factories sit in a process-wide table that replacing or clearing a library leaves alone.
 */
#include "runtime/artlib/ArtLibrary.h"

#include <cairo.h>

#include <cmath>

#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/Host.h"
#include "runtime/platform/Trace.h"
#include "runtime/text/TextField.h"
#include "runtime/text/TextFormat.h"

namespace rt {
namespace {

// The symbols of one host's art library.
struct Library {
    // The source for `defs`: both are replaced or emptied together, so a name found in `defs` is
    // also found here. create() relies on that when it reads the sprite flag.
    art::ArtLibraryData data;
    // Bitmap file names are resolved against this folder when a bitmap is first needed, not at
    // load time.
    std::filesystem::path dir;
    // Shared pointers, so clips made from an older library keep their definition alive after the
    // map is emptied.
    std::map<std::string, std::shared_ptr<const SymbolDef>> defs;  // built on first use
    // A null entry means the file could not be read; it stays until the library is replaced or
    // cleared.
    std::map<std::string, std::shared_ptr<BitmapData>> bitmaps;    // by file
};

// The classes with behaviour are code, the same for every host, and may be registered
// before any host exists (from start-up code or static initialisers): one table a process.
std::map<std::string, ArtLibrary::Factory>& factories() {
    // A local static is constructed on the first call, so a static initialiser in another source
    // file can register a class whatever order the initialisers run in.
    static std::map<std::string, ArtLibrary::Factory> f;
    return f;
}

// The current host's library; null without a host.
Library* currentLibrary() {
    // The tolerant lookup, for the calls that answer "nothing there" without a host; lib() is the
    // strict one for code that cannot go on without a library.
    Host* host = Host::current();
    return host ? &host->state<Library>() : nullptr;
}

// Host::require refuses to go on when there is no current host, so callers get a reference and
// need no null test.
Library& lib() { return Host::require("ArtLibrary").state<Library>(); }

// Scales first, then rotates, then moves. With scaleX 2, scaleY 1 and a rotation of 90 degrees,
// cos is 0 and sin is 1, so a = 0, b = 2, c = -1, d = 0: the content's x axis points down the y
// axis at double length.
Matrix matrixOf(const art::Transform& t) {
    double r = t.rotation * M_PI / 180;
    double c = std::cos(r), s = std::sin(r);
    return Matrix(t.scaleX * c, t.scaleX * s, -t.scaleY * s, t.scaleY * c, t.x, t.y);
}

// m, after a shift of the content by (x, y) inside the child.
Matrix shifted(const Matrix& m, double x, double y) {
    // The shift goes through the matrix's own scale and rotation, so it counts in the child's
    // units. With a scale of 2, a move to (10, 0) and a shift of (5, 3), the new translation is
    // (20, 6).
    return Matrix(m.a, m.b, m.c, m.d, m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
}

// A tint mixes each channel with the tint colour: the channel keeps 1 - t of itself and gains t of
// the tint. With red 0xff0000 at amount 0.5, a white pixel gives red 127.5 + 127.5 = 255 and green
// and blue 127.5. Hit-area content gets alpha 0 in place of the keyframe's alpha, while its
// visible flag is left as the art gives it.
ColorTransform colorOf(const art::KeyFrame& k, bool hitArea) {
    ColorTransform ct;
    ct.alphaMultiplier = hitArea ? 0 : k.alpha;
    if (k.tint) {
        double t = k.tint->alpha;
        ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - t;
        ct.redOffset = t * ((k.tint->rgb >> 16) & 255);
        ct.greenOffset = t * ((k.tint->rgb >> 8) & 255);
        ct.blueOffset = t * (k.tint->rgb & 255);
    }
    return ct;
}

// Callers must keep Kind::None out: whatever is neither solid nor linear is treated as radial.
// Stop ratios go from the art's 0..1 to the 0..255 that the gradient call takes.
void beginPaint(Graphics& g, const art::Paint& p) {
    using K = art::Paint::Kind;
    if (p.kind == K::Solid) {
        g.beginFill(p.color.rgb, p.color.alpha);
        return;
    }
    std::vector<uint32_t> colors;
    std::vector<double> alphas, ratios;
    for (const auto& s : p.stops) {
        colors.push_back(s.color.rgb);
        alphas.push_back(s.color.alpha);
        ratios.push_back(s.ratio * 255);
    }
    Matrix m;
    double focal = 0;
    if (p.kind == K::Linear) {
        // A square box: only its axis along the gradient matters, and a flat box would
        // leave the gradient's matrix nearly singular.
        double dx = p.x1 - p.x0, dy = p.y1 - p.y0, len = std::max(std::hypot(dx, dy), 1e-3);
        // The box is centred on the middle of the gradient line and turned to its angle. From (0,
        // 0) to (100, 0), len is 100 and the corner is (0, -50), so the box runs from x 0 to 100.
        // The lower limit of 1e-3 on len keeps the box from having no size when both points
        // coincide.
        m.createGradientBox(len, len, std::atan2(dy, dx), (p.x0 + p.x1) / 2 - len / 2, (p.y0 + p.y1) / 2 - len / 2);
        g.beginGradientFill("linear", colors, alphas, ratios, m);
        return;
    }
    // Radial: the circle of radius r round (x0, y0); the focal point lies on the box's x
    // axis, turned towards the given point.
    double fx = p.x1 - p.x0, fy = p.y1 - p.y0, fd = std::hypot(fx, fy);
    // Without a separate focal point the direction is undefined, so the box stays unturned.
    double angle = fd > 0 ? std::atan2(fy, fx) : 0;
    // The focal distance is a fraction of the radius, held at 0.99 so that the focus stays inside
    // the circle. Centre (50, 50), radius 40 and focal point (70, 50) give 20 / 40 = 0.5. The
    // parser refuses a radius of zero or less, which keeps this division defined.
    focal = std::min(0.99, fd / p.r);
    m.createGradientBox(2 * p.r, 2 * p.r, angle, p.x0 - p.r, p.y0 - p.r);
    g.beginGradientFill("radial", colors, alphas, ratios, m, "pad", focal);
}

// Adds geometry to whatever fill or line style is active, so drawShapes() can run the same outline
// once for the fill and once for the stroke.
void outline(Graphics& g, const art::ShapeDef& s) {
    using K = art::ShapeDef::Kind;
    switch (s.kind) {
        case K::Rect:
            // drawRoundRect takes the full width and height of the corner ellipse, hence twice the
            // radius: a radius of 5 is passed as 10.
            if (s.radius > 0) g.drawRoundRect(s.x, s.y, s.w, s.h, 2 * s.radius, 2 * s.radius);
            else g.drawRect(s.x, s.y, s.w, s.h);
            break;
        case K::Circle:
            g.drawCircle(s.x, s.y, s.radius);
            break;
        case K::Ellipse:
            // The art gives the centre and the half axes, the call wants the corner and size of
            // the enclosing box: centre (50, 40) with rx 20, ry 10 becomes corner (30, 30), size
            // 40 by 20.
            g.drawEllipse(s.x - s.rx, s.y - s.ry, 2 * s.rx, 2 * s.ry);
            break;
        case K::Polygon:
            for (size_t i = 0; i + 1 < s.points.size(); i += 2) {
                if (i == 0) g.moveTo(s.points[i], s.points[i + 1]);
                else g.lineTo(s.points[i], s.points[i + 1]);
            }
            // Draws the closing edge explicitly, so that a stroke gets its last side too. It needs
            // at least one point; the parser demands three.
            g.lineTo(s.points[0], s.points[1]);
            break;
        case K::Path: {
            // Start of the current subpath. Each Move resets it, because Close has to return to
            // the start of its own subpath and not to that of the whole path.
            double sx = 0, sy = 0;
            for (const auto& c : s.path) {
                switch (c.op) {
                    case art::PathCommand::Op::Move:
                        g.moveTo(c.p[0], c.p[1]);
                        sx = c.p[0];
                        sy = c.p[1];
                        break;
                    case art::PathCommand::Op::Line:
                        g.lineTo(c.p[0], c.p[1]);
                        break;
                    case art::PathCommand::Op::Quad:
                        g.curveTo(c.p[0], c.p[1], c.p[2], c.p[3]);
                        break;
                    case art::PathCommand::Op::Cubic:
                        g.cubicCurveTo(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
                        break;
                    case art::PathCommand::Op::Close:
                        g.lineTo(sx, sy);
                        break;
                }
            }
            break;
        }
    }
}

// Each shape is filled on its own (so that overlapping shapes do not cut holes in each
// other), then its outline is stroked.
void drawShapes(Graphics& g, const std::vector<art::ShapeDef>& shapes) {
    for (const auto& s : shapes) {
        if (s.fill.kind != art::Paint::Kind::None) {
            // Clears the line style first, so that the fill pass draws no outline of its own.
            g.lineStyle();
            beginPaint(g, s.fill);
            outline(g, s);
            g.endFill();
        }
        if (s.stroke && s.stroke->width > 0 && s.stroke->paint.kind != art::Paint::Kind::None) {
            const art::Paint& p = s.stroke->paint;
            // Strokes take a solid colour; a gradient stroke uses its first stop.
            art::Color c = p.kind == art::Paint::Kind::Solid ? p.color : p.stops.front().color;
            g.lineStyle(s.stroke->width, c.rgb, c.alpha);
            outline(g, s);
            // Clears the style again, so the stroke does not carry over to whatever is drawn next
            // on this Graphics.
            g.lineStyle();
        }
    }
}

// Reads a PNG once for each library and shares the pixels between the bitmaps that show it. A
// failed read is cached as null as well, so it is traced once and not tried again for each
// instance.
std::shared_ptr<BitmapData> bitmapFile(const std::string& file) {
    Library& l = lib();
    auto it = l.bitmaps.find(file);
    if (it != l.bitmaps.end()) return it->second;
    std::shared_ptr<BitmapData> bd;
    cairo_surface_t* img = cairo_image_surface_create_from_png((l.dir / file).string().c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
        int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        bd = std::make_shared<BitmapData>(w, h, true, 0);
        cairo_t* cr = cairo_create(bd->surface());
        // SOURCE replaces the target pixels, alpha included, where the default operator would
        // blend the image over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // The drawing above went straight to the cairo surface, so the BitmapData has to be told
        // that its pixels changed.
        bd->markDirty();
    } else {
        trace("ArtLibrary: bitmap " + file + " cannot be read");
    }
    // Runs after a failed read too: cairo returns an error surface in that case, not null, and
    // destroying it is allowed.
    cairo_surface_destroy(img);
    l.bitmaps[file] = bd;
    return bd;
}

TextFormat formatOf(const art::TextDef& t) {
    TextFormat f = TextFormat::defaults();
    f.font = t.font;
    f.size = t.size;
    f.color = t.color.rgb;
    f.bold = t.bold;
    f.align = t.align == art::TextDef::Align::Center  ? "center"
              : t.align == art::TextDef::Align::Right ? "right"
                                                      : "left";
    return f;
}

// The function that makes the child of a placement, and the shift of its content.
std::function<std::shared_ptr<DisplayObject>()> maker(const art::Placement& p, double& shiftX, double& shiftY) {
    // The shift is how text and bitmap positions reach the keyframe matrices: build() folds it
    // into each key, since the timeline places the child by its matrix alone. Shapes carry their
    // position in their coordinates and symbols in their transform, so theirs stays zero.
    shiftX = shiftY = 0;
    switch (p.kind) {
        case art::Placement::Kind::Shapes: {
            // The shapes are drawn once, while the definition is built; each instance then copies
            // the finished Graphics, so drawing on one instance leaves the others as they were.
            auto proto = std::make_shared<Graphics>();
            drawShapes(*proto, p.shapes);
            return [proto] {
                auto s = std::make_shared<Shape>();
                s->graphics() = *proto;
                return std::static_pointer_cast<DisplayObject>(s);
            };
        }
        case art::Placement::Kind::Symbol: {
            // The closures capture copies, because they outlive the placement they were made from.
            // Capturing a name rather than a definition also means that a factory registered later
            // still applies.
            std::string name = p.symbol;
            return [name] { return ArtLibrary::create(name); };
        }
        case art::Placement::Kind::Text: {
            art::TextDef t = p.text;
            shiftX = t.x;
            shiftY = t.y;
            return [t] {
                auto f = std::make_shared<TextField>();
                f->setDefaultTextFormat(formatOf(t));
                f->setWordWrap(t.wrap);
                f->setMultiline(t.multiline);
                f->setWidth(t.w);
                f->setHeight(t.h);
                f->setType(t.input ? "input" : "dynamic");
                f->setSelectable(t.input);
                f->setText(t.text);
                return std::static_pointer_cast<DisplayObject>(f);
            };
        }
        case art::Placement::Kind::Bitmap: {
            art::BitmapDef b = p.bitmap;
            shiftX = b.x;
            shiftY = b.y;
            return [b] {
                auto bm = std::make_shared<Bitmap>(bitmapFile(b.file), "auto", b.smooth);
                return std::static_pointer_cast<DisplayObject>(bm);
            };
        }
    }
    return {};
}

FrameScriptOp opOf(const art::ScriptOp& o) {
    FrameScriptOp f;
    using A = art::ScriptOp::Op;
    using F = FrameScriptOp::Op;
    // Each script operation needs a row here: at() throws std::out_of_range for one that is
    // missing.
    static const std::map<A, F> ops = {{A::Stop, F::Stop},
                                       {A::Play, F::Play},
                                       {A::NextFrame, F::NextFrame},
                                       {A::PrevFrame, F::PrevFrame},
                                       {A::Hide, F::Hide},
                                       {A::Show, F::Show},
                                       {A::Alpha, F::Alpha},
                                       {A::SetVar, F::SetVar},
                                       {A::StopOffStage, F::StopOffStage},
                                       {A::GotoAndStop, F::GotoAndStop},
                                       {A::GotoAndPlay, F::GotoAndPlay}};
    f.op = ops.at(o.op);
    f.number = o.number;
    f.label = o.label;
    f.var = o.var;
    // `number` has two uses, as a direct operand and as the value of a numeric assignment; for
    // SetVar the value is wrapped according to its declared kind.
    if (o.op == A::SetVar) {
        switch (o.valueKind) {
            case art::ScriptOp::ValueKind::Boolean:
                f.value = Value(o.boolValue);
                break;
            case art::ScriptOp::ValueKind::Number:
                f.value = Value(o.number);
                break;
            case art::ScriptOp::ValueKind::String:
                f.value = Value(o.stringValue);
                break;
        }
    }
    return f;
}

// Translates one symbol without touching the symbols it places; those are looked up by name when a
// child is created. A hit-area layer leaves its mark on the timeline as zero alpha in its keys.
std::shared_ptr<const SymbolDef> build(const art::SymbolDef& s) {
    auto def = std::make_shared<SymbolDef>();
    def->className = s.name;
    def->totalFrames = s.frames;
    def->labels = s.labels;
    for (const auto& l : s.layers) {
        TimelineLayer layer;
        layer.name = l.name;
        layer.mask = l.mask;
        layer.maskedBy = l.maskedBy;
        for (const auto& p : l.spans) {
            TimelinePlacement tp;
            tp.from = p.from;
            tp.to = p.to;
            tp.name = p.name;
            double sx = 0, sy = 0;
            tp.create = maker(p, sx, sy);
            for (const auto& k : p.keys) {
                TimelineKey key;
                key.frame = k.frame;
                key.matrix = shifted(matrixOf(k.transform), sx, sy);
                key.colorTransform = colorOf(k, l.hitArea);
                key.visible = k.visible;
                key.tween = k.tween;
                tp.keys.push_back(key);
            }
            layer.spans.push_back(std::move(tp));
        }
        def->layers.push_back(std::move(layer));
    }
    for (const auto& [frame, ops] : s.scripts)
        for (const auto& o : ops) def->scripts[frame].push_back(opOf(o));
    for (const auto& [name, v] : s.variables) {
        switch (v.type) {
            case art::VariableDef::Type::Boolean:
                def->variables[name] = Value(v.boolInitial);
                break;
            case art::VariableDef::Type::Number:
                def->variables[name] = Value(v.numberInitial);
                break;
            case art::VariableDef::Type::String:
                // A string variable without an initial value starts as null, which scripts can
                // tell from an empty text.
                def->variables[name] = v.stringIsNull ? Value::null() : Value(v.stringInitial);
                break;
        }
    }
    return def;
}

// A sprite symbol: its first frame, built once, without a timeline.
std::shared_ptr<DisplayObject> buildSprite(const SymbolDef& def) {
    auto sprite = std::make_shared<Sprite>();
    std::map<std::string, DisplayObjectPtr> byLayer;
    for (const auto& layer : def.layers) {
        for (const auto& p : layer.spans) {
            // A sprite has a single frame, so anything starting later has no place in it. With one
            // frame and no overlapping spans, a layer yields at most one child, which is why
            // `byLayer` can hold one per name.
            if (p.from != 1 || !p.create) continue;
            auto child = p.create();
            if (!child) continue;
            if (!p.name.empty()) child->setName(p.name);
            if (!p.keys.empty()) {
                child->setMatrix(p.keys.front().matrix);
                child->setColorTransform(p.keys.front().colorTransform);
                child->setVisible(p.keys.front().visible);
            }
            sprite->addChild(child);
            byLayer[layer.name] = child;
        }
    }
    // A second pass, because a mask layer may come after the layer it masks and its child must
    // exist first.
    for (const auto& layer : def.layers) {
        if (layer.maskedBy.empty()) continue;
        auto masked = byLayer.find(layer.name), mask = byLayer.find(layer.maskedBy);
        if (masked != byLayer.end() && mask != byLayer.end()) masked->second->setMask(mask->second);
    }
    return sprite;
}

}  // namespace

// The folder is read and checked in full before use() is entered, so a refused file leaves the
// present library in place.
void ArtLibrary::load(const std::filesystem::path& artDir) { use(art::ArtLoader::loadDirectory(artDir), artDir); }

void ArtLibrary::use(art::ArtLibraryData data, const std::filesystem::path& artDir) {
    // Checked before the library is touched. Data handed in directly gets its symbol references
    // and cycles tested here; load() has already tested the bitmap files against the folder.
    art::ArtLoader::check(data);
    Library& l = lib();
    l.data = std::move(data);
    l.dir = artDir;
    // Both caches were derived from the old data and folder. Kept, they would answer for symbols
    // and files that may have changed or gone.
    l.defs.clear();
    l.bitmaps.clear();
}

void ArtLibrary::clear() {
    Library* current = currentLibrary();
    if (!current) return;
    Library& l = *current;
    l.data = {};
    l.defs.clear();
    l.bitmaps.clear();
}

bool ArtLibrary::has(const std::string& className) {
    Library* l = currentLibrary();
    return l && l->data.symbols.count(className) > 0;
}

// The pointer leads into the library's map and is good until the next load(), use() or clear().
const art::SymbolDef* ArtLibrary::data(const std::string& className) {
    Library* l = currentLibrary();
    if (!l) return nullptr;
    auto it = l->data.symbols.find(className);
    return it == l->data.symbols.end() ? nullptr : &it->second;
}

// Builds lazily, so symbols that are never placed cost no drawing work. A repeated call returns
// the same definition.
std::shared_ptr<const SymbolDef> ArtLibrary::symbol(const std::string& className) {
    Library* current = currentLibrary();
    if (!current) return nullptr;
    Library& l = *current;
    auto done = l.defs.find(className);
    if (done != l.defs.end()) return done->second;
    const art::SymbolDef* s = data(className);
    if (!s) return nullptr;
    auto def = build(*s);
    l.defs[className] = def;
    return def;
}

std::shared_ptr<DisplayObject> ArtLibrary::create(const std::string& className) {
    auto def = symbol(className);
    if (!def) {
        trace("ArtLibrary.create unknown symbol " + className);
        return nullptr;
    }
    auto f = factories().find(className);
    // A registered class comes before the sprite flag, so a symbol marked as a sprite can have
    // behaviour as well. Whatever the factory returns, null included, is passed on.
    if (f != factories().end()) return f->second(def);
    // Sprites create their children at once, and nested sprites do the same in turn; the cycle
    // test in ArtLoader::check is what brings this recursion to an end.
    if (data(className)->sprite) return buildSprite(*def);
    return std::make_shared<MovieClip>(def);
}

void ArtLibrary::registerClass(const std::string& className, Factory factory) {
    // Registering again replaces the earlier factory; an empty function takes the entry away, so
    // create() never calls an empty one.
    if (factory) factories()[className] = std::move(factory);
    else factories().erase(className);
}

void ArtLibrary::unregisterClass(const std::string& className) { factories().erase(className); }

}  // namespace rt
