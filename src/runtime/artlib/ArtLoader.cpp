/*
 * Reads JSON art files into plain data and refuses anything it does not understand, with an error
 * that says where it stands. The work goes down the nesting of the file: a document holds symbols,
 * a symbol holds layers, a layer holds spans, and spans hold shapes, text or keyframes, each level
 * passing on a context that grows with the path. What can be judged inside one symbol is tested
 * while parsing; references between symbols wait for check(), once the files have been read.
 * Within a symbol, labels and variables are read before scripts, because script operations are
 * tested against them.
 */
#include "runtime/artlib/ArtLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/artlib/PathData.h"
#include "runtime/value/Numbers.h"

namespace rt::art {
namespace {

using json = nlohmann::json;

// Limit for coordinates and sizes in either direction; number() and numberList() refuse values
// beyond it.
constexpr double MAX_COORD = 1e6;
// Deliberately wider than the range for labels, so that an outlying frame number gets the specific
// message with the label's name rather than the general range error.
constexpr int MAX_INT_COORD = 1000000;
constexpr int MAX_FRAMES = ArtLoader::MAX_FRAMES;

// Where we are in a file, for the error messages.
struct Ctx {
    // A reference, so the file name must outlive the context and the copies made from it; parse()
    // holds it for the whole run.
    const std::string& file;
    std::string symbol;
    std::string where;

