/*
 * Records drawing calls as a list of commands, which GraphicsPainter reads for bounds and hit
 * tests. The shape helpers break down into move, line, cubic and close commands, and new commands
 * enter the list through push, which raises the version and tells the owner. Bounds and device
 * line width are cached against that version. While an owner is set it is registered as a watcher
 * on the bitmaps used by fills, so those registrations must be undone before the owner or the
 * command list is replaced.
 */
#include "runtime/display/Graphics.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/render/GraphicsPainter.h"

namespace rt {

namespace {
// Control distance of a cubic quarter-ellipse.
constexpr double kKappa = 0.5522847498307936;

// An alpha in 0..1; a non-number counts as opaque.
double unitAlpha(double a) { return std::isnan(a) ? 1.0 : std::clamp(a, 0.0, 1.0); }
}  // namespace

// The bitmaps are shared and may outlive this object, so the owner's registrations must go with
// it.
Graphics::~Graphics() { unwatchFills(); }

// Fill and line styles are shared and const, so copying the list does not duplicate them. Owner,
// watch list and caches keep their defaults: the copy watches nothing until setOwner is called.
Graphics::Graphics(const Graphics& o)
    : commands_(o.commands_), penX_(o.penX_), penY_(o.penY_), version_(o.version_ + 1) {}

Graphics& Graphics::operator=(const Graphics& o) {
    if (this == &o) return *this;
    // Runs while watched_ still matches the old commands. The owner stays the same, and watchFills
    // then registers it on the bitmaps of the new list.
    unwatchFills();
    commands_ = o.commands_;
    penX_ = o.penX_;
    penY_ = o.penY_;
    watchFills();
    changed();
    return *this;
}

void Graphics::setOwner(DisplayObject* owner) {
    if (owner == owner_) return;
    // Must come before the new pointer is stored, because unwatchFills unregisters whatever owner_
    // points to.
    unwatchFills();
    owner_ = owner;
    watchFills();
}

void Graphics::changed() {
    // The version rises before the owner is told, so bounds requested during that call are
    // computed afresh.
    ++version_;
    if (owner_) owner_->contentChanged();
}

void Graphics::watchFills() {
    if (!owner_) return;
    for (const auto& c : commands_) {
        if (!c.fill) continue;
        if (const auto* b = std::get_if<BitmapFill>(c.fill.get()); b && b->bitmap) {
            b->bitmap->addWatcher(owner_);
            // One entry per fill: a bitmap used by two fills is registered twice here and removed
            // twice in unwatchFills.
            watched_.push_back(b->bitmap);
        }
    }
}

void Graphics::unwatchFills() {
    // watched_ gains entries only while owner_ is set, so owner_ is not null inside this loop.
    for (const auto& b : watched_) b->removeWatcher(owner_);
    watched_.clear();
}

void Graphics::push(GraphicsCommand c) {
    // Does for one new command what watchFills does for the whole list. Without an owner nothing
    // is registered, and setOwner catches up later.
    if (owner_ && c.fill) {
        if (const auto* b = std::get_if<BitmapFill>(c.fill.get()); b && b->bitmap) {
            b->bitmap->addWatcher(owner_);
            watched_.push_back(b->bitmap);
        }
    }
    commands_.push_back(std::move(c));
    changed();
}

void Graphics::pathOp(PathOp op) {
    // A point that is not a number would spoil the whole drawing: the command is dropped.
    for (double v : {op.x1, op.y1, op.x2, op.y2, op.x, op.y})
        if (!std::isfinite(v)) return;
    GraphicsCommand c;
    c.kind = GraphicsCommand::Path;
    c.path = op;
    push(std::move(c));
}

void Graphics::clear() {
    unwatchFills();
    commands_.clear();
    // A curveTo straight after clear therefore starts from the origin.
    penX_ = penY_ = 0;
    changed();
}

void Graphics::beginFill(uint32_t color, double alpha) {
    GraphicsCommand c;
    c.kind = GraphicsCommand::BeginFill;
    // Only the low 24 bits of the color are kept, so 0xFF336699 is stored as 0x336699; opacity
    // comes from alpha alone.
    c.fill = std::make_shared<const FillStyle>(SolidFill{color & 0xFFFFFF, unitAlpha(alpha)});
    push(std::move(c));
}

void Graphics::beginGradientFill(const std::string& type, std::vector<uint32_t> colors, std::vector<double> alphas,
                                 std::vector<double> ratios, const Matrix& matrix, const std::string& spreadMethod,
                                 double focalPointRatio) {
    GradientFill g;
    // Every type other than "radial" is treated as linear.
    g.radial = type == "radial";
    // The three lists are cut to the shortest so that a stop never lacks a value.
    size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    // With 3 colors, 2 alphas and 3 ratios, n is 2 and the third color and ratio are dropped.
    colors.resize(n);
    alphas.resize(n);
    ratios.resize(n);
    for (auto& a : alphas) a = unitAlpha(a);
    for (auto& r : ratios) r = std::isnan(r) ? 0.0 : std::clamp(r, 0.0, 255.0);
    g.colors = std::move(colors);
    g.alphas = std::move(alphas);
    g.ratios = std::move(ratios);
    g.matrix = matrix;
    g.spreadMethod = spreadMethod;
    g.focalPointRatio = focalPointRatio;
    GraphicsCommand c;
    c.kind = GraphicsCommand::BeginFill;
    c.fill = std::make_shared<const FillStyle>(std::move(g));
    push(std::move(c));
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix& matrix, bool repeat, bool smooth) {
    GraphicsCommand c;
    c.kind = GraphicsCommand::BeginFill;
    c.fill = std::make_shared<const FillStyle>(BitmapFill{std::move(bitmap), matrix, repeat, smooth});
    push(std::move(c));
}

void Graphics::endFill() {
    GraphicsCommand c;
    c.kind = GraphicsCommand::EndFill;
    push(std::move(c));
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool pixelHinting,
                         const std::string& scaleMode, const std::string& caps, const std::string& joints,
                         double miterLimit) {
    // Tested first because std::clamp would let a NaN through into the stored style.
    if (std::isnan(thickness)) {
        lineStyle();
        return;
    }
    // Either infinity becomes 255, while a finite negative thickness is clamped to 0 below, which
    // is a hairline.
    if (std::isinf(thickness)) thickness = 255;
    GraphicsCommand c;
    c.kind = GraphicsCommand::SetLine;
    c.line = std::make_shared<const LineStyle>(LineStyle{std::clamp(thickness, 0.0, 255.0), color & 0xFFFFFF,
                                                         unitAlpha(alpha), pixelHinting, scaleMode, caps, joints,
                                                         miterLimit});
    push(std::move(c));
}

void Graphics::lineStyle() {
    GraphicsCommand c;
    c.kind = GraphicsCommand::ClearLine;
    push(std::move(c));
}

void Graphics::moveTo(double x, double y) {
    // pathOp would drop such a point by itself, but the pen would still move to a place that was
    // never recorded.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    pathOp({PathOp::Move, 0, 0, 0, 0, x, y});
    penX_ = x;
    penY_ = y;
}

void Graphics::lineTo(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    pathOp({PathOp::Line, 0, 0, 0, 0, x, y});
    penX_ = x;
    penY_ = y;
}

void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    // A quadratic curve is exactly the cubic with control points 2/3 of the way to the
    // quadratic control point.
    double c1x = penX_ + 2.0 / 3.0 * (cx - penX_), c1y = penY_ + 2.0 / 3.0 * (cy - penY_);
    // From (0, 0) with control (30, 60) to (60, 0), the cubic control points are (20, 40) and (40,
    // 40). The start is the pen position, so penX_ and penY_ must match the last recorded point.
    double c2x = ax + 2.0 / 3.0 * (cx - ax), c2y = ay + 2.0 / 3.0 * (cy - ay);
    cubicCurveTo(c1x, c1y, c2x, c2y, ax, ay);
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    for (double v : {c1x, c1y, c2x, c2y, ax, ay})
        if (!std::isfinite(v)) return;
    pathOp({PathOp::Cubic, c1x, c1y, c2x, c2y, ax, ay});
    penX_ = ax;
    penY_ = ay;
}

