/*
 * Draws symbols from an art library with Cairo, as a still picture of a given frame. Drawing is
 * recursive: a symbol draws its layers in order, a layer draws the placements whose span holds the
 * frame, and a placement draws shapes, text, a bitmap or another symbol under its own transform.
 * Masks, tints and partial alpha go through Cairo groups, so that each is applied to finished
 * content and not to its pieces. The helpers share the Cairo context as their state, so each one
 * leaves no path behind and restores the matrix and clip it changed, except where clipping is its
 * purpose.
 */
#include "ArtPreview.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

using namespace rt::art;

namespace {

// Splits a packed 0xRRGGBB value into the 0 to 1 channels Cairo takes; 0xFF8000 becomes 1.0, about
// 0.5 and 0. Alpha is kept apart from the packed value.
void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, ((c.rgb >> 16) & 255) / 255.0, ((c.rgb >> 8) & 255) / 255.0, (c.rgb & 255) / 255.0, c.alpha);
}

// Sets the paint as source; false when there is none.
bool setPaint(cairo_t* cr, const Paint& p) {
    if (p.kind == Paint::Kind::None) return false;
    if (p.kind == Paint::Kind::Solid) {
        setColor(cr, p.color);
        return true;
    }
    // A radial gradient starts as a point at (x1, y1) and ends at the circle of radius r around
    // (x0, y0), so moving the first point shifts the focus off the centre.
    cairo_pattern_t* pat = p.kind == Paint::Kind::Linear ? cairo_pattern_create_linear(p.x0, p.y0, p.x1, p.y1)
                                                        : cairo_pattern_create_radial(p.x1, p.y1, 0, p.x0, p.y0, p.r);
    for (const GradientStop& s : p.stops) {
        const Color& c = s.color;
        cairo_pattern_add_color_stop_rgba(pat, s.ratio, ((c.rgb >> 16) & 255) / 255.0, ((c.rgb >> 8) & 255) / 255.0,
                                          (c.rgb & 255) / 255.0, c.alpha);
    }
    cairo_set_source(cr, pat);
    // The context holds its own reference to the pattern, so this one can be released at once.
    cairo_pattern_destroy(pat);
    return true;
}

// Adds the shape's outline to the current path without painting it; drawShape clears the path
// first and then fills and strokes it.
void outline(cairo_t* cr, const ShapeDef& s) {
    switch (s.kind) {
        case ShapeDef::Kind::Rect: {
            // The corner radius is held to half the shorter side so that the arcs can't overlap: a
            // 100 x 20 rectangle with radius 30 gets 10.
            double r = std::min({s.radius, s.w / 2, s.h / 2});
            if (r <= 0) {
                cairo_rectangle(cr, s.x, s.y, s.w, s.h);
                break;
            }
            // Without a new sub-path, Cairo would join the arc to any current point with a line.
            // The four arcs run from the top right corner round to the top left, and Cairo adds
            // the straight sides between them.
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.x + s.w - r, s.y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, s.x + s.w - r, s.y + s.h - r, r, 0, M_PI / 2);
            cairo_arc(cr, s.x + r, s.y + s.h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, s.x + r, s.y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            break;
        }
        case ShapeDef::Kind::Circle:
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.x, s.y, s.radius, 0, 2 * M_PI);
            cairo_close_path(cr);
            break;
        case ShapeDef::Kind::Ellipse:
            // A zero radius would make the scale below singular and put the context into an error
            // state, after which nothing more is drawn.
            if (s.rx <= 0 || s.ry <= 0) break;
            cairo_save(cr);
            cairo_translate(cr, s.x, s.y);
            cairo_scale(cr, s.rx, s.ry);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_close_path(cr);
            // The path keeps its stretched form when the matrix is restored, while the later
            // stroke uses the restored matrix, so the line width isn't stretched with the ellipse.
            cairo_restore(cr);
            break;
        case ShapeDef::Kind::Polygon:
            // Points are stored as x, y pairs in one flat list; an odd last value is ignored.
            for (size_t i = 0; i + 1 < s.points.size(); i += 2) {
                if (i == 0) cairo_move_to(cr, s.points[i], s.points[i + 1]);
                else cairo_line_to(cr, s.points[i], s.points[i + 1]);
            }
            cairo_close_path(cr);
            break;
        case ShapeDef::Kind::Path: {
            // The end of the last segment, needed because a quadratic curve is converted from its
            // start point.
            double cx = 0, cy = 0;
            for (const PathCommand& c : s.path) {
                switch (c.op) {
                    case PathCommand::Op::Move: cairo_move_to(cr, c.p[0], c.p[1]); cx = c.p[0]; cy = c.p[1]; break;
                    case PathCommand::Op::Line: cairo_line_to(cr, c.p[0], c.p[1]); cx = c.p[0]; cy = c.p[1]; break;
                    case PathCommand::Op::Quad:
                        // Cairo has only cubic curves, so each control point lies two thirds of
                        // the way from an end to the quadratic's control point. From (0,0) with
                        // control (30,60) to (60,0), they are (20,40) and (40,40).
                        cairo_curve_to(cr, cx + 2.0 / 3 * (c.p[0] - cx), cy + 2.0 / 3 * (c.p[1] - cy),
                                       c.p[2] + 2.0 / 3 * (c.p[0] - c.p[2]), c.p[3] + 2.0 / 3 * (c.p[1] - c.p[3]), c.p[2], c.p[3]);
                        cx = c.p[2]; cy = c.p[3];
                        break;
                    case PathCommand::Op::Cubic:
                        cairo_curve_to(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
                        cx = c.p[4]; cy = c.p[5];
                        break;
                    case PathCommand::Op::Close: cairo_close_path(cr); break;
                }
            }
            break;
        }
    }
}