    // Puts the known parts in front of the text, for example "menu.json: symbol 'Door':
    // layers[0].spans[2].text: bad font name". As it does not return, the parsers need no fallback
    // value after a call.
    [[noreturn]] void fail(const std::string& what) const {
        std::string msg = file + ": ";
        if (!symbol.empty()) msg += "symbol '" + symbol + "': ";
        if (!where.empty()) msg += where + ": ";
        throw ArtError(msg + what);
    }
    // Returns a longer copy and leaves the original alone, so siblings can each extend the same
    // parent: "layers[0]" with "spans[2]" gives "layers[0].spans[2]".
    Ctx at(const std::string& sub) const { return Ctx{file, symbol, where.empty() ? sub : where + "." + sub}; }
};

// Also serves as the test that `j` is an object, which the lookups that follow depend on. Refusing
// unknown keys turns a misspelt optional key into an error, where it would otherwise quietly leave
// the default in force.
void onlyKeys(const Ctx& c, const json& j, std::initializer_list<const char*> keys) {
    if (!j.is_object()) c.fail("expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
        if (!known) c.fail("unknown key '" + it.key() + "'");
    }
}

double number(const Ctx& c, const json& j, const char* key, double lo, double hi) {
    // at() throws a JSON exception when the key is absent; parse() turns that into an ArtError.
    // Callers that want a clearer message test for the key first.
    const json& v = j.at(key);
    if (!v.is_number()) c.fail("'" + std::string(key) + "' is not a number");
    double d = v.get<double>();
    // Both limits are included. The test for finite values is separate because NaN compares false
    // with both limits and would slip through them.
    if (!std::isfinite(d) || d < lo || d > hi)
        c.fail("'" + std::string(key) + "' is out of range (" + numberToText(lo) + " to " + numberToText(hi) + ")");
    return d;
}

// The default stands for an absent key only: a key that is present with null or a text is still
// refused.
double numberOr(const Ctx& c, const json& j, const char* key, double def, double lo, double hi) {
    return j.contains(key) ? number(c, j, key, lo, hi) : def;
}

int integer(const Ctx& c, const json& j, const char* key, int lo, int hi) {
    // The range is tested before the cast, so the value fits an int. 2.0 passes as 2, while 2.5 is
    // refused.
    double d = number(c, j, key, lo, hi);
    if (d != std::floor(d)) c.fail("'" + std::string(key) + "' is not a whole number");
    return static_cast<int>(d);
}

bool boolean(const Ctx& c, const json& j, const char* key, bool def) {
    if (!j.contains(key)) return def;
    if (!j.at(key).is_boolean()) c.fail("'" + std::string(key) + "' is not true or false");
    return j.at(key).get<bool>();
}

std::string text(const Ctx& c, const json& j, const char* key, const std::string& def = {}) {
    if (!j.contains(key)) return def;
    if (!j.at(key).is_string()) c.fail("'" + std::string(key) + "' is not a text");
    return j.at(key).get<std::string>();
}

// Class names may hold a colon, as in "graf_menu_fla:Rep_40"; instance and variable names may not.
// The cast to unsigned char is needed because isdigit and isalnum are undefined for negative
// values, which a plain char can have for bytes above 127.
bool isIdentifier(const std::string& s, bool allowColon) {
    if (s.empty() || s.size() > 200) return false;
    if (std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [&](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || (allowColon && ch == ':');
    });
}

// "#ff800080" gives rgb 0xff8000 and alpha 0x80 / 255, about 0.5; the six-digit form is opaque.
// The length is tested before any character is read, so the fixed positions exist.
Color parseColorText(const Ctx& c, const std::string& s) {
    auto hex = [&](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        c.fail("bad colour '" + s + "'");
    };
    if (s.size() != 7 && s.size() != 9) c.fail("bad colour '" + s + "' (expected #rrggbb or #rrggbbaa)");
    if (s[0] != '#') c.fail("bad colour '" + s + "' (expected #rrggbb or #rrggbbaa)");
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) v = v * 16 + hex(s[i]);
    Color col{v, 1.0};
    if (s.size() == 9) col.alpha = (hex(s[7]) * 16 + hex(s[8])) / 255.0;
    return col;
}

Color parseColor(const Ctx& c, const json& j) {
    if (j.is_string()) return parseColorText(c, j.get<std::string>());
    if (j.is_object()) {
        onlyKeys(c, j, {"color", "alpha"});
        // The key is tested first because operator[] on a const JSON object must not be used with
        // a missing key. The same order is kept wherever optional keys are read here.
        if (!j.contains("color") || !j["color"].is_string()) c.fail("'color' is missing");
        Color col = parseColorText(c, j["color"].get<std::string>());
        // An explicit alpha wins over one given by the last two digits of the colour text, which
        // serves as the default.
        col.alpha = numberOr(c, j, "alpha", col.alpha, 0, 1);
        return col;
    }
    c.fail("expected a colour");
}

// The count is tested before the elements, so callers can index the result directly up to
// `minCount`.
std::vector<double> numberList(const Ctx& c, const json& j, const char* key, size_t minCount, size_t maxCount) {
    const json& v = j.at(key);
    if (!v.is_array()) c.fail("'" + std::string(key) + "' is not a list of numbers");
    if (v.size() < minCount || v.size() > maxCount)
        c.fail("'" + std::string(key) + "' must hold " + std::to_string(minCount) +
               (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers");
    std::vector<double> out;
    for (const json& e : v) {
        if (!e.is_number()) c.fail("'" + std::string(key) + "' holds something that is not a number");
        double d = e.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > MAX_COORD)
            c.fail("'" + std::string(key) + "' holds a number out of range");
        out.push_back(d);
    }
    return out;
}

Paint parsePaint(const Ctx& c, const json& j) {
    Paint p;
    // An object with 'color' is taken as a solid paint; if it also holds gradient keys,
    // parseColor() refuses them as unknown.
    if (j.is_string() || (j.is_object() && j.contains("color"))) {
        p.kind = Paint::Kind::Solid;
        p.color = parseColor(c, j);
        return p;
    }
    if (!j.is_object()) c.fail("expected a colour or a gradient");
    onlyKeys(c, j, {"linear", "radial", "focal", "stops"});
    // Equal answers mean both or neither, and either case is refused.
    if (j.contains("linear") == j.contains("radial")) c.fail("a gradient is either 'linear' or 'radial'");
    if (j.contains("linear")) {
        p.kind = Paint::Kind::Linear;
        auto v = numberList(c, j, "linear", 4, 4);
        p.x0 = v[0];
        p.y0 = v[1];
        p.x1 = v[2];
        p.y1 = v[3];
    } else {
        p.kind = Paint::Kind::Radial;
        auto v = numberList(c, j, "radial", 3, 3);
        p.x0 = v[0];
        p.y0 = v[1];
        p.r = v[2];
        if (p.r <= 0) c.fail("a radial gradient needs a positive radius");
        // The focal point starts on the centre, which makes a plain radial gradient; 'focal' moves
        // it.
        p.x1 = p.x0;
        p.y1 = p.y0;
        if (j.contains("focal")) {
            auto f = numberList(c, j, "focal", 2, 2);
            p.x1 = f[0];
            p.y1 = f[1];
        }
    }
    if (!j.contains("stops") || !j["stops"].is_array() || j["stops"].size() < 2 || j["stops"].size() > 16)
        c.fail("a gradient needs 2 to 16 'stops'");
    // Starts below the lowest ratio so that a first stop at 0 passes. Equal neighbours are allowed
    // and give a hard edge: 0, 0.5, 0.5, 1 is accepted, 0, 0.6, 0.4 is not.
    double prev = -1;
    for (const json& s : j["stops"]) {
        if (!s.is_array() || s.size() < 2 || s.size() > 3 || !s[0].is_number())
            c.fail("a gradient stop is [ratio, colour] or [ratio, colour, alpha]");
        GradientStop gs;
        gs.ratio = s[0].get<double>();
        if (!std::isfinite(gs.ratio) || gs.ratio < 0 || gs.ratio > 1 || gs.ratio < prev)
            c.fail("gradient ratios must rise from 0 to 1");
        prev = gs.ratio;
        gs.color = parseColor(c, s[1]);
        // A third entry replaces whatever alpha the colour itself carried.
        if (s.size() == 3) {
            if (!s[2].is_number() || !std::isfinite(s[2].get<double>()) || s[2].get<double>() < 0 ||
                s[2].get<double>() > 1)
                c.fail("a gradient stop's alpha must be 0 to 1");
            gs.color.alpha = s[2].get<double>();
        }
        p.stops.push_back(gs);
    }
    return p;
}

// Each kind first refuses foreign keys, then names a missing one, and then reads values, so
// number() finds its key present. A 'radius' on a circle, for instance, is reported as unknown:
// circles take 'r'.
ShapeDef parseShape(const Ctx& c, const json& j) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) c.fail("a shape needs a 'type'");
    ShapeDef s;
    std::string type = j["type"];
    auto coord = [&](const char* k) { return number(c, j, k, -MAX_COORD, MAX_COORD); };
    auto req = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (!j.contains(k)) c.fail(type + " needs '" + k + "'");
    };
    if (type == "rect") {
        onlyKeys(c, j, {"type", "x", "y", "w", "h", "radius", "fill", "stroke"});
        req({"x", "y", "w", "h"});
        s.kind = ShapeDef::Kind::Rect;
        s.x = coord("x");
        s.y = coord("y");
        s.w = number(c, j, "w", 0, MAX_COORD);
        s.h = number(c, j, "h", 0, MAX_COORD);
        s.radius = numberOr(c, j, "radius", 0, 0, MAX_COORD);
    } else if (type == "circle") {
        onlyKeys(c, j, {"type", "x", "y", "r", "fill", "stroke"});
        req({"x", "y", "r"});
        s.kind = ShapeDef::Kind::Circle;
        s.x = coord("x");
        s.y = coord("y");
        s.radius = number(c, j, "r", 0, MAX_COORD);
    } else if (type == "ellipse") {
        onlyKeys(c, j, {"type", "x", "y", "rx", "ry", "fill", "stroke"});
        req({"x", "y", "rx", "ry"});
        s.kind = ShapeDef::Kind::Ellipse;
        s.x = coord("x");
        s.y = coord("y");
        s.rx = number(c, j, "rx", 0, MAX_COORD);
        s.ry = number(c, j, "ry", 0, MAX_COORD);
    } else if (type == "polygon") {
        onlyKeys(c, j, {"type", "points", "fill", "stroke"});
        req({"points"});
        s.kind = ShapeDef::Kind::Polygon;
        // Six numbers are three points, the least that encloses an area; the pair test after it
        // refuses an odd count such as 7.
        s.points = numberList(c, j, "points", 6, 20000);
        if (s.points.size() % 2) c.fail("'points' must hold pairs of numbers");
    } else if (type == "path") {
        onlyKeys(c, j, {"type", "d", "fill", "stroke"});
        req({"d"});
        s.kind = ShapeDef::Kind::Path;
        // The path parser knows nothing of files or symbols, so its exception is caught here and
        // given the place in the art file.
        try {
            s.path = parsePathData(text(c, j, "d"));
        } catch (const std::invalid_argument& e) {
            c.fail(std::string("bad path data: ") + e.what());
        }
    } else {
        c.fail("unknown shape type '" + type + "'");
    }
    if (j.contains("fill")) s.fill = parsePaint(c.at("fill"), j["fill"]);
    if (j.contains("stroke")) {
        const json& st = j["stroke"];
        Ctx sc = c.at("stroke");
        onlyKeys(sc, st, {"color", "alpha", "width", "linear", "radial", "focal", "stops"});
        Stroke k;
        // Works on a copy without 'width', since parsePaint() would refuse that key. The key test
        // above has already established that the stroke is an object, which erase() by key
        // requires.
        json paint = st;
        paint.erase("width");
        k.paint = parsePaint(sc, paint);
        k.width = numberOr(sc, st, "width", 1, 0, 1000);
        s.stroke = k;
    }
    // Tested last, when both have been read. A shape with neither would draw nothing, so it is
    // taken as a mistake in the art.
    if (s.fill.kind == Paint::Kind::None && !s.stroke) c.fail("a shape needs a 'fill' or a 'stroke'");
    return s;
}

