/*
 * Paints, measures and hit-tests a recorded list of drawing commands through one shared walk, so
 * all three see the same shapes in the same order. The walk gathers path commands into fills and
 * strokes and passes them, with triangle batches, to a sink: one draws with cairo, one unites
 * extents, one tests a point. Gradient fills of paths are first tried as an image computed with
 * pixman, with cairo's own pattern as the fallback. The measuring and testing sinks share one
 * static scratch context, so they must not run on two threads at once.
 */
#include "runtime/render/GraphicsPainter.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/render/DrawingFault.h"
#include "runtime/render/RasterLimits.h"
#include "runtime/render/Renderer.h"

namespace rt {

namespace {

// The path drawn under one line style. It opens with a Move to the pen's place, so a batch with a
// single op has nothing to draw.
struct StrokeBatch {
    LineStyle line;
    std::vector<PathOp> ops;
};

// Walks a command list and hands fills, strokes and triangle batches to a sink in paint order.
template <class Sink>
void walk(const Graphics& g, Sink& sink) {
    // Both point to styles held by the command list, so the list must not change during the walk.
    const FillStyle* fill = nullptr;
    const LineStyle* line = nullptr;
    std::vector<PathOp> fillOps;
    std::vector<StrokeBatch> strokes;
    double penX = 0, penY = 0;

    // Paints the waiting strokes in order, then opens a batch at the pen for the style still in
    // force, so that a line goes on across the flush.
    auto flushStrokes = [&] {
        for (auto& s : strokes)
            if (s.ops.size() > 1) sink.stroke(s.ops, s.line);
        strokes.clear();
        if (line) strokes.push_back({*line, {PathOp{PathOp::Move, 0, 0, 0, 0, penX, penY}}});
    };
    // The fill goes first and its strokes after it, since an outline recorded together with a fill
    // has to lie on top of it.
    auto flushFill = [&] {
        if (fill && fillOps.size() > 1) sink.fill(fillOps, *fill);
        fillOps.clear();
        flushStrokes();
    };

    for (const auto& c : g.commands()) {
        switch (c.kind) {
            case GraphicsCommand::BeginFill:
                // A new fill ends the one before it, even without an EndFill. Its path starts at
                // the pen, for a list that draws on without a Move.
                flushFill();
                fill = c.fill.get();
                fillOps.push_back({PathOp::Move, 0, 0, 0, 0, penX, penY});
                break;
            case GraphicsCommand::EndFill:
                flushFill();
                fill = nullptr;
                break;
            case GraphicsCommand::SetLine:
                // Inside a fill the earlier strokes keep waiting, because painted now they would
                // end up beneath it. Outside a fill they can go out at once.
                if (!fill) flushStrokes();
                line = c.line.get();
                // The flush above may just have opened a batch for the old style; that one keeps
                // its lone Move and is dropped at the next flush.
                strokes.push_back({*line, {PathOp{PathOp::Move, 0, 0, 0, 0, penX, penY}}});
                break;
            case GraphicsCommand::ClearLine:
                // Strokes gathered inside an open fill stay queued until that fill is painted;
                // without a line, later path commands no longer reach them.
                if (!fill) flushStrokes();
                line = nullptr;
                break;
            case GraphicsCommand::Path:
                if (fill) fillOps.push_back(c.path);
                // The same op serves the fill and the newest stroke batch, so a filled and
                // outlined shape is recorded once and replayed twice.
                if (line && !strokes.empty()) strokes.back().ops.push_back(c.path);
                // The pen is left at the last point drawn to, as a Close brings no end point of
                // its own.
                if (c.path.kind != PathOp::Close) {
                    penX = c.path.x;
                    penY = c.path.y;
                }
                break;
            case GraphicsCommand::Triangles:
                // Batches are passed on immediately, so a path still being gathered is painted
                // after them. The fill and the line may both be null here.
                sink.triangles(*c.triangles, fill, line);
                break;
        }
    }
    // Paints what the list left open, such as a fill without EndFill or a line drawn last.
    flushFill();
}

// Cairo transforms points by the matrix in force when they are added, so the matrix must be set
// before this call. Later matrix changes leave the path where it is, which the stroke and gradient
// code below depend on.
void replay(cairo_t* cr, const std::vector<PathOp>& ops) {
    cairo_new_path(cr);
    for (const auto& op : ops) {
        switch (op.kind) {
            case PathOp::Move:
                cairo_move_to(cr, op.x, op.y);
                break;
            case PathOp::Line:
                cairo_line_to(cr, op.x, op.y);
                break;
            case PathOp::Cubic:
                cairo_curve_to(cr, op.x1, op.y1, op.x2, op.y2, op.x, op.y);
                break;
            case PathOp::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

// Names other than those tested give round caps and round joints. The miter limit is kept at 1 or
// more, since a smaller ratio has no meaning.
void setStroke(cairo_t* cr, const LineStyle& l) {
    cairo_set_line_cap(cr, l.caps == "none"     ? CAIRO_LINE_CAP_BUTT
                           : l.caps == "square" ? CAIRO_LINE_CAP_SQUARE
                                                : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, l.joints == "bevel"   ? CAIRO_LINE_JOIN_BEVEL
                            : l.joints == "miter" ? CAIRO_LINE_JOIN_MITER
                                                  : CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, std::max(1.0, l.miterLimit));
}

// Strokes the current path. Hairlines (thickness 0) and unscaled lines keep their width in
// device pixels whatever the transform.
void strokeCurrentPath(cairo_t* cr, const LineStyle& l) {
    setStroke(cr, l);
    bool deviceWidth = l.thickness == 0 || l.scaleMode == "none";
    if (deviceWidth) {
        cairo_save(cr);
        // The path already lies in device space, so the identity changes nothing but the pen.
        // Under a scale of 2, a thickness of 3 with scale mode "none" stays 3 pixels wide, and a
        // thickness of 0 becomes 1.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, std::max(1.0, l.thickness));
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        cairo_set_line_width(cr, l.thickness);
        cairo_stroke(cr);
    }
}

// Three corners with their texture coordinates, which are fractions of the texture's width and
// height and stay 0 when the batch has none.
struct Triangle {
    double x[3], y[3], u[3], v[3];
};

// Calls f for every triangle of the batch that survives culling.
template <class F>
void forTriangles(const TrianglesOp& t, F f) {
    size_t nv = t.vertices.size() / 2;
    size_t uvStride = 0;
    // The data holds three numbers per vertex, of which the third is not used, or two. For 4
    // vertices, 12 numbers give stride 3, 8 give stride 2, and 7 count as no texture coordinates.
    if (nv > 0 && t.uvtData.size() >= nv * 3) uvStride = 3;
    else if (nv > 0 && t.uvtData.size() >= nv * 2) uvStride = 2;
    // Without indices, three successive vertices make a triangle, and leftover ones are ignored.
    size_t count = t.indices.empty() ? nv / 3 : t.indices.size() / 3;
    for (size_t i = 0; i < count; ++i) {
        Triangle tri{};
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            long idx = t.indices.empty() ? long(i * 3 + k) : long(t.indices[i * 3 + k]);
            // An index outside the vertex list skips its triangle instead of reading past it.
            if (idx < 0 || size_t(idx) >= nv) {
                ok = false;
                break;
            }
            tri.x[k] = t.vertices[idx * 2];
            tri.y[k] = t.vertices[idx * 2 + 1];
            if (uvStride) {
                tri.u[k] = t.uvtData[idx * uvStride];
                tri.v[k] = t.uvtData[idx * uvStride + 1];
            }
        }
        // One coordinate that is not finite drops the whole triangle before it can reach the
        // arithmetic or cairo.
        for (int k = 0; k < 3 && ok; ++k)
            ok = std::isfinite(tri.x[k]) && std::isfinite(tri.y[k]) && std::isfinite(tri.u[k]) &&
                 std::isfinite(tri.v[k]);
        if (!ok) continue;
        // The sign tells the winding: (0,0), (1,0), (0,1) gives +1, clockwise with y downwards,
        // and "positive" drops it. A triangle without area gives 0 and passes both tests.
        double cross = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.y[1] - tri.y[0]) * (tri.x[2] - tri.x[0]);
        if (t.culling == "positive" && cross > 0) continue;
        if (t.culling == "negative" && cross < 0) continue;
        f(tri, uvStride != 0);
    }
}

void trianglePath(cairo_t* cr, const Triangle& t) {
    cairo_new_path(cr);
    cairo_move_to(cr, t.x[0], t.y[0]);
    cairo_line_to(cr, t.x[1], t.y[1]);
    cairo_line_to(cr, t.x[2], t.y[2]);
    cairo_close_path(cr);
}

// The box of a path's points, for a report.
std::string pointsBox(const std::vector<PathOp>& ops) {
    double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
    for (const auto& op : ops) {
        // A Close has no point. Control points of curves are not counted either, so a curve may
        // bulge out of the reported box.
        if (op.kind == PathOp::Close) continue;
        x1 = std::min(x1, op.x), y1 = std::min(y1, op.y), x2 = std::max(x2, op.x), y2 = std::max(y2, op.y);
    }
    return DrawingFault::numbers({x1, y1, x2, y2});
}

// What a fill paints with, for a report.
std::string fillKind(const FillStyle& f) {
    if (std::holds_alternative<SolidFill>(f)) return "a solid colour";
    if (const auto* g = std::get_if<GradientFill>(&f)) {
        const Matrix& m = g->matrix;
        return std::string(g->radial ? "a radial" : "a linear") + " gradient under " +
               DrawingFault::numbers({m.a, m.b, m.c, m.d, m.tx, m.ty});
    }
    const auto& b = std::get<BitmapFill>(f);
    const Matrix& m = b.matrix;
    return "a bitmap " +
           (b.bitmap ? std::to_string(b.bitmap->width()) + "x" + std::to_string(b.bitmap->height()) : "") + " under " +
           DrawingFault::numbers({m.a, m.b, m.c, m.d, m.tx, m.ty});
}

bool patternMatrix(const Matrix& fill, cairo_matrix_t& out);

// Pixman steps a gradient's colours along each row from where the drawing of the row starts
// (and cairo's map to the gradient depends on the area drawn), so that a drawing clipped
// elsewhere (a window drawn again only where it changed) may round a colour differently. The
// gradient is computed here instead in pixels whose rows all start at the left of the fill
// (in device pixels), from the device coordinates themselves, and the fill shows those: the
// same colours however the target is clipped. False when the gradient cannot be computed so
// (the path is left for a plain fill).
bool fillGradientAnchored(cairo_t* cr, const GradientFill& g, const ColorTransform& ct) {
    cairo_matrix_t toDevice, toPattern;
    cairo_get_matrix(cr, &toDevice);
    if (!patternMatrix(g.matrix, toPattern)) return false;
    cairo_matrix_t fromDevice = toDevice;
    if (cairo_matrix_invert(&fromDevice) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_t devicePattern;
    // Cairo applies the first matrix first: device pixel to user space, then user space to the
    // gradient's space. This is the direction pixman wants, from target pixel to source.
    cairo_matrix_multiply(&devicePattern, &fromDevice, &toPattern);
    double px1, py1, px2, py2, cx1, cy1, cx2, cy2;
    // With the identity, the extents come back in device pixels; the path itself is not moved by
    // it.
    cairo_identity_matrix(cr);
    cairo_fill_extents(cr, &px1, &py1, &px2, &py2);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_set_matrix(cr, &toDevice);
    // Rows start at the fill's left whatever the clip (far to the left, at a fixed place).
    constexpr double FAR_LEFT = -4096, MOST_PIXELS = 16e6;
    const double left = std::max(std::floor(px1), FAR_LEFT);
    // The other three sides may follow the clip, because rows do not depend on each other and a
    // shorter row keeps its start. A fill from x 10.3 to 200.7 under a clip from 50 to 120 gives
    // rows from 10 to 120.
    const double right = std::min(std::ceil(px2), std::ceil(cx2));
    const double top = std::max(std::floor(py1), std::floor(cy1));
    const double bottom = std::min(std::ceil(py2), std::ceil(cy2));
    // The path is dropped just as a fill would have used it up, and true keeps the caller from
    // filling again.
    if (!(right > left) || !(bottom > top)) {
        cairo_new_path(cr);  // nothing of it is drawn
        return true;
    }
    // At four bytes a pixel this holds the image to about 64 MB; larger fills use cairo's gradient
    // instead.
    if ((right - left) * (bottom - top) > MOST_PIXELS) return false;
    pixman_f_transform f{};
    // Pixman's matrix is stored by rows, so xy comes before yx here, and the last row stays 0 0 1
    // for an affine map.
    f.m[0][0] = devicePattern.xx, f.m[0][1] = devicePattern.xy, f.m[0][2] = devicePattern.x0;
    f.m[1][0] = devicePattern.yx, f.m[1][1] = devicePattern.yy, f.m[1][2] = devicePattern.y0;
    f.m[2][2] = 1;
    pixman_transform_t transform;
    // Pixman works in 16.16 fixed point, and a matrix with entries out of that range cannot be
    // converted.
    if (!pixman_transform_from_pixman_f_transform(&transform, &f)) return false;
    // The stops in order, colours not premultiplied in 16 bits, as cairo hands them over.
    std::vector<pixman_gradient_stop_t> stops;
    // Stops at the end of the shortest of the three lists.
    for (size_t i = 0; i < g.colors.size() && i < g.alphas.size() && i < g.ratios.size(); ++i) {
        const uint32_t c =
            ct.apply((uint32_t(std::lround(std::clamp(g.alphas[i], 0.0, 1.0) * 255)) << 24) | (g.colors[i] & 0xFFFFFF));
        // Multiplying by 257 spreads a byte over 16 bits: 0 stays 0 and 255 becomes 65535.
        auto wide = [](uint32_t v) { return static_cast<uint16_t>(v * 257); };
        stops.push_back({pixman_double_to_fixed(std::clamp(g.ratios[i], 0.0, 255.0) / 255.0),
                         {wide((c >> 16) & 0xFF), wide((c >> 8) & 0xFF), wide(c & 0xFF), wide(c >> 24)}});
    }
    if (stops.empty()) return false;
    // Pixman expects rising positions. The stable sort keeps stops of equal ratio in their given
    // order, which decides the colours on either side of a hard edge.
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    // The gradient square of the fill matrix: -819.2 to 819.2.
    const pixman_fixed_t edge = pixman_double_to_fixed(819.2);
    pixman_image_t* source = nullptr;
    if (g.radial) {
        // The focal point slides along the gradient's x axis; a ratio of 1 puts it on the outer
        // circle. The colours run from there to that circle.
        const pixman_point_fixed_t focal{pixman_double_to_fixed(std::clamp(g.focalPointRatio, -1.0, 1.0) * 819.2), 0};
        const pixman_point_fixed_t centre{0, 0};
        source =
            pixman_image_create_radial_gradient(&focal, &centre, 0, edge, stops.data(), static_cast<int>(stops.size()));
    } else {
        const pixman_point_fixed_t from{-edge, 0}, to{edge, 0};
        source = pixman_image_create_linear_gradient(&from, &to, stops.data(), static_cast<int>(stops.size()));
    }
    if (!source) return false;
    pixman_image_set_transform(source, &transform);
    pixman_image_set_repeat(source, g.spreadMethod == "reflect"  ? PIXMAN_REPEAT_REFLECT
                                    : g.spreadMethod == "repeat" ? PIXMAN_REPEAT_NORMAL
                                                                 : PIXMAN_REPEAT_PAD);
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h,
                                                      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(pixels)),
                                                      cairo_image_surface_get_stride(pixels));
    if (target) {
        // Sampled at the device pixels themselves: the first one at (left, top).
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, static_cast<int>(left), static_cast<int>(top),
                                 0, 0, 0, 0, w, h);
        pixman_image_unref(target);
    }
    pixman_image_unref(source);
    // Pixman wrote to the memory behind cairo's back, so cairo has to be told before it reads the
    // image.
    cairo_surface_mark_dirty(pixels);
    // The source locked to device space, pixel for pixel.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, pixels, left, top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // A source stays fixed to the user space in force when it was set, so putting the matrix back
    // does not move the image.
    cairo_set_matrix(cr, &toDevice);
    // The path is still the caller's, so cairo makes its smooth edges as for any fill; the image
    // supplies just the colours. The context holds its own reference to the image, which may
    // therefore be released below.
    cairo_fill(cr);
    cairo_surface_destroy(pixels);
    return true;
}

// Draws what the walk hands over. It holds the colour transform and options by reference, so it
// may not outlive the paint call that made it.
struct PaintSink {
    cairo_t* cr;
    const ColorTransform& ct;
    const RenderOptions& opt;

