/*
 * Walks a display tree and draws it with Cairo, carrying a full matrix to the surface, a running
 * colour transform and a Pass of settings from parent to child. The entry points build a Pass and
 * call renderTree, which leaves an object out, paints it directly with renderBody, or sends it
 * through renderOffscreen. That last path calls renderBody on a layer, applies filters and a mask,
 * and composes the result. Since renderBody calls renderTree for the children, the three recurse
 * together. Matrices and the reach in a Pass are in pixels of the surface being drawn, so each new
 * layer needs them shifted.
 */
#include "runtime/render/Renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"
#include "runtime/render/DrawingFault.h"
#include "runtime/render/FilterPainter.h"
#include "runtime/render/RasterLimits.h"
#include "runtime/render/TreeSpace.h"

namespace rt {

namespace {

// Largest offscreen layer side; larger layers are cut to the visible area anyway.
constexpr int kMaxLayer = 4096;

// State handed down the tree by const reference. A scroll rectangle, a layer or a mask changes a
// copy, so siblings and the caller keep their own values.
struct Pass {
    RenderOptions opt;
    Matrix globalToDevice;  // top-of-tree coordinates to device pixels (for masks)
    int maskDepth = 0;      // masks being drawn around this part of the tree
    // The area drawn again and the record of the tree that tells what lies outside it (null:
    // the whole target is drawn). Objects drawn offscreen are drawn whole inside.
    const DrawClip* clip = nullptr;
    // The device pixels that the drawing of the whole target reaches here (the target, within
    // the scroll rectangles around): an offscreen layer is cut to them, not to the area drawn
    // again, so that a filter gives the same pixels in a partial drawing as in a whole one.
    PixelBox reach;
};

// Replaces the context's matrix instead of multiplying into it, so `m` has to be the full map from
// local coordinates to the surface's pixels.
void setMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

// A pass that draws into `cr` as it stands, whose clip it reaches.
Pass passFor(cairo_t* cr, const RenderOptions& opt, const Matrix& globalToDevice) {
    // The extents are read under the identity matrix because Cairo reports them in user space and
    // the reach is kept in device pixels.
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    // Half of INT_MAX keeps the width of the widest box, from -FAR to FAR, at INT_MAX - 1, which
    // still fits an int.
    constexpr int FAR = INT_MAX / 2;
    Pass pass;
    pass.opt = opt;
    pass.globalToDevice = globalToDevice;
    pass.reach = PixelBox::around(Rectangle(x1, y1, x2 - x1, y2 - y1), 0, {-FAR, -FAR, FAR, FAR});
    return pass;
}

// Declared ahead because renderBody calls it for the children, while it calls renderBody itself.
void renderTree(cairo_t* cr, const DisplayObject& o, const Matrix& M, const ColorTransform& ct, const Space3D& s3,
                const Pass& pass, bool isRoot, const DrawnNode* node);

// Paints one object's background and content, then its children over them. Visibility, filters,
// mask and blend mode are not handled here: renderTree and renderOffscreen deal with them around
// this call.
void renderBody(cairo_t* cr, const DisplayObject& o, const Matrix& M, const ColorTransform& ct, const Space3D& s3,
                const Pass& pass, bool isRoot, const DrawnNode* node) {
    cairo_save(cr);
    // Setting a matrix that cannot be inverted would put the Cairo context in an error state for
    // good. Only the object's own painting is skipped for it; the children are still visited, with
    // matrices from placeChild.
    bool drawable = !singularMatrix(M);
    Pass inner = pass;
    if (drawable) {
        setMatrix(cr, M);
        // The clip stays set until the restore at the end, so it cuts the children as well as the
        // content. The reach is narrowed to match, which keeps the layers of descendants small. A
        // root's own scroll rectangle is not applied.
        if (const auto& sr = o.scrollRect(); sr && !isRoot) {
            cairo_rectangle(cr, sr->x, sr->y, sr->width, sr->height);
            cairo_clip(cr);
            inner.reach = PixelBox::around(M.transformRect(*sr), 0, pass.reach);
        }
        if (auto bg = o.opaqueBackground()) {
            Rectangle b = o.getBounds(&o);
            // The background has no alpha of its own, so it enters the transform opaque: 0x336699
            // becomes 0xFF336699, and under an identity transform its red is 0x33 / 255 = 0.2.
            uint32_t c = ct.apply(0xFF000000u | *bg);
            cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                  (c >> 24) / 255.0);
            cairo_rectangle(cr, b.x, b.y, b.width, b.height);
            cairo_fill(cr);
        }
        DrawingFault::Watch watch(cr);
        o.renderContent(cr, ct, pass.opt);
        watch.check("the content", [&] {
            Rectangle b = o.contentBounds();
            return "of bounds " + DrawingFault::numbers({b.x, b.y, b.width, b.height}) + " and alpha " +
                   DrawingFault::numbers({ct.alphaMultiplier});
        });
    }
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        // A copy: drawing runs no script, but a child list must not move under the loop.
        auto kids = c->children();
        // The record holds one node per child, in the same order (else it is not used).
        const bool recorded = node && node->drawn && node->children.size() == kids.size();
        // List order is paint order: a later child covers an earlier one.
        for (size_t i = 0; i < kids.size(); ++i) {
            const DisplayObject& k = *kids[i];
            Matrix childM;
            Space3D childS;
            placeChild(o, k, M, s3, childM, childS);
            // Starts from the parent's transform for each child, so that one sibling's colours do
            // not leak into the next.
            ColorTransform cc = ct;
            cc.concat(k.colorTransform());
            renderTree(cr, k, childM, cc, childS, inner, false, recorded ? &node->children[i] : nullptr);
        }
    }
    cairo_restore(cr);
}