// Starts from the defaults of TextDef and overwrites what the file gives. The instance name is not
// read here: it belongs to the span, and parseSpan() copies it in.
TextDef parseText(const Ctx& c, const json& j) {
    onlyKeys(c, j,
             {"x", "y", "w", "h", "font", "size", "color", "bold", "align", "wrap", "multiline", "input", "text"});
    TextDef t;
    t.x = numberOr(c, j, "x", 0, -MAX_COORD, MAX_COORD);
    t.y = numberOr(c, j, "y", 0, -MAX_COORD, MAX_COORD);
    t.w = numberOr(c, j, "w", 100, 0, MAX_COORD);
    t.h = numberOr(c, j, "h", 20, 0, MAX_COORD);
    t.font = text(c, j, "font", t.font);
    if (t.font.empty() || t.font.size() > 100) c.fail("bad font name");
    t.size = numberOr(c, j, "size", 12, 1, 1000);
    if (j.contains("color")) t.color = parseColor(c, j["color"]);
    t.bold = boolean(c, j, "bold", false);
    std::string align = text(c, j, "align", "left");
    if (align == "left") t.align = TextDef::Align::Left;
    else if (align == "center") t.align = TextDef::Align::Center;
    else if (align == "right") t.align = TextDef::Align::Right;
    else c.fail("'align' must be left, center or right");
    t.wrap = boolean(c, j, "wrap", false);
    // Wrapped text is multi-line unless the file says otherwise.
    t.multiline = boolean(c, j, "multiline", t.wrap);
    t.input = boolean(c, j, "input", false);
    t.text = text(c, j, "text");
    // The length counts bytes, not characters, so text outside ASCII reaches the limit sooner.
    if (t.text.size() > 100000) c.fail("text too long");
    return t;
}