    void fill(const std::vector<PathOp>& ops, const FillStyle& f) {
        // This comes first for gradients too: it turns away fills that cannot be shown, and the
        // source it sets is used when the anchored drawing declines.
        if (!GraphicsPainter::setFillSource(cr, f, ct, opt)) return;
        replay(cr, ops);
        // Parts of a path covered twice become holes, so a circle inside a square within one fill
        // is cut out of it.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        DrawingFault::Watch watch(cr);
        const auto* gradient = std::get_if<GradientFill>(&f);
        // (A gradient squeezed into less than a pixel is its mean colour, a solid source.)
        if (!gradient || cairo_pattern_get_type(cairo_get_source(cr)) == CAIRO_PATTERN_TYPE_SOLID ||
            !fillGradientAnchored(cr, *gradient, ct))
            cairo_fill(cr);
        watch.check("cairo_fill", [&] { return "of a path within " + pointsBox(ops) + " with " + fillKind(f); });
    }
    void stroke(const std::vector<PathOp>& ops, const LineStyle& l) {
        // Builds 0xAARRGGBB, the form the colour transform takes: alpha 0.5 with colour 0xFF0000
        // gives 0x80FF0000.
        uint32_t c = ct.apply((uint32_t(std::lround(l.alpha * 255)) << 24) | l.color);
        if ((c >> 24) == 0) return;
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                              (c >> 24) / 255.0);
        replay(cr, ops);
        DrawingFault::Watch watch(cr);
        strokeCurrentPath(cr, l);
        watch.check("cairo_stroke", [&] {
            return "of a path within " + pointsBox(ops) + " of thickness " + DrawingFault::numbers({l.thickness});
        });
    }
    void triangles(const TrianglesOp& t, const FillStyle* f, const LineStyle* l) {
        const BitmapFill* bf = f ? std::get_if<BitmapFill>(f) : nullptr;
        cairo_surface_t* tex = nullptr;
        bool ownTex = false;
        if (bf && bf->bitmap && !bf->bitmap->disposed()) {
            // A transform of alpha alone needs no copy of the texture, as the alpha can go in when
            // a triangle is painted. A copy made here belongs to this call and is released at its
            // end.
            if (ct.isAlphaOnly()) tex = bf->bitmap->surface();
            else {
                tex = Renderer::transformedCopy(bf->bitmap->surface(), ct);
                ownTex = true;
            }
        }
        // Textured meshes are drawn without edge anti-aliasing: shared edges of neighbouring
        // triangles would otherwise show as faint seams.
        cairo_save(cr);
        if (tex) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        forTriangles(t, [&](const Triangle& tri, bool hasUV) {
            if (tex && hasUV) {
                // The affine map from texture pixels to the triangle, from the three pairs.
                double w = bf->bitmap->width(), h = bf->bitmap->height();
                double u0 = tri.u[0] * w, v0 = tri.v[0] * h, u1 = tri.u[1] * w, v1 = tri.v[1] * h;
                double u2 = tri.u[2] * w, v2 = tri.v[2] * h;
                double du1 = u1 - u0, dv1 = v1 - v0, du2 = u2 - u0, dv2 = v2 - v0;
                // Twice the signed area of the triangle in texture pixels. It is 0 when the three
                // texture points lie on one line, and then no map exists; the return skips this
                // triangle, its line included.
                double det = du1 * dv2 - du2 * dv1;
                if (std::abs(det) < 1e-12) return;
                double dx1 = tri.x[1] - tri.x[0], dy1 = tri.y[1] - tri.y[0];
                double dx2 = tri.x[2] - tri.x[0], dy2 = tri.y[2] - tri.y[0];
                // Solve [a c; b d] · [du; dv] = [dx; dy] for both edges.
                double a = (dx1 * dv2 - dx2 * dv1) / det, c = (dx2 * du1 - dx1 * du2) / det;
                double b = (dy1 * dv2 - dy2 * dv1) / det, d = (dy2 * du1 - dy1 * du2) / det;
                // The offset makes the first texture point land exactly on the first corner.
                double tx = tri.x[0] - a * u0 - c * v0, ty = tri.y[0] - b * u0 - d * v0;
                cairo_matrix_t m;
                // This map leads from the texture to the triangle. Cairo's pattern matrix leads
                // from user space to the texture, which is why it is inverted next.
                cairo_matrix_init(&m, a, b, c, d, tx, ty);
                // A triangle without area (the pole of a sphere mesh) or next to none shows
                // nothing, and its texture map cannot be drawn.
                if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS || !patternFits(cr, m)) return;
                cairo_pattern_t* p = cairo_pattern_create_for_surface(tex);
                cairo_pattern_set_matrix(p, &m);
                cairo_pattern_set_extend(p, bf->repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(p,
                                         (bf->smooth && opt.smoothing) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
                cairo_set_source(cr, p);
                trianglePath(cr, tri);
                DrawingFault::Watch watch(cr);
                // A fill takes no extra alpha, so the triangle becomes the clip and the texture is
                // painted through it. The inner save and restore lift that clip again before the
                // next triangle.
                if (ct.alphaMultiplier < 1) {
                    cairo_save(cr);
                    cairo_clip(cr);
                    cairo_paint_with_alpha(cr, std::max(0.0, ct.alphaMultiplier));
                    cairo_restore(cr);
                } else {
                    cairo_fill(cr);
                }
                watch.check("the fill of a textured triangle", [&] {
                    return DrawingFault::numbers({tri.x[0], tri.y[0], tri.x[1], tri.y[1], tri.x[2], tri.y[2]}) +
                           " with the pattern matrix " + DrawingFault::numbers({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0});
                });
                cairo_pattern_destroy(p);
            } else if (f && !bf) {
                // Solid and gradient fills come here. A bitmap fill without a usable bitmap or
                // texture coordinates paints no area, but the line below is still drawn.
                if (GraphicsPainter::setFillSource(cr, *f, ct, opt)) {
                    trianglePath(cr, tri);
                    cairo_fill(cr);
                }
            }
            // The outline follows its own triangle directly, so a later triangle that overlaps it
            // may cover it.
            if (l) {
                uint32_t c = ct.apply((uint32_t(std::lround(l->alpha * 255)) << 24) | l->color);
                cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                      (c >> 24) / 255.0);
                trianglePath(cr, tri);
                strokeCurrentPath(cr, *l);
            }
        });
        cairo_restore(cr);
        if (ownTex) cairo_surface_destroy(tex);
    }
};