// Draws an object into a transparent layer of its own, then filters, masks and blends that layer
// onto `cr` as one picture.
void renderOffscreen(cairo_t* cr, const DisplayObject& o, const Matrix& M, const ColorTransform& ct, const Space3D& s3,
                     const Pass& pass, bool isRoot) {
    const int pad = layerPadding(o);
    const PixelBox& reach = pass.reach;
    // The visible area is widened by the padding, because pixels just outside it can be carried in
    // by a filter. With a reach of 0 to 800 and a padding of 10, the layer may span -10 to 810.
    Rectangle clip(reach.x0 - pad, reach.y0 - pad, reach.width() + 2 * pad, reach.height() + 2 * pad);
    Rectangle obj = isRoot ? clip : o.getBounds(&o);
    if (!isRoot) {
        obj = M.transformRect(obj);
        obj.inflate(pad, pad);
    }
    Rectangle region = obj.intersection(clip);
    if (region.isEmpty()) return;
    // Rounds outwards so that partly covered edge pixels are kept: a region from 10.3 to 20.2
    // gives rx = 10 and w = 21 - 10 = 11. Floor is needed for negative positions, where a plain
    // cast of -0.5 would give 0, not -1.
    int rx = int(std::floor(region.x)), ry = int(std::floor(region.y));
    int w = std::min(kMaxLayer, int(std::ceil(region.right())) - rx);
    int h = std::min(kMaxLayer, int(std::ceil(region.bottom())) - ry);
    if (w <= 0 || h <= 0) return;

    // Moves device pixel (rx, ry) to the layer's (0, 0). The object's matrix, the mask's map and
    // the 3D base need the same shift, or they would no longer line up inside the layer.
    Matrix shift(1, 0, 0, 1, -rx, -ry);
    Pass inner = pass;
    inner.globalToDevice = pass.globalToDevice.then(shift);
    // Inside the layer everything is drawn, and it reaches the whole layer.
    inner.clip = nullptr;
    inner.reach = {0, 0, w, h};
    Space3D s3s = s3;
    s3s.base = s3.base.then(shift);

    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* lc = cairo_create(layer);
    cairo_set_antialias(lc, pass.opt.antialias());
    // Calls renderBody, not renderTree, which would choose the offscreen path for this object
    // again and never end. No record node is passed, so the children are not tested against the
    // area drawn again.
    renderBody(lc, o, M.then(shift), ct, s3s, inner, isRoot, nullptr);
    cairo_destroy(lc);
    // Filters run before the mask is used, so the mask also cuts what they add around the object.
    if (FilterPainter::drawsAny(o.filtersRef())) FilterPainter::apply(layer, o.filtersRef());

    cairo_surface_t* maskLayer = nullptr;
    // Masks that mask each other (or an ancestor) would draw forever: nesting is bounded.
    if (const auto& m = o.mask(); m && pass.maskDepth < 8) {
        Pass maskPass = inner;
        ++maskPass.maskDepth;
        maskLayer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* mc = cairo_create(maskLayer);
        // The mask is placed by its own position in the tree, not relative to the object it masks:
        // up to the top of its tree, then down into this layer's pixels.
        Matrix mm = m->matrixTo(nullptr).then(inner.globalToDevice);
        renderTree(mc, *m, mm, m->colorTransform(), {}, maskPass, true, nullptr);
        cairo_destroy(mc);
    }

    cairo_save(cr);
    // The layer already holds device pixels, and a source's offset is read in the current user
    // space, so the identity matrix must be set before the source. The clip on `cr` is unaffected
    // and still applies.
    cairo_identity_matrix(cr);
    Renderer::setBlend(cr, o.blendMode());
    cairo_set_source_surface(cr, layer, rx, ry);
    DrawingFault::Watch watch(cr);
    // Only the alpha of the mask layer counts here, not its colours. Without a mask layer, which
    // includes masks nested past the bound, the layer is painted whole.
    if (maskLayer) cairo_mask_surface(cr, maskLayer, rx, ry);
    else cairo_paint(cr);
    watch.check(maskLayer ? "cairo_mask_surface of a layer" : "cairo_paint of a layer", [&] {
        return "of " + std::to_string(w) + "x" + std::to_string(h) + " at " +
               DrawingFault::numbers({double(rx), double(ry)});
    });
    cairo_restore(cr);
    if (maskLayer) cairo_surface_destroy(maskLayer);
    cairo_surface_destroy(layer);
}