// Keeps a bitmap name below the art folder: joining a folder with an absolute path would drop the
// folder, and ".." would climb out of it. "ui/door.png" passes; "/door.png", "../door.png" and
// "ui//door.png" do not. The character list also leaves out the backslash and the drive colon.
bool safeRelativeFile(const std::string& f) {
    if (f.empty() || f.size() > 300 || f[0] == '/' || f[0] == '.') return false;
    if (f.find("..") != std::string::npos || f.find("//") != std::string::npos) return false;
    return std::all_of(f.begin(), f.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' || ch == '.' || ch == '/';
    });
}

// Reads the state keys of a span or keyframe over `into` (which holds the inherited state).
void parseState(const Ctx& c, const json& j, KeyFrame& into) {
    Transform& t = into.transform;
    t.x = numberOr(c, j, "x", t.x, -MAX_COORD, MAX_COORD);
    t.y = numberOr(c, j, "y", t.y, -MAX_COORD, MAX_COORD);
    // The common factor is read first and the single axes after it, so the more specific key wins:
    // "scale" 2 with "scaleX" 3 gives 3 across and 2 down. A negative factor mirrors.
    if (j.contains("scale")) t.scaleX = t.scaleY = number(c, j, "scale", -10000, 10000);
    t.scaleX = numberOr(c, j, "scaleX", t.scaleX, -10000, 10000);
    t.scaleY = numberOr(c, j, "scaleY", t.scaleY, -10000, 10000);
    t.rotation = numberOr(c, j, "rotation", t.rotation, -36000, 36000);
    into.alpha = numberOr(c, j, "alpha", into.alpha, 0, 1);
    into.visible = boolean(c, j, "visible", into.visible);
    // Unlike the other state, tweening is not inherited: a keyframe without the key holds its
    // state until the next one.
    into.tween = boolean(c, j, "tween", false);
    if (j.contains("tint")) {
        const json& tj = j["tint"];
        Ctx tc = c.at("tint");
        // Null removes an inherited tint, while leaving the key out keeps it. Without null, a
        // keyframe could not end a tint that an earlier one had set.
        if (tj.is_null()) {
            into.tint.reset();
        } else {
            onlyKeys(tc, tj, {"color", "amount"});
            if (!tj.contains("color") || !tj["color"].is_string()) tc.fail("'color' is missing");
            Color col = parseColorText(tc, tj["color"]);
            // The tint's strength travels in the alpha of its colour; left out, it covers the
            // content completely.
            col.alpha = numberOr(tc, tj, "amount", 1, 0, 1);
            into.tint = col;
        }
    }
}

// Must list the same keys that parseState() reads, or onlyKeys() will refuse one before it gets
// there. It is a macro so that it can be spliced into the braced key lists of spans and keyframes.
#define STATE_KEYS "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha", "visible", "tween", "tint"