// One context for geometry questions, made on first use and kept for the life of the process. Its
// single pixel is enough, since cairo's extents and hit queries take no account of the surface's
// size. The matrix and path are reset on each call, while line settings carry over from the last
// use.
cairo_t* scratch() {
    static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* cr = cairo_create(s);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    return cr;
}

struct BoundsSink {
    cairo_t* cr = scratch();
    Rectangle r;

    void add(double x1, double y1, double x2, double y2) {
        // Drops a box that has neither width nor height. One of 10 by 0 still counts, as a flat
        // shape has a place and a length.
        if (x2 <= x1 && y2 <= y1) return;
        // The first box is taken as it is; united with the default rectangle it would be stretched
        // to the origin.
        r = any ? unite(r, x1, y1, x2, y2) : Rectangle(x1, y1, x2 - x1, y2 - y1);
        any = true;
    }
    static Rectangle unite(const Rectangle& a, double x1, double y1, double x2, double y2) {
        double l = std::min(a.x, x1), t = std::min(a.y, y1), rr = std::max(a.right(), x2), b = std::max(a.bottom(), y2);
        return {l, t, rr - l, b - t};
    }
    bool any = false;

    void fill(const std::vector<PathOp>& ops, const FillStyle&) {
        replay(cr, ops);
        double x1, y1, x2, y2;
        cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
        add(x1, y1, x2, y2);
        cairo_new_path(cr);
    }
    void stroke(const std::vector<PathOp>& ops, const LineStyle& l) {
        replay(cr, ops);
        setStroke(cr, l);
        // No device matrix is known here, so a hairline is measured as one unit wide in the
        // drawing's own coordinates.
        cairo_set_line_width(cr, std::max(l.thickness, 1.0));
        double x1, y1, x2, y2;
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
        add(x1, y1, x2, y2);
        cairo_new_path(cr);
    }
    void triangles(const TrianglesOp& t, const FillStyle*, const LineStyle* l) {
        // Widens the corners' box by half the line on each side: thickness 4 adds 2, thickness 0
        // adds 0.5. Pointed joints that reach further are not counted.
        double half = l ? std::max(l->thickness, 1.0) / 2 : 0;
        forTriangles(t, [&](const Triangle& tri, bool) {
            double x1 = std::min({tri.x[0], tri.x[1], tri.x[2]}), x2 = std::max({tri.x[0], tri.x[1], tri.x[2]});
            double y1 = std::min({tri.y[0], tri.y[1], tri.y[2]}), y2 = std::max({tri.y[0], tri.y[1], tri.y[2]});
            add(x1 - half, y1 - half, x2 + half, y2 + half);
        });
    }
};