// The gate that each object passes before it is drawn. `M` and `ct` already include the object's
// own transforms, and `node` is its record from an earlier drawing, or null when there is none to
// use.
void renderTree(cairo_t* cr, const DisplayObject& o, const Matrix& M, const ColorTransform& ct, const Space3D& s3,
                const Pass& pass, bool isRoot, const DrawnNode* node) {
    if (!drawnAtAll(o, ct, isRoot)) return;
    // Wholly outside the area drawn again: it would change none of its pixels.
    if (pass.clip && node && node->id == o.id() && node->drawn && !pass.clip->touches(node->box)) return;
    DrawingFault::Drawing drawing(o);
    if (drawsOffscreen(o)) {
        renderOffscreen(cr, o, M, ct, s3, pass, isRoot);
        return;
    }
    renderBody(cr, o, M, ct, s3, pass, isRoot, node);
}

}  // namespace

void Renderer::renderStage(cairo_surface_t* target, const Stage& stage, const Matrix& view, bool cached,
                           const DrawClip* clip) {
    cairo_t* cr = cairo_create(target);
    RenderOptions opt;
    opt.quality = stage.quality();
    opt.cached = cached;
    cairo_set_antialias(cr, opt.antialias());
    // Taken before the clip below is set, so that the reach covers the whole target and not just
    // the area drawn again.
    Pass pass = passFor(cr, opt, view);
    if (clip) {
        // The boxes are gathered into one path and clipped once, which gives their union; a clip
        // for each box would leave only their intersection.
        for (const PixelBox& b : clip->area) cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
        cairo_clip(cr);
        pass.clip = clip;
    }
    uint32_t c = stage.color();
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    // SOURCE replaces the old pixels, alpha included, where OVER would blend with them. It is set
    // back before the tree is drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    renderTree(cr, stage, view, stage.colorTransform(), {}, pass, true, clip ? clip->tree : nullptr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

std::shared_ptr<BitmapData> Renderer::stageToBitmap(const Stage& stage, bool cached) {
    // Sizes are rounded up so that a fractional last column or row is kept: a width of 800.5 gives
    // 801 pixels.
    auto bmp = std::make_shared<BitmapData>(int(std::ceil(stage.stageWidth())), int(std::ceil(stage.stageHeight())),
                                            false, 0xFF000000u | stage.color());
    renderStage(bmp->surface(), stage, Matrix(), cached);
    bmp->markDirty();
    return bmp;
}

bool Renderer::saveStagePNG(const Stage& stage, const std::string& path) { return stageToBitmap(stage)->savePNG(path); }

void Renderer::renderChild(cairo_t* cr, const DisplayObject& source, const ColorTransform& ct,
                           const RenderOptions& opt) {
    // A source placed in 3D is not drawn by this path, which works with plain 2D matrices only.
    if (source.is3D()) return;
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    // Cairo's fields are passed in the order a, b, c, d, tx, ty, the reverse of setMatrix. The
    // context's matrix has to be captured because renderBody overwrites it.
    const Matrix here(cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0);
    ColorTransform cc = ct;
    cc.concat(source.colorTransform());
    // Masks are placed from the top of the tree, so this map goes back from there into the
    // source's own space, then out through its parent to the pixels. The pass stays consistent
    // with the matrix given to renderTree.
    Pass pass = passFor(cr, opt, source.matrixTo(nullptr).inverted().then(source.localToParentMatrix()).then(here));
    renderTree(cr, source, source.localToParentMatrix().then(here), cc, {}, pass, false, nullptr);
}

void Renderer::drawInto(cairo_surface_t* target, const DisplayObject& source, const Matrix& matrix,
                        const ColorTransform& ct, BlendMode blend, const std::optional<Rectangle>& clipRect,
                        const RenderOptions& opt) {
    cairo_t* cr = cairo_create(target);
    cairo_set_antialias(cr, opt.antialias());
    // The context is new and has the identity matrix, so the rectangle is in the target's pixels.
    // It is set before passFor, so the reach, and with it the layers, is limited to it.
    if (clipRect) {
        cairo_rectangle(cr, clipRect->x, clipRect->y, clipRect->width, clipRect->height);
        cairo_clip(cr);
    }
    Pass pass = passFor(cr, opt, source.matrixTo(nullptr).inverted().then(matrix));
    if (blend != BlendMode::Normal && blend != BlendMode::Layer) {
        // The whole drawing is one layer combined with the bitmap's pixels.
        cairo_push_group(cr);
        renderTree(cr, source, matrix, ct, {}, pass, true, nullptr);
        // Popping the group restores the state saved when it was pushed, so the blend operator is
        // set afterwards; set earlier, it would be lost.
        cairo_pop_group_to_source(cr);
        setBlend(cr, blend);
        cairo_paint(cr);
    } else {
        renderTree(cr, source, matrix, ct, {}, pass, true, nullptr);
    }
    cairo_destroy(cr);
}

void Renderer::paintBitmap(cairo_t* cr, const BitmapData& bitmap, const Matrix& m, const ColorTransform& ct,
                           bool smoothing) {
    if (bitmap.disposed() || singularMatrix(m)) return;
    // With neither a positive multiplier nor a positive offset, no pixel can end with an alpha
    // above 0.
    if (ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0) return;
    cairo_save(cr);
    setMatrix(cr, m);
    // Shown at a scale of almost nothing, it covers a fraction of a pixel and is left out.
    const cairo_matrix_t atOrigin = {1, 0, 0, 1, 0, 0};
    // The pattern matrix is the identity, so the test is on the inverse of `m`: a scale of 0.001
    // gives 1000 and fits, while 0.00005 gives 20000, over the limit of 16384.
    if (!patternFits(cr, atOrigin)) {
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* src = bitmap.surface();
    bool own = false;
    // Changes beyond alpha need a recoloured copy, which this method then owns. A change of alpha
    // alone avoids the copy and is left to the paint below.
    if (!ct.isAlphaOnly()) {
        src = transformedCopy(src, ct);
        own = true;
    }
    cairo_set_source_surface(cr, src, 0, 0);
    // The filter and the extend mode belong to the source pattern, so they have to be set after
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // The source does not extend beyond its pixels, so the paint stays within the
    // transformed bitmap without a (costly, unaligned) clip.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    DrawingFault::Watch watch(cr);
    // The copy already contains the alpha from the transform; applying the multiplier again would
    // turn 0.5 into 0.25.
    if (!own && ct.alphaMultiplier < 1) cairo_paint_with_alpha(cr, ct.alphaMultiplier);
    else cairo_paint(cr);
    watch.check("the paint of a bitmap", [&] {
        return "of " + std::to_string(bitmap.width()) + "x" + std::to_string(bitmap.height()) + " at alpha " +
               DrawingFault::numbers({ct.alphaMultiplier});
    });
    cairo_restore(cr);
    if (own) cairo_surface_destroy(src);
}

// The operator stays on the context until it is changed or restored, so a caller that goes on
// drawing has to save and restore around it.
void Renderer::setBlend(cairo_t* cr, BlendMode mode) {
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    switch (mode) {
        case BlendMode::Normal:
        case BlendMode::Layer:
            op = CAIRO_OPERATOR_OVER;
            break;
        case BlendMode::Add:
            op = CAIRO_OPERATOR_ADD;
            break;
        case BlendMode::Multiply:
            op = CAIRO_OPERATOR_MULTIPLY;
            break;
        case BlendMode::Screen:
            op = CAIRO_OPERATOR_SCREEN;
            break;
        case BlendMode::Lighten:
            op = CAIRO_OPERATOR_LIGHTEN;
            break;
        case BlendMode::Darken:
            op = CAIRO_OPERATOR_DARKEN;
            break;
        case BlendMode::Difference:
        case BlendMode::Subtract:
        case BlendMode::Invert:
            op = CAIRO_OPERATOR_DIFFERENCE;
            break;
        case BlendMode::Overlay:
            op = CAIRO_OPERATOR_OVERLAY;
            break;
        case BlendMode::HardLight:
            op = CAIRO_OPERATOR_HARD_LIGHT;
            break;
        // Keeps the destination in proportion to the source's alpha: at 0.25, a quarter of it
        // remains. Erase is the complement and leaves three quarters.
        case BlendMode::Alpha:
            op = CAIRO_OPERATOR_DEST_IN;
            break;
        case BlendMode::Erase:
            op = CAIRO_OPERATOR_DEST_OUT;
            break;
    }
    cairo_set_operator(cr, op);
}

// Expects an image surface of 32-bit pixels, either RGB24 or premultiplied ARGB. The caller owns
// the returned surface and must destroy it.
cairo_surface_t* Renderer::transformedCopy(cairo_surface_t* src, const ColorTransform& ct) {
    // Finishes pending Cairo drawing before the pixels are read directly from memory.
    cairo_surface_flush(src);
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    bool opaque = cairo_image_surface_get_format(src) == CAIRO_FORMAT_RGB24;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Rows are stepped by each surface's own stride in bytes, which need not equal the width times
    // 4.
    int ss = cairo_image_surface_get_stride(src), os = cairo_image_surface_get_stride(out);
    const unsigned char* sd = cairo_image_surface_get_data(src);
    unsigned char* od = cairo_image_surface_get_data(out);
    for (int y = 0; y < h; ++y) {
        auto* in = reinterpret_cast<const uint32_t*>(sd + size_t(y) * ss);
        auto* o = reinterpret_cast<uint32_t*>(od + size_t(y) * os);
        for (int x = 0; x < w; ++x) {
            // The transform works on straight colours, so the premultiplication is undone first:
            // 0x80800000 stands for 0x80FF0000, a half-transparent full red. The top byte of an
            // RGB24 pixel is undefined and is replaced by full alpha.
            uint32_t p = opaque ? (0xFF000000u | in[x]) : unpremultiply(in[x]);
            o[x] = premultiply(ct.apply(p));
        }
    }
    // Tells Cairo that the pixels were written behind its back, so that it does not go on using
    // stale data.
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace rt