Placement parseSpan(const Ctx& c, const json& j, int frames) {
    onlyKeys(c, j, {"from", "to", "name", "symbol", "shapes", "text", "bitmap", "keys", STATE_KEYS});
    Placement p;
    // Frames are read with a wide range and tested together below, so that the message can show
    // the whole span. Left out, they cover the full timeline: a span without both keys in a symbol
    // of 10 frames runs from 1 to 10.
    p.from = j.contains("from") ? integer(c, j, "from", -MAX_FRAMES, MAX_FRAMES) : 1;
    p.to = j.contains("to") ? integer(c, j, "to", -MAX_FRAMES, MAX_FRAMES) : frames;
    if (p.from < 1 || p.to > frames || p.from > p.to)
        c.fail("span " + std::to_string(p.from) + " to " + std::to_string(p.to) + " is outside the frames (1 to " +
               std::to_string(frames) + ")");
    p.name = text(c, j, "name");
    if (!p.name.empty() && !isIdentifier(p.name, false)) c.fail("bad instance name '" + p.name + "'");
    // Adds four booleans, so 0 means an empty span and 2 or more means mixed content; both are
    // refused.
    int kinds = j.contains("symbol") + j.contains("shapes") + j.contains("text") + j.contains("bitmap");
    if (kinds != 1) c.fail("a span holds exactly one of 'symbol', 'shapes', 'text' or 'bitmap'");
    if (j.contains("symbol")) {
        p.kind = Placement::Kind::Symbol;
        p.symbol = text(c, j, "symbol");
        if (!isIdentifier(p.symbol, true)) c.fail("bad symbol name '" + p.symbol + "'");
    } else if (j.contains("shapes")) {
        p.kind = Placement::Kind::Shapes;
        if (!p.name.empty()) c.fail("plain shapes carry no instance name; place a symbol instead");
        const json& sh = j["shapes"];
        if (!sh.is_array() || sh.empty()) c.fail("'shapes' must be a non-empty list");
        for (size_t i = 0; i < sh.size(); ++i)
            p.shapes.push_back(parseShape(c.at("shapes[" + std::to_string(i) + "]"), sh[i]));
    } else if (j.contains("text")) {
        p.kind = Placement::Kind::Text;
        p.text = parseText(c.at("text"), j["text"]);
        // The name is held in both places, so that the text definition is complete on its own.
        p.text.name = p.name;
    } else {
        p.kind = Placement::Kind::Bitmap;
        const json& b = j["bitmap"];
        Ctx bc = c.at("bitmap");
        onlyKeys(bc, b, {"file", "x", "y", "smooth"});
        p.bitmap.file = text(bc, b, "file");
        if (!safeRelativeFile(p.bitmap.file)) bc.fail("bad bitmap file name '" + p.bitmap.file + "'");
        p.bitmap.x = numberOr(bc, b, "x", 0, -MAX_COORD, MAX_COORD);
        p.bitmap.y = numberOr(bc, b, "y", 0, -MAX_COORD, MAX_COORD);
        p.bitmap.smooth = boolean(bc, b, "smooth", true);
    }
    // The span's own state becomes the first keyframe. That is why `keys` is never empty and
    // always begins on `from`, whether or not the file lists further keyframes.
    KeyFrame k;
    k.frame = p.from;
    parseState(c, j, k);
    p.keys.push_back(k);
    if (j.contains("keys")) {
        const json& ks = j["keys"];
        if (!ks.is_array()) c.fail("'keys' must be a list");
        for (size_t i = 0; i < ks.size(); ++i) {
            Ctx kc = c.at("keys[" + std::to_string(i) + "]");
            onlyKeys(kc, ks[i], {"frame", STATE_KEYS});
            if (!ks[i].contains("frame")) kc.fail("a keyframe needs a 'frame'");
            // Copies the keyframe before it, so the file need only name what changes. If the span
            // starts with alpha 1, frame 5 sets alpha 0 and frame 8 sets just x, then alpha is
            // still 0 on frame 8.
            KeyFrame next = p.keys.back();
            next.frame = integer(kc, ks[i], "frame", -MAX_FRAMES, MAX_FRAMES);
            // Strictly rising, and the first entry is already on `from`: in a span from 1 to 10, a
            // listed keyframe on frame 1 is refused, as is one on 11.
            if (next.frame <= p.keys.back().frame || next.frame > p.to)
                kc.fail("keyframe " + std::to_string(next.frame) + " is outside its span (" + std::to_string(p.from) +
                        " to " + std::to_string(p.to) + ") or out of order");
            parseState(kc, ks[i], next);
            p.keys.push_back(next);
        }
    }
    return p;
}

// Needs the complete variables and labels of the symbol, since an unknown name is refused here and
// not left to playback.
ScriptOp parseOp(const Ctx& c, const json& j, const std::map<std::string, VariableDef>& vars,
                 const std::map<std::string, int>& labels, int frames) {
    ScriptOp op;
    std::string name;
    if (j.is_string()) name = j.get<std::string>();
    else if (j.is_object() && j.contains("op") && j["op"].is_string()) name = j["op"].get<std::string>();
    else c.fail("a script operation is a name or an object with 'op'");
    using Op = ScriptOp::Op;
    static const std::map<std::string, Op> simple = {
        {"stop", Op::Stop}, {"play", Op::Play}, {"nextFrame", Op::NextFrame},      {"prevFrame", Op::PrevFrame},
        {"hide", Op::Hide}, {"show", Op::Show}, {"stopOffStage", Op::StopOffStage}};
    // These take no operand, so they may be written as a bare name or as an object holding just
    // 'op'.
    if (auto it = simple.find(name); it != simple.end()) {
        if (j.is_object()) onlyKeys(c, j, {"op"});
        op.op = it->second;
        return op;
    }
    // The remaining operations need operands, which a bare name cannot carry; past this point `j`
    // is an object.
    if (j.is_string()) c.fail("unknown script operation '" + name + "'");
    if (name == "alpha") {
        onlyKeys(c, j, {"op", "value"});
        if (!j.contains("value")) c.fail("alpha needs a 'value'");
        op.op = Op::Alpha;
        op.number = number(c, j, "value", 0, 1);
    } else if (name == "set") {
        onlyKeys(c, j, {"op", "var", "value"});
        op.op = Op::SetVar;
        op.var = text(c, j, "var");
        auto v = vars.find(op.var);
        if (v == vars.end()) c.fail("script sets undeclared variable '" + op.var + "'");
        if (!j.contains("value")) c.fail("set needs a 'value'");
        const json& val = j["value"];
        // The declared type decides how the value is read, so an assignment cannot change a
        // variable's type. The number case has no test of its own because number() refuses other
        // kinds.
        switch (v->second.type) {
            case VariableDef::Type::Boolean:
                if (!val.is_boolean()) c.fail("variable '" + op.var + "' takes true or false");
                op.valueKind = ScriptOp::ValueKind::Boolean;
                op.boolValue = val.get<bool>();
                break;
            case VariableDef::Type::Number:
                op.valueKind = ScriptOp::ValueKind::Number;
                op.number = number(c, j, "value", -1e300, 1e300);
                break;
            case VariableDef::Type::String:
                if (!val.is_string()) c.fail("variable '" + op.var + "' takes a text");
                op.valueKind = ScriptOp::ValueKind::String;
                op.stringValue = val.get<std::string>();
                break;
        }
    } else if (name == "gotoAndStop" || name == "gotoAndPlay") {
        onlyKeys(c, j, {"op", "frame"});
        op.op = name == "gotoAndStop" ? Op::GotoAndStop : Op::GotoAndPlay;
        if (!j.contains("frame")) c.fail(name + " needs a 'frame'");
        if (j["frame"].is_string()) {
            // A filled label marks the jump as going by name. An empty one cannot be mistaken for
            // a label, because the symbol parser refuses empty label names.
            op.label = j["frame"].get<std::string>();
            if (!labels.count(op.label)) c.fail(name + " names unknown label '" + op.label + "'");
        } else {
            op.number = integer(c, j, "frame", 1, frames);
        }
    } else {
        c.fail("unknown script operation '" + name + "'");
    }
    return op;
}