void Graphics::drawRect(double x, double y, double w, double h) {
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    lineTo(x, y);
    // The last lineTo has already brought the pen back to the start, so closing leaves it
    // unchanged.
    pathOp({PathOp::Close, 0, 0, 0, 0, x, y});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    // NaN is the default of the last parameter and means the same corner size in both directions.
    if (std::isnan(eh)) eh = ew;
    // ew and eh are full corner diameters. The radii stop at half a side so that opposite corners
    // cannot overlap: w 100, h 20, ew 40 and eh 40 give rx 20 and ry 10.
    double rx = std::min(std::abs(ew) / 2, std::abs(w) / 2), ry = std::min(std::abs(eh) / 2, std::abs(h) / 2);
    if (rx <= 0 || ry <= 0) {
        drawRect(x, y, w, h);
        return;
    }
    double kx = rx * kKappa, ky = ry * kKappa, r = x + w, b = y + h;
    // The path starts on the side at r, rounds the corner at (r, b), then those at (x, b), (x, y)
    // and (r, y), and returns to its start.
    moveTo(r, b - ry);
    cubicCurveTo(r, b - ry + ky, r - rx + kx, b, r - rx, b);
    lineTo(x + rx, b);
    cubicCurveTo(x + rx - kx, b, x, b - ry + ky, x, b - ry);
    lineTo(x, y + ry);
    cubicCurveTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
    lineTo(r - rx, y);
    cubicCurveTo(r - rx + kx, y, r, y + ry - ky, r, y + ry);
    lineTo(r, b - ry);
    pathOp({PathOp::Close, 0, 0, 0, 0, r, b - ry});
}