// Tests one point, given in the drawing's own coordinates, against the shapes. The walk cannot be
// stopped early, so after a hit the callbacks return at once.
struct HitSink {
    double x, y;
    cairo_t* cr = scratch();
    bool hit = false;

    void fill(const std::vector<PathOp>& ops, const FillStyle&) {
        if (hit) return;
        replay(cr, ops);
        // The same rule as in painting, so that a point in a hole does not hit.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        hit = cairo_in_fill(cr, x, y);
        cairo_new_path(cr);
    }
    void stroke(const std::vector<PathOp>& ops, const LineStyle& l) {
        if (hit) return;
        replay(cr, ops);
        setStroke(cr, l);
        cairo_set_line_width(cr, std::max(l.thickness, 1.0));
        hit = cairo_in_stroke(cr, x, y);
        cairo_new_path(cr);
    }
    void triangles(const TrianglesOp& t, const FillStyle*, const LineStyle*) {
        // The area of a triangle counts whatever its fill, and its line is not tested.
        forTriangles(t, [&](const Triangle& tri, bool) {
            if (hit) return;
            trianglePath(cr, tri);
            hit = cairo_in_fill(cr, x, y);
            cairo_new_path(cr);
        });
    }
};

// The pattern matrix (user space to pattern space) of a fill matrix; false when the fill
// matrix cannot be inverted, which would put the whole drawing in an error state.
bool patternMatrix(const Matrix& fill, cairo_matrix_t& out) {
    cairo_matrix_init(&out, fill.a, fill.b, fill.c, fill.d, fill.tx, fill.ty);
    return cairo_matrix_invert(&out) == CAIRO_STATUS_SUCCESS;
}