// Order matters here: the frame count bounds labels, scripts and spans, and labels and variables
// must be complete before the scripts that name them. Layers come last, followed by the tests that
// need them together.
SymbolDef parseSymbol(const Ctx& c, const std::string& name, const json& j) {
    onlyKeys(c, j, {"base", "frames", "labels", "variables", "scripts", "layers"});
    SymbolDef s;
    s.name = name;
    s.file = c.file;
    std::string base = text(c, j, "base", "clip");
    if (base != "clip" && base != "sprite") c.fail("'base' must be clip or sprite");
    s.sprite = base == "sprite";
    s.frames = j.contains("frames") ? integer(c, j, "frames", 1, ArtLoader::MAX_FRAMES) : 1;
    if (s.sprite && s.frames != 1) c.fail("a sprite has one frame");
    std::map<std::string, int> labels;
    if (j.contains("labels")) {
        if (s.sprite) c.fail("a sprite has no frame labels");
        const json& lj = j["labels"];
        if (!lj.is_object()) c.fail("'labels' must map names to frames");
        for (auto it = lj.begin(); it != lj.end(); ++it) {
            if (it.key().empty() || it.key().size() > 100) c.fail("bad label name");
            int f = integer(c.at("labels"), lj, it.key().c_str(), -MAX_INT_COORD, MAX_INT_COORD);
            if (f < 1 || f > s.frames)
                c.fail("label '" + it.key() + "' on frame " + std::to_string(f) + " is outside the frames (1 to " +
                       std::to_string(s.frames) + ")");
            labels[it.key()] = f;
            s.labels.emplace_back(it.key(), f);
        }
        // JSON objects are walked in the order of their keys, so the labels arrive by name and are
        // put into frame order. The stable sort keeps labels on the same frame by name: b on 1, a
        // on 1 and c on 5 become a, b, c.
        std::stable_sort(s.labels.begin(), s.labels.end(), [](auto& a, auto& b) { return a.second < b.second; });
    }
    if (j.contains("variables")) {
        const json& vj = j["variables"];
        if (!vj.is_object()) c.fail("'variables' must map names to declarations");
        for (auto it = vj.begin(); it != vj.end(); ++it) {
            Ctx vc = c.at("variables." + it.key());
            if (!isIdentifier(it.key(), false)) vc.fail("bad variable name");
            onlyKeys(vc, it.value(), {"type", "initial"});
            VariableDef v;
            std::string type = text(vc, it.value(), "type");
            const json* init = it.value().contains("initial") ? &it.value()["initial"] : nullptr;
            if (type == "boolean") {
                v.type = VariableDef::Type::Boolean;
                if (init && !init->is_boolean()) vc.fail("'initial' must be true or false");
                v.boolInitial = init ? init->get<bool>() : false;
            } else if (type == "number") {
                v.type = VariableDef::Type::Number;
                // An undeclared start value is NaN rather than 0, so it can be told from a
                // variable that really begins at zero.
                v.numberInitial = init ? number(vc, it.value(), "initial", -1e300, 1e300) : NaN;
            } else if (type == "string") {
                v.type = VariableDef::Type::String;
                if (init && !init->is_string()) vc.fail("'initial' must be a text");
                // Keeps "no value" apart from an empty text, which would otherwise look the same
                // in `stringInitial`.
                v.stringIsNull = !init;
                if (init) v.stringInitial = init->get<std::string>();
            } else {
                vc.fail("'type' must be boolean, number or string");
            }
            s.variables[it.key()] = v;
        }
    }
    if (j.contains("scripts")) {
        if (s.sprite) c.fail("a sprite has no frame scripts");
        const json& sj = j["scripts"];
        if (!sj.is_object()) c.fail("'scripts' must map frame numbers to operations");
        for (auto it = sj.begin(); it != sj.end(); ++it) {
            Ctx sc = c.at("scripts." + it.key());
            // JSON keys are texts, so the frame number has to be converted. The test below refuses
            // fractions and anything outside the timeline before the value is cast to int.
            double f = toNumber(it.key());
            if (it.key().empty() || !std::isfinite(f) || f != std::floor(f) || f < 1 || f > s.frames)
                sc.fail("script frame '" + it.key() + "' is outside the frames (1 to " + std::to_string(s.frames) +
                        ")");
            if (!it.value().is_array() || it.value().empty()) sc.fail("a script is a non-empty list of operations");
            std::vector<ScriptOp> ops;
            for (const json& o : it.value()) ops.push_back(parseOp(sc, o, s.variables, labels, s.frames));
            s.scripts[static_cast<int>(f)] = ops;
        }
    }
    if (j.contains("layers")) {
        const json& lj = j["layers"];
        if (!lj.is_array()) c.fail("'layers' must be a list");
        std::set<std::string> layerNames;
        for (size_t li = 0; li < lj.size(); ++li) {
            Ctx lc = c.at("layers[" + std::to_string(li) + "]");
            const json& l = lj[li];
            onlyKeys(lc, l, {"name", "mask", "maskedBy", "hitArea", "spans"});
            LayerDef layer;
            // Unnamed layers are numbered from 1, so the first becomes "layer1". These names count
            // in the duplicate test too.
            layer.name = text(lc, l, "name", "layer" + std::to_string(li + 1));
            // Layer names must be unique because 'maskedBy' refers to a layer by name.
            if (!layerNames.insert(layer.name).second) lc.fail("duplicate layer name '" + layer.name + "'");
            layer.mask = boolean(lc, l, "mask", false);
            layer.maskedBy = text(lc, l, "maskedBy");
            layer.hitArea = boolean(lc, l, "hitArea", false);
            // Masks therefore go one level deep, and no chain or ring of masks can arise.
            if (layer.mask && !layer.maskedBy.empty()) lc.fail("a mask layer cannot itself be masked");
            if (!l.contains("spans") || !l["spans"].is_array()) lc.fail("a layer needs a list of 'spans'");
            int lastTo = 0;
            for (size_t si = 0; si < l["spans"].size(); ++si) {
                Placement p = parseSpan(lc.at("spans[" + std::to_string(si) + "]"), l["spans"][si], s.frames);
                // Comparing with the end of the last span tests order and overlap at once. After a
                // span from 1 to 5, the next may start on 6, but not on 5. Starting `lastTo` at 0
                // lets the first span begin on frame 1.
                if (p.from <= lastTo)
                    lc.fail("span " + std::to_string(si) + " overlaps the span before it on the same layer");
                lastTo = p.to;
                layer.spans.push_back(std::move(p));
            }
            s.layers.push_back(std::move(layer));
        }
        // A pass of its own, because a layer may name a mask that stands later in the list.
        for (const LayerDef& l : s.layers) {
            if (l.maskedBy.empty()) continue;
            auto m =
                std::find_if(s.layers.begin(), s.layers.end(), [&](const LayerDef& o) { return o.name == l.maskedBy; });
            if (m == s.layers.end() || !m->mask)
                c.fail("layer '" + l.name + "' is masked by '" + l.maskedBy + "', which is not a mask layer");
        }
        // One instance name stands for one child on any frame.
        std::map<std::string, std::vector<std::pair<int, int>>> byName;
        for (const LayerDef& l : s.layers)
            for (const Placement& p : l.spans) {
                if (p.name.empty()) continue;
                // Two spans clash when each starts no later than the other ends. With 1 to 5
                // taken, 6 to 10 may reuse the name, but 5 to 10 may not. This looks across
                // layers, which the test for overlaps on one layer cannot do.
                for (auto [a, b] : byName[p.name])
                    if (p.from <= b && a <= p.to)
                        c.fail("instance name '" + p.name + "' is used twice on the same frames");
                byName[p.name].emplace_back(p.from, p.to);
            }
    }
    if (s.sprite && !s.variables.empty()) c.fail("a sprite has no timeline variables");
    return s;
}

}  // namespace