void Graphics::drawCircle(double x, double y, double radius) {
    drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    // The control points of a quarter lie kx or ky from its ends, along the tangent there: a width
    // of 20 gives rx 10 and kx about 5.52.
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry, kx = rx * kKappa, ky = ry * kKappa;
    moveTo(cx + rx, cy);
    cubicCurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubicCurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubicCurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubicCurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    pathOp({PathOp::Close, 0, 0, 0, 0, cx + rx, cy});
}

void Graphics::drawTriangles(std::vector<double> vertices, std::vector<int> indices, std::vector<double> uvtData,
                             const std::string& culling) {
    // The arrays are stored as given, without checks on their lengths or indices, and the pen does
    // not move.
    auto t = std::make_shared<TrianglesOp>();
    t->vertices = std::move(vertices);
    t->indices = std::move(indices);
    t->uvtData = std::move(uvtData);
    t->culling = culling;
    GraphicsCommand c;
    c.kind = GraphicsCommand::Triangles;
    c.triangles = std::move(t);
    push(std::move(c));
}

Rectangle Graphics::bounds() const {
    // boundsVersion_ starts at the largest 64-bit value, so the first call computes even at
    // version 0.
    if (boundsVersion_ != version_) {
        bounds_ = GraphicsPainter::bounds(*this);
        boundsVersion_ = version_;
    }
    return bounds_;
}

double Graphics::deviceLineWidth() const {
    if (deviceLineVersion_ != version_) {
        // As the painter strokes them: at least one device pixel wide.
        deviceLineWidth_ = 0;
        // A thickness of 0.5 with scale mode "none" counts as 1 and a thickness of 4 as 4; a line
        // of 4 in "normal" mode is ignored.
        for (const auto& c : commands_)
            if (c.kind == GraphicsCommand::SetLine && c.line && (c.line->thickness == 0 || c.line->scaleMode == "none"))
                deviceLineWidth_ = std::max(deviceLineWidth_, std::max(1.0, c.line->thickness));
        deviceLineVersion_ = version_;
    }
    return deviceLineWidth_;
}

bool Graphics::hitTest(double x, double y) const {
    if (commands_.empty()) return false;
    Rectangle b = bounds();
    // Written as a negated test so that a NaN coordinate, which fails every comparison, counts as
    // a miss. The edges belong to the box, and a point outside it spares the painter's test.
    if (!(x >= b.x && y >= b.y && x <= b.right() && y <= b.bottom())) return false;
    return GraphicsPainter::hitTest(*this, x, y);
}

}  // namespace rt
