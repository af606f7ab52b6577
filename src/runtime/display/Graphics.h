#pragma once
// Vector drawing commands of a Shape, Sprite or MovieClip, kept as a list and painted by the
// renderer. A fill covers the sub-paths drawn between beginFill (or a gradient or bitmap
// fill) and the next endFill/begin, with the even-odd rule; open sub-paths close for the
// fill. Strokes use the line style current when each segment was drawn and lie above the
// fill they belong to. Quadratic curves (curveTo) and cubic curves are both kept exactly.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "runtime/geom/Matrix.h"
#include "runtime/geom/Rectangle.h"

namespace rt {

class BitmapData;
class DisplayObject;

struct SolidFill {
    uint32_t color = 0;
    double alpha = 1;
};

struct GradientFill {
    bool radial = false;  // "linear" or "radial"
    std::vector<uint32_t> colors;
    std::vector<double> alphas;
    std::vector<double> ratios;        // 0..255 along the gradient
    Matrix matrix;                     // maps the -819.2..819.2 gradient square into the shape
    std::string spreadMethod = "pad";  // "pad", "reflect", "repeat"
    double focalPointRatio = 0;
};

struct BitmapFill {
    std::shared_ptr<BitmapData> bitmap;
    Matrix matrix;
    bool repeat = true;
    bool smooth = false;
};

using FillStyle = std::variant<SolidFill, GradientFill, BitmapFill>;

struct LineStyle {
    double thickness = 0;  // 0 is a hairline of one pixel
    uint32_t color = 0;
    double alpha = 1;
    bool pixelHinting = false;
    std::string scaleMode = "normal";
    std::string caps = "round";    // "none", "round", "square"
    std::string joints = "round";  // "round", "bevel", "miter"
    double miterLimit = 3;
};

struct PathOp {
    enum Kind { Move, Line, Cubic, Close } kind = Move;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
};

struct TrianglesOp {
    std::vector<double> vertices;  // x, y pairs
    std::vector<int> indices;      // three per triangle; empty: vertices taken in order
    std::vector<double> uvtData;   // u, v (or u, v, t) per vertex, 0..1 across the bitmap
    std::string culling = "none";  // "none", "positive", "negative"
};

// One recorded command.
struct GraphicsCommand {
    enum Kind { BeginFill, EndFill, SetLine, ClearLine, Path, Triangles } kind = Path;
    std::shared_ptr<const FillStyle> fill;
    std::shared_ptr<const LineStyle> line;
    PathOp path;
    std::shared_ptr<const TrianglesOp> triangles;
};

// Every change reports to the owner (the Shape or Sprite drawing it), and so does every
// change of the pixels of a bitmap that a fill shows.
class Graphics {
public:
    Graphics() = default;
    ~Graphics();
    // A copy has the commands, not the owner.
    Graphics(const Graphics& o);
    Graphics& operator=(const Graphics& o);
    void setOwner(DisplayObject* owner);

    void clear();
    void beginFill(uint32_t color, double alpha = 1);
    void beginGradientFill(const std::string& type, std::vector<uint32_t> colors, std::vector<double> alphas,
                           std::vector<double> ratios, const Matrix& matrix = Matrix(),
                           const std::string& spreadMethod = "pad", double focalPointRatio = 0);
    void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix& matrix = Matrix(), bool repeat = true,
                         bool smooth = false);
    void endFill();
    // A thickness that is NaN switches lines off.
    void lineStyle(double thickness, uint32_t color = 0, double alpha = 1, bool pixelHinting = false,
                   const std::string& scaleMode = "normal", const std::string& caps = "round",
                   const std::string& joints = "round", double miterLimit = 3);
    void lineStyle();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double ax, double ay);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                       double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double w, double h);
    void drawTriangles(std::vector<double> vertices, std::vector<int> indices = {}, std::vector<double> uvtData = {},
                       const std::string& culling = "none");

    const std::vector<GraphicsCommand>& commands() const { return commands_; }
    bool empty() const { return commands_.empty(); }
    // Bounds of what the commands paint (fills, strokes with their width, triangles) in
    // local coordinates; empty when nothing is drawn.
    Rectangle bounds() const;
    // True when (x, y) in local coordinates lies on a fill, a stroke or a triangle.
    bool hitTest(double x, double y) const;
    // The widest line that keeps its width in device pixels whatever the transform (hairlines,
    // lines that do not scale), 0 when there is none: how far the drawing of a scaled-down
    // shape may reach beyond its bounds.
    double deviceLineWidth() const;
    uint64_t version() const { return version_; }

private:
    void push(GraphicsCommand c);
    void pathOp(PathOp op);
    void changed();
    // The owner watches the bitmaps of the bitmap fills (see BitmapData::addWatcher).
    void watchFills();
    void unwatchFills();
    std::vector<GraphicsCommand> commands_;
    DisplayObject* owner_ = nullptr;
    std::vector<std::shared_ptr<BitmapData>> watched_;
    double penX_ = 0, penY_ = 0;
    uint64_t version_ = 0;
    mutable uint64_t boundsVersion_ = ~uint64_t(0);
    mutable Rectangle bounds_;
    mutable uint64_t deviceLineVersion_ = ~uint64_t(0);
    mutable double deviceLineWidth_ = 0;
};

}  // namespace rt