// Gives the spelling used in the art files, so SetVar comes back as "set". The switch has no
// default, which lets a compiler warn when a new operation lacks a name; the "?" answers for
// values outside the enum.
const char* scriptOpName(ScriptOp::Op op) {
    switch (op) {
        case ScriptOp::Op::Stop:
            return "stop";
        case ScriptOp::Op::Play:
            return "play";
        case ScriptOp::Op::NextFrame:
            return "nextFrame";
        case ScriptOp::Op::PrevFrame:
            return "prevFrame";
        case ScriptOp::Op::Hide:
            return "hide";
        case ScriptOp::Op::Show:
            return "show";
        case ScriptOp::Op::Alpha:
            return "alpha";
        case ScriptOp::Op::SetVar:
            return "set";
        case ScriptOp::Op::StopOffStage:
            return "stopOffStage";
        case ScriptOp::Op::GotoAndStop:
            return "gotoAndStop";
        case ScriptOp::Op::GotoAndPlay:
            return "gotoAndPlay";
    }
    return "?";
}

// Adds to `into` symbol by symbol, so after an exception it may hold those read before the bad
// one. loadDirectory() fills a local library for that reason and hands it over when everything has
// passed.
void ArtLoader::parse(std::string_view textIn, const std::string& fileName, ArtLibraryData& into) {
    Ctx c{fileName, {}, {}};
    // Tested here as well as in loadFile(), because text can be passed in without a file.
    if (textIn.size() > MAX_FILE_BYTES) c.fail("file too large");
    json doc;
    try {
        doc = json::parse(textIn.begin(), textIn.end());
    } catch (const json::exception& e) {
        c.fail(std::string("not valid JSON: ") + e.what());
    }
    onlyKeys(c, doc, {"version", "symbols"});
    if (!doc.contains("version") || !doc["version"].is_number() || doc["version"].get<double>() != 1)
        c.fail("'version' must be 1");
    if (!doc.contains("symbols") || !doc["symbols"].is_object()) c.fail("'symbols' must map class names to symbols");
    for (auto it = doc["symbols"].begin(); it != doc["symbols"].end(); ++it) {
        Ctx sc{fileName, it.key(), {}};
        if (!isIdentifier(it.key(), true)) sc.fail("bad class name");
        // Class names are shared by the files read into one library, so a second definition is
        // refused, not merged, and the message names the file that came first.
        if (auto old = into.symbols.find(it.key()); old != into.symbols.end())
            sc.fail("defined again (first in " + old->second.file + ")");
        try {
            into.symbols[it.key()] = parseSymbol(sc, it.key(), it.value());
        } catch (const json::exception& e) {
            sc.fail(std::string("malformed: ") + e.what());
        }
    }
}