// The even mix of a gradient's colours: what a gradient squeezed into less than a pixel shows.
uint32_t meanColour(const GradientFill& g, const ColorTransform& ct) {
    // The mean is taken byte by byte and ignores the ratios: opaque red and opaque blue, with no
    // colour transform, give 0xFF800080.
    double sum[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < g.colors.size(); ++i) {
        uint32_t c =
            ct.apply((uint32_t(std::lround(std::clamp(g.alphas[i], 0.0, 1.0) * 255)) << 24) | (g.colors[i] & 0xFFFFFF));
        for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
    }
    uint32_t out = 0;
    // At least 1, so that a gradient without colours does not divide by zero.
    const double n = std::max<double>(1, static_cast<double>(g.colors.size()));
    for (int k = 0; k < 4; ++k) out |= uint32_t(std::lround(sum[k] / n)) << (8 * k);
    return out;
}

}  // namespace

// Makes the fill the context's source. On false the former source is still in place and the caller
// must not draw. The context's matrix must already be the one to draw with, because the source is
// fixed to it here.
bool GraphicsPainter::setFillSource(cairo_t* cr, const FillStyle& fill, const ColorTransform& ct,
                                    const RenderOptions& opt) {
    if (auto* s = std::get_if<SolidFill>(&fill)) {
        uint32_t c = ct.apply((uint32_t(std::lround(s->alpha * 255)) << 24) | s->color);
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                              (c >> 24) / 255.0);
        return true;
    }
    if (auto* g = std::get_if<GradientFill>(&fill)) {
        cairo_pattern_t* p = g->radial ? cairo_pattern_create_radial(std::clamp(g->focalPointRatio, -1.0, 1.0) * 819.2,
                                                                     0, 0, 0, 0, 819.2)
                                       : cairo_pattern_create_linear(-819.2, 0, 819.2, 0);
        for (size_t i = 0; i < g->colors.size(); ++i) {
            uint32_t c = ct.apply((uint32_t(std::lround(std::clamp(g->alphas[i], 0.0, 1.0) * 255)) << 24) |
                                  (g->colors[i] & 0xFFFFFF));
            // Ratios run from 0 to 255 and cairo's offsets from 0 to 1, so 51 lands at 0.2.
            cairo_pattern_add_color_stop_rgba(p, std::clamp(g->ratios[i], 0.0, 255.0) / 255.0,
                                              ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                              (c >> 24) / 255.0);
        }
        cairo_pattern_set_extend(p, g->spreadMethod == "reflect"  ? CAIRO_EXTEND_REFLECT
                                    : g->spreadMethod == "repeat" ? CAIRO_EXTEND_REPEAT
                                                                  : CAIRO_EXTEND_PAD);
        cairo_matrix_t m;
        // A gradient without colours has nothing to paint. The pattern is released on this way out
        // and on the next, as the context has not taken it yet.
        if (!patternMatrix(g->matrix, m) || g->colors.empty()) {
            cairo_pattern_destroy(p);
            return false;
        }
        if (!patternFits(cr, m)) {
            cairo_pattern_destroy(p);
            uint32_t c = meanColour(*g, ct);
            cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                  (c >> 24) / 255.0);
            return true;
        }
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        // The context keeps its own reference, so this gives up just the local one.
        cairo_pattern_destroy(p);
        return true;
    }
    const auto& b = std::get<BitmapFill>(fill);
    if (!b.bitmap || b.bitmap->disposed()) return false;
    cairo_matrix_t m;
    if (!patternMatrix(b.matrix, m) || !patternFits(cr, m)) return false;
    cairo_surface_t* surf = b.bitmap->surface();
    bool own = false;
    // Unlike the triangles above, a plain fill has no later step for alpha, so any change of
    // colour or alpha needs a copy.
    if (!ct.isIdentity()) {
        surf = Renderer::transformedCopy(surf, ct);
        own = true;
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surf);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, b.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // Smoothing needs the consent of both the fill and the render options.
    cairo_pattern_set_filter(p, (b.smooth && opt.smoothing) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    // The pattern holds a reference to the copy, which lives on until the context's source is
    // replaced.
    if (own) cairo_surface_destroy(surf);
    return true;
}

void GraphicsPainter::paint(cairo_t* cr, const Graphics& g, const ColorTransform& ct, const RenderOptions& opt) {
    if (g.empty()) return;
    // Source, fill rule and line settings change along the way; the restore gives the caller its
    // own back.
    cairo_save(cr);
    PaintSink sink{cr, ct, opt};
    walk(g, sink);
    cairo_restore(cr);
}

// The box is in the drawing's own coordinates, and a list that draws nothing gives the default
// rectangle.
Rectangle GraphicsPainter::bounds(const Graphics& g) {
    BoundsSink sink;
    walk(g, sink);
    return sink.any ? sink.r : Rectangle();
}

bool GraphicsPainter::hitTest(const Graphics& g, double x, double y) {
    HitSink sink{x, y};
    walk(g, sink);
    return sink.hit;
}

}  // namespace rt