void drawShape(cairo_t* cr, const ShapeDef& s) {
    cairo_new_path(cr);
    outline(cr, s);
    // The fill keeps the path for the stroke, which is painted afterwards and so covers the inner
    // half of its width over the fill.
    if (setPaint(cr, s.fill)) cairo_fill_preserve(cr);
    if (s.stroke && s.stroke->width > 0 && setPaint(cr, s.stroke->paint)) {
        cairo_set_line_width(cr, s.stroke->width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

void drawText(cairo_t* cr, const TextDef& t) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* fd = pango_font_description_from_string(t.font.c_str());
    // An absolute size is in drawing units, not points, so the text doesn't depend on the font
    // resolution. Pango counts in units of 1/PANGO_SCALE.
    pango_font_description_set_absolute_size(fd, t.size * PANGO_SCALE);
    if (t.bold) pango_font_description_set_weight(fd, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_width(layout, static_cast<int>(t.w * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    if (!t.wrap) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_alignment(layout, t.align == TextDef::Align::Center ? PANGO_ALIGN_CENTER
                                       : t.align == TextDef::Align::Right ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, t.text.c_str(), -1);
    cairo_save(cr);
    // Text that runs beyond its box is cut off; the restore at the end lifts this clip again.
    cairo_rectangle(cr, t.x, t.y, t.w, t.h);
    cairo_clip(cr);
    // Input fields get a faint white background so that an empty one can still be seen.
    if (t.input) {
        cairo_rectangle(cr, t.x + 0.5, t.y + 0.5, t.w - 1, t.h - 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
        cairo_fill(cr);
    }
    setColor(cr, t.color);
    cairo_move_to(cr, t.x + 2, t.y + 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

// On a recording surface a painted group or a mask leaves the ink unbounded; clipping to
// the ink of the group keeps the bounds of the drawing (needed to fit it into a cell).
void clipToInk(cairo_t* cr, cairo_pattern_t* group) {
    // Other surface types return early, leaving the clip as it is.
    cairo_surface_t* gs = nullptr;
    if (cairo_pattern_get_surface(group, &gs) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(gs) != CAIRO_SURFACE_TYPE_RECORDING)
        return;
    double x, y, w, h;
    cairo_recording_surface_ink_extents(gs, &x, &y, &w, &h);
    cairo_matrix_t keep;
    cairo_get_matrix(cr, &keep);
    // The ink extents are already in surface coordinates, so the rectangle is added under the
    // identity matrix. Cairo transforms points as they are added, so the caller's matrix can
    // return before the clip.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_matrix(cr, &keep);
    cairo_clip(cr);
}

// Finds the placement's state at a frame: the last key at or before it, blended towards the next
// when that key tweens. The placement must have at least one key, with keys in frame order.
KeyFrame stateAt(const Placement& p, int frame) {
    const KeyFrame* k = &p.keys.front();
    size_t i = 0;
    for (size_t j = 0; j < p.keys.size(); ++j)
        if (p.keys[j].frame <= frame) { k = &p.keys[j]; i = j; }
    KeyFrame s = *k;
    if (k->tween && i + 1 < p.keys.size()) {
        const KeyFrame& n = p.keys[i + 1];
        // With keys at frames 1 and 11, frame 6 gives f = 5 / 10, so x going from 0 to 40 is 20.
        // The next key lies after the requested frame, so the divisor isn't zero.
        double f = static_cast<double>(frame - k->frame) / (n.frame - k->frame);
        auto mix = [f](double a, double b) { return a + (b - a) * f; };
        s.transform.x = mix(k->transform.x, n.transform.x);
        s.transform.y = mix(k->transform.y, n.transform.y);
        s.transform.scaleX = mix(k->transform.scaleX, n.transform.scaleX);
        s.transform.scaleY = mix(k->transform.scaleY, n.transform.scaleY);
        s.transform.rotation = mix(k->transform.rotation, n.transform.rotation);
        s.alpha = mix(k->alpha, n.alpha);
    }
    return s;
}

}  // namespace

void ArtPreview::drawPlacement(cairo_t* cr, const Placement& p, int frame, int depth) const {
    KeyFrame s = stateAt(p, frame);
    if (!s.visible || s.alpha <= 0) return;
    cairo_save(cr);
    // Cairo applies the last transform to the content first: it is scaled, then rotated in degrees
    // about its own origin, then moved into place.
    cairo_translate(cr, s.transform.x, s.transform.y);
    cairo_rotate(cr, s.transform.rotation * M_PI / 180);
    cairo_scale(cr, s.transform.scaleX, s.transform.scaleY);
    // Content with partial alpha is composed as a whole first; faded one by one, two overlapping
    // shapes at alpha 0.5 would show a denser 0.75 where they cross.
    bool group = s.alpha < 1 || s.tint;
    if (group) cairo_push_group(cr);
    switch (p.kind) {
        case Placement::Kind::Shapes:
            for (const ShapeDef& sh : p.shapes) drawShape(cr, sh);
            break;
        case Placement::Kind::Text:
            drawText(cr, p.text);
            break;
        case Placement::Kind::Bitmap: {
            cairo_surface_t* img = cairo_image_surface_create_from_png((dir_ / p.bitmap.file).string().c_str());
            // A file that can't be loaded leaves the placement empty; the error surface is still
            // destroyed like any other.
            if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
                cairo_set_source_surface(cr, img, p.bitmap.x, p.bitmap.y);
                cairo_paint(cr);
            }
            cairo_surface_destroy(img);
            break;
        }
        case Placement::Kind::Symbol: {
            auto it = lib_.symbols.find(p.symbol);
            // Nested symbols are shown at their first frame, whatever frame the parent is at. The
            // depth limit ends the recursion when a symbol contains itself, directly or through
            // others; an unknown symbol draws nothing.
            if (it != lib_.symbols.end() && depth < 32) draw(cr, it->second, 1, depth + 1);
            break;
        }
    }
    if (group) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        clipToInk(cr, content);
        // A second group joins content and tint, so that the alpha below fades both together. The
        // clip set just before it lasts until the final restore.
        cairo_push_group(cr);
        cairo_set_source(cr, content);
        cairo_paint(cr);
        if (s.tint) {
            // The tint colour over the content, in the content's shape.
            setColor(cr, *s.tint);
            cairo_mask(cr, content);
        }
        cairo_pattern_t* tinted = cairo_pop_group(cr);
        cairo_set_source(cr, tinted);
        cairo_paint_with_alpha(cr, s.alpha);
        cairo_pattern_destroy(tinted);
        cairo_pattern_destroy(content);
    }
    cairo_restore(cr);
}

void ArtPreview::drawLayer(cairo_t* cr, const LayerDef& l, int frame, int depth) const {
    // Both ends of a span count: one from 1 to 10 is drawn at frame 10 and gone at 11.
    for (const Placement& p : l.spans)
        if (p.from <= frame && frame <= p.to) drawPlacement(cr, p, frame, depth);
}

void ArtPreview::draw(cairo_t* cr, const SymbolDef& s, int frame, int depth) const {
    for (const LayerDef& l : s.layers) {
        // Mask and hit-area layers aren't painted themselves; a mask is drawn only as the shape of
        // the layers that name it.
        if (l.mask || l.hitArea) continue;
        if (l.maskedBy.empty()) {
            drawLayer(cr, l, frame, depth);
            continue;
        }
        const LayerDef* mask = nullptr;
        for (const LayerDef& m : s.layers)
            if (m.name == l.maskedBy) mask = &m;
        // The layer and its mask are each recorded at the same frame, then the layer is painted
        // through the mask's alpha. If no layer has the mask's name, the shape stays empty and the
        // masked layer doesn't show.
        cairo_push_group(cr);
        drawLayer(cr, l, frame, depth);
        cairo_pattern_t* content = cairo_pop_group(cr);
        cairo_push_group(cr);
        if (mask) drawLayer(cr, *mask, frame, depth);
        cairo_pattern_t* shape = cairo_pop_group(cr);
        cairo_save(cr);
        clipToInk(cr, shape);
        cairo_set_source(cr, content);
        cairo_mask(cr, shape);
        // Lifts the clip to this mask's ink, which would otherwise cut the layers that follow.
        cairo_restore(cr);
        cairo_pattern_destroy(content);
        cairo_pattern_destroy(shape);
    }
}