void ArtLoader::loadFile(const std::filesystem::path& file, ArtLibraryData& into) {
    std::string name = file.filename().string();
    std::error_code ec;
    // Asks for the size before reading, so an oversized file is never brought into memory. The
    // error code form keeps a missing file from throwing a filesystem exception in place of an
    // ArtError.
    auto size = std::filesystem::file_size(file, ec);
    if (ec) throw ArtError(name + ": cannot be read");
    if (size > MAX_FILE_BYTES) throw ArtError(name + ": file too large");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ArtError(name + ": cannot be read");
    std::ostringstream ss;
    // An empty file arrives in parse() as empty text and is refused there as invalid JSON.
    ss << in.rdbuf();
    parse(ss.str(), name, into);
}

ArtLibraryData ArtLoader::loadDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) throw ArtError(dir.string() + ": no art folder");
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified. Sorting makes each run read the files in the same order, so
    // a symbol defined twice is reported the same way each time.
    std::sort(files.begin(), files.end());
    ArtLibraryData lib;
    for (const auto& f : files) loadFile(f, lib);
    // Waits until the last file is in, because a symbol may place one that is defined in a later
    // file.
    check(lib, dir);
    return lib;
}

// Tests what a single symbol cannot show about itself. Without a folder the bitmap files are not
// looked for, so data built from text can be checked too. References come first: the cycle search
// below takes it for granted that placed symbols exist.
void ArtLoader::check(const ArtLibraryData& lib, const std::filesystem::path& artDir) {
    // Unknown references and bitmap files.
    for (const auto& [name, s] : lib.symbols) {
        for (const LayerDef& l : s.layers)
            for (const Placement& p : l.spans) {
                if (p.kind == Placement::Kind::Symbol && !lib.symbols.count(p.symbol))
                    throw ArtError(s.file + ": symbol '" + name + "': layer '" + l.name + "' places unknown symbol '" +
                                   p.symbol + "'");
                if (p.kind == Placement::Kind::Bitmap && !artDir.empty()) {
                    std::error_code ec;
                    if (!std::filesystem::is_regular_file(artDir / p.bitmap.file, ec))
                        throw ArtError(s.file + ": symbol '" + name + "': bitmap file '" + p.bitmap.file +
                                       "' is missing");
                }
            }
    }
    // Cycles: a symbol that contains itself, directly or through others, has no end.
    enum Mark { White, Grey, Black };
    // A name not seen yet is inserted with the value 0, which is White; that enumerator has to
    // stay first.
    std::map<std::string, Mark> mark;
    std::vector<std::string> stack;
    // Depth-first search. Grey symbols are on the path being followed, Black ones are finished and
    // found free of cycles. Meeting a Grey one means the path has come back to itself. Black ones
    // are skipped, so a symbol placed in many spots is searched once.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        mark[name] = Grey;
        stack.push_back(name);
        const SymbolDef& s = lib.symbols.at(name);
        for (const LayerDef& l : s.layers)
            for (const Placement& p : l.spans) {
                if (p.kind != Placement::Kind::Symbol) continue;
                Mark m = mark[p.symbol];
                if (m == Grey) {
                    std::string chain;
                    // The path may have started outside the ring, so the message begins at the
                    // repeated symbol. If C places A, A places B and B places A, the stack is C,
                    // A, B and the text reads "A -> B -> A".
                    auto from = std::find(stack.begin(), stack.end(), p.symbol);
                    for (auto it = from; it != stack.end(); ++it) chain += *it + " -> ";
                    throw ArtError(s.file + ": symbol '" + name + "': symbols contain each other (" + chain + p.symbol +
                                   ")");
                }
                if (m == White) visit(p.symbol);
            }
        // Leaves the path before turning Black, so that a symbol reached twice by separate routes
        // is not taken for a cycle.
        stack.pop_back();
        mark[name] = Black;
    };
    // Starts from each symbol not yet reached, since the library has no single root and a ring may
    // be cut off from the rest.
    for (const auto& [name, s] : lib.symbols)
        if (mark[name] == White) visit(name);
}

}  // namespace rt::art
