#pragma once
// The art library as plain data: what the loader reads from the JSON art files and
// checks, before anything is built from it. Frame numbers are 1-based as in the files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt::art {

struct Color {
    uint32_t rgb = 0;    // 0xRRGGBB
    double alpha = 1.0;  // 0..1
};

struct GradientStop {
    double ratio = 0;  // 0..1
    Color color;
};

// A fill or the paint of a stroke.
struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    Color color;                      // Solid
    std::vector<GradientStop> stops;  // Linear, Radial (ratios ascending)
    // Linear: from (x0, y0) to (x1, y1). Radial: centre (x0, y0), radius r, focal point (x1, y1).
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;
};

struct Stroke {
    Paint paint;
    double width = 1;
};

// One segment of an outline, in absolute coordinates.
struct PathCommand {
    enum class Op { Move, Line, Quad, Cubic, Close };
    Op op = Op::Move;
    double p[6] = {0, 0, 0, 0, 0, 0};  // end point last: Move/Line (x, y), Quad (cx, cy, x, y), Cubic (c1, c2, end)
};

struct ShapeDef {
    enum class Kind { Rect, Circle, Ellipse, Polygon, Path };
    Kind kind = Kind::Rect;
    double x = 0, y = 0, w = 0, h = 0;  // Rect: corner and size; Circle/Ellipse: centre in x, y
    double radius = 0;                  // Rect corner radius; Circle radius
    double rx = 0, ry = 0;              // Ellipse
    std::vector<double> points;         // Polygon: x0, y0, x1, y1, ...
    std::vector<PathCommand> path;      // Path (parsed from SVG path data)
    Paint fill;
    std::optional<Stroke> stroke;
};

struct TextDef {
    std::string name;  // instance name (a text field child), may be empty
    double x = 0, y = 0, w = 100, h = 20;
    std::string font = "DejaVu Sans";
    double size = 12;
    Color color{0x000000, 1};
    bool bold = false;
    enum class Align { Left, Center, Right } align = Align::Left;
    bool wrap = false;
    bool multiline = false;
    bool input = false;
    std::string text;
};

struct BitmapDef {
    std::string file;  // relative to the art folder
    double x = 0, y = 0;
    bool smooth = true;
};

struct Transform {
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;  // degrees
};

// The state of a placed element from one keyframe on.
struct KeyFrame {
    int frame = 1;  // absolute frame of the symbol's timeline
    Transform transform;
    double alpha = 1;
    std::optional<Color> tint;  // colour and amount (alpha) of the tint
    bool visible = true;
    bool tween = false;  // interpolate transform and alpha towards the next keyframe
};

// One element placed on a layer over a span of frames.
struct Placement {
    enum class Kind { Shapes, Symbol, Text, Bitmap };
    Kind kind = Kind::Shapes;
    int from = 1, to = 1;
    std::string name;    // instance name; empty for anonymous elements
    std::string symbol;  // Symbol: the placed symbol's class name
    std::vector<ShapeDef> shapes;
    TextDef text;
    BitmapDef bitmap;
    std::vector<KeyFrame> keys;  // at least one, the first on `from`, frames ascending within the span
};

struct LayerDef {
    std::string name;
    bool mask = false;             // this layer's content masks the layers naming it in `maskedBy`
    std::string maskedBy;          // name of a mask layer of the same symbol
    bool hitArea = false;          // invisible; its content is where the clip takes touches
    std::vector<Placement> spans;  // in frame order, not overlapping
};

// The closed vocabulary of frame scripts.
struct ScriptOp {
    enum class Op {
        Stop,
        Play,
        NextFrame,
        PrevFrame,
        Hide,
        Show,
        Alpha,
        SetVar,
        StopOffStage,
        GotoAndStop,
        GotoAndPlay
    };
    Op op = Op::Stop;
    double number = 0;  // Alpha: the alpha; Goto...: frame number when `label` is empty
    std::string var;    // SetVar: variable name
    std::string label;  // Goto...: frame label
    // SetVar value
    enum class ValueKind { Boolean, Number, String } valueKind = ValueKind::Number;
    bool boolValue = false;
    std::string stringValue;
};

struct VariableDef {
    enum class Type { Boolean, Number, String } type = Type::Number;
    bool boolInitial = false;
    double numberInitial = 0;  // NaN unless given
    std::string stringInitial;
    bool stringIsNull = true;
};

struct SymbolDef {
    std::string name;     // class name
    std::string file;     // art file it came from
    bool sprite = false;  // a sprite has one frame and no timeline
    int frames = 1;
    std::vector<std::pair<std::string, int>> labels;  // in frame order
    std::vector<LayerDef> layers;                     // bottom layer first
    std::map<int, std::vector<ScriptOp>> scripts;     // by frame
    std::map<std::string, VariableDef> variables;
};

struct ArtLibraryData {
    std::map<std::string, SymbolDef> symbols;
};

const char* scriptOpName(ScriptOp::Op op);

}  // namespace rt::art
