/*
 * Paints a display tree through a bitmap and refills that bitmap when the tree's hash or its scale
 * changes. renderContent lets renderSource draw the tree directly when caching is off; otherwise
 * renderWhole compares the signature, refills vWhole through draw if needed and hands it to paint.
 * renderAligned is a second route with its own image, drawn in target pixels, and falls back to
 * renderWhole for a turned or mirrored source. The rendering methods are const but write the
 * mutable images, so a render call changes state.
 */
#include "display/CachedView.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/render/Renderer.h"

namespace torvik {

namespace {

// The root of the determinant's size ignores rotation and averages uneven scales: 2 across and 8
// down give 4.
double deviceScale(const cairo_matrix_t& m) { return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx)); }

// Scales in quarter steps, so that small changes (a squash, a tween) reuse a bitmap.
double quantize(double s) { return std::clamp(std::ceil(s * 4) / 4, 0.25, 8.0); }

// The 2x2 blocks of a bitmap drawn at twice the scale, averaged: pixel i of the result covers
// pixels 2i-1 and 2i of the source in each direction (both images keep one pixel of border).
std::shared_ptr<rt::BitmapData> halve(const rt::BitmapData& big, int w, int h) {
    auto out = std::make_shared<rt::BitmapData>(w, h, true, 0);
    cairo_surface_t* src = big.surface();
    cairo_surface_t* dst = out->surface();
    // Cairo requires a flush before its pixel memory is touched directly and a mark_dirty after
    // writing, or it may miss the change.
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const int bw = big.width(), bh = big.height();
    const int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    const unsigned char* sd = cairo_image_surface_get_data(src);
    unsigned char* dd = cairo_image_surface_get_data(dst);
    auto at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= bw || y >= bh) return 0;
        return reinterpret_cast<const uint32_t*>(sd + size_t(y) * size_t(ss))[x];
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(dd + size_t(y) * size_t(ds));
        for (int x = 0; x < w; ++x) {
            // Result pixel 0 reads source pixels -1 and 0, pixel 1 reads 1 and 2, so the first two
            // pixels inside the source's border fall together. Positions outside the source count
            // as transparent.
            const uint32_t p[4] = {at(2 * x - 1, 2 * y - 1), at(2 * x, 2 * y - 1), at(2 * x - 1, 2 * y),
                                   at(2 * x, 2 * y)};
            uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2 rounds to nearest: bytes 0, 0, 1, 1 give (2 + 2) / 4 = 1, where
                // plain division would give 0.
                uint32_t sum = 2;
                for (uint32_t q : p) sum += (q >> shift) & 0xFF;
                v |= (sum / 4) << shift;
            }
            row[x] = v;
        }
    }
    cairo_surface_mark_dirty(dst);
    return out;
}

// Cuts the fully transparent border off img's bitmap (none left when nothing shows).
void crop(std::shared_ptr<rt::BitmapData>& bitmap, int& x0, int& y0) {
    x0 = y0 = 0;
    // The bounds of the pixels whose alpha is not 0. x0 and y0 later tell the painting code where
    // the cut piece belongs.
    rt::Rectangle kept = bitmap->getColorBoundsRect(0xFF000000u, 0, false);
    if (kept.isEmpty()) {
        bitmap = nullptr;
        return;
    }
    if (kept.width == bitmap->width() && kept.height == bitmap->height()) return;
    auto cut = std::make_shared<rt::BitmapData>(int(kept.width), int(kept.height), true, 0);
    cut->copyPixels(*bitmap, kept, rt::Point(0, 0));
    bitmap = cut;
    x0 = int(kept.x);
    y0 = int(kept.y);
}

}  // namespace

void CachedView::hashTree(const rt::DisplayObject& o, Hash& h, const RoleOf& role) {
    Role r = role ? role(o) : Role::Normal;
    if (r == Role::Skip) return;
    // Ids, not addresses: an object made where a freed one lived is another object.
    h.add(o.id());
    bool placed = r == Role::Fitted || r == Role::Root;
    if (!placed) h.add(o.visible());
    // A hidden object adds its id and the flag but nothing below it, so changes inside a hidden
    // branch cause no redraw.
    if (!o.visible() && !placed) return;
    // A turning part counts by its place and size, a fitted triangle not at all: both follow
    // the turn, which the body's bitmap takes care of.
    if (r == Role::Turning) h.add(o.x()), h.add(o.y()), h.add(o.scaleX()), h.add(o.scaleY());
    else if (r == Role::Normal) {
        h.add(o.matrix());
        if (auto m3 = o.matrix3D())
            for (double v : m3->rawData()) h.add(v);
    }
    if (r != Role::Root) {
        rt::ColorTransform ct = o.colorTransform();
        h.add(ct.redMultiplier), h.add(ct.greenMultiplier), h.add(ct.blueMultiplier), h.add(ct.alphaMultiplier);
        h.add(ct.redOffset), h.add(ct.greenOffset), h.add(ct.blueOffset), h.add(ct.alphaOffset);
    }
    // Everything the object draws itself (vector drawing, bitmap pixels, text, filters, blend,
    // scroll rectangle, the choice of mask) changes its content stamp. A fitted triangle is
    // drawn again for every turn, and for the bitmap at the upright pose.
    if (r != Role::Fitted) h.add(o.contentStamp());
    // The mask's own drawing counts as the rest of the tree does.
    if (const auto& mask = o.mask()) hashTree(*mask, h, role);
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o)) {
        // The count tells nestings apart: a parent with children A and B must not hash like one
        // whose child A holds B.
        h.add(c->numChildren());
        for (const auto& child : c->children()) hashTree(*child, h, role);
    }
}

void CachedView::apply(cairo_t* cr, const rt::Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
}

CachedView::CachedView(std::shared_ptr<rt::DisplayObject> pSource) : vSource(std::move(pSource)) {
    // The source is drawn here, off the display list: its changes are this view's.
    if (vSource) vSource->setRenderHost(this);
}

CachedView::~CachedView() {
    // Another host may have been set since; that one must stay.
    if (vSource && vSource->renderHost() == this) vSource->setRenderHost(nullptr);
}

uint64_t CachedView::signature(const rt::DisplayObject& pObject, bool pWithRootTransform) {
    Hash h;
    const rt::DisplayObject* root = &pObject;
    hashTree(pObject, h, [root, pWithRootTransform](const rt::DisplayObject& o) {
        return &o == root && !pWithRootTransform ? Role::Root : Role::Normal;
    });
    return h.h;
}

rt::Rectangle CachedView::contentBounds() const {
    if (!vSource || !vSource->visible()) return {};
    return vSource->matrix().transformRect(vSource->getBounds(vSource.get()));
}

bool CachedView::hitTestContent(double x, double y) const { return contentBounds().contains(x, y); }

double CachedView::shownScale(cairo_t* cr) const {
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    rt::Matrix f = vSource->matrix();
    // Rounding up keeps the bitmap at least as fine as the display, up to the limit of 8: 1.1
    // becomes 1.25, and 1.2 then reuses the same bitmap.
    return quantize(deviceScale(cm) * std::sqrt(std::abs(f.a * f.d - f.b * f.c)));
}

bool CachedView::renderSource(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const {
    if (!vSource) return true;
    if (opt.cached) return false;
    rt::Renderer::renderChild(cr, *vSource, ct, opt);
    return true;
}

void CachedView::renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const {
    if (!vSource || !vSource->visible() || renderSource(cr, ct, opt)) return;
    renderWhole(cr, ct, shownScale(cr));
}

void CachedView::draw(Image& img, const rt::DisplayObject& obj, const rt::Rectangle& area, double scale,
                      bool pHalved) const {
    img.area = area;
    img.scale = scale;
    img.bitmap = nullptr;
    img.cropX = img.cropY = 0;
    // Set before the early returns: an empty or oversized area leaves no bitmap, and this flag
    // keeps renderWhole from trying again until the signature or scale changes.
    img.made = true;
    if (area.isEmpty()) return;
    // The extra 2 is one border pixel on each side. An area 10.2 wide at scale 1.25 gives 13 + 2 =
    // 15 pixels, and 26 + 2 = 28 when drawn at twice the scale.
    int w = int(std::ceil(area.width * scale)) + 2, h = int(std::ceil(area.height * scale)) + 2;
    double drawn = pHalved ? scale * 2 : scale;
    int dw = int(std::ceil(area.width * drawn)) + 2, dh = int(std::ceil(area.height * drawn)) + 2;
    if (dw > rt::BitmapData::kMaxSide || dh > rt::BitmapData::kMaxSide) return;
    img.bitmap = std::make_shared<rt::BitmapData>(dw, dh, true, 0);
    // Puts the area's top left corner at pixel (1, 1), inside the border; paint undoes these steps
    // in reverse.
    rt::Matrix m(1, 0, 0, 1, -area.x, -area.y);
    m.scale(drawn, drawn);
    m.translate(1, 1);
    img.bitmap->draw(obj, m);
    if (pHalved) img.bitmap = halve(*img.bitmap, w, h);
    crop(img.bitmap, img.cropX, img.cropY);
    ++vRedraws;
}

void CachedView::paint(cairo_t* cr, const Image& img, const rt::ColorTransform& ct) {
    if (!img.bitmap) return;
    cairo_surface_t* src = img.bitmap->surface();
    // A change of alpha alone is left to cairo; other colour changes need a recoloured copy, which
    // is painted without further alpha and must be destroyed here.
    bool own = !ct.isAlphaOnly();
    if (own) src = rt::Renderer::transformedCopy(src, ct);
    cairo_save(cr);
    cairo_translate(cr, img.area.x, img.area.y);
    cairo_scale(cr, 1 / img.scale, 1 / img.scale);
    cairo_translate(cr, -1, -1);
    cairo_set_source_surface(cr, src, img.cropX, img.cropY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (own || ct.alphaMultiplier >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, std::max(0.0, ct.alphaMultiplier));
    cairo_restore(cr);
    if (own) cairo_surface_destroy(src);
}

void CachedView::renderWhole(cairo_t* cr, const rt::ColorTransform& ct, double scale) const {
    // The root's matrix and colour are left out because they are applied at painting below, so
    // moving or tinting the source reuses the bitmap.
    uint64_t sig = signature(*vSource, false);
    if (!vWhole.made || sig != vWhole.signature || scale != vWhole.scale) {
        draw(vWhole, *vSource, vSource->getBounds(vSource.get()), scale);
        vWhole.signature = sig;
    }
    rt::ColorTransform own = ct;
    own.concat(vSource->colorTransform());
    cairo_save(cr);
    apply(cr, vSource->matrix());
    paint(cr, vWhole, own);
    cairo_restore(cr);
}

void CachedView::renderAligned(cairo_t* cr, const rt::ColorTransform& ct, bool pRedraw) const {
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    rt::Matrix shown = vSource->matrix().then(rt::Matrix(cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0));
    // A turned, skewed or mirrored source cannot be copied pixel for pixel. The negated tests also
    // send NaN scales this way.
    if (shown.b != 0 || shown.c != 0 || !(shown.a > 0) || !(shown.d > 0)) {
        renderWhole(cr, ct, shownScale(cr));
        return;
    }
    rt::Rectangle pixels = shown.transformRect(vSource->getBounds(vSource.get()));
    if (pixels.isEmpty()) return;
    // Leaves a spare pixel on each side: bounds from 10.4 to 20.2 give x0 = 9 and w = 22 - 9 = 13.
    int x0 = int(std::floor(pixels.x)) - 1, y0 = int(std::floor(pixels.y)) - 1;
    int w = int(std::ceil(pixels.right())) + 1 - x0, h = int(std::ceil(pixels.bottom())) + 1 - y0;
    // Taking off whole pixels leaves the fraction that matters. With bounds starting at 0, tx =
    // 10.25 and tx = 11.25 both give 1.25 and share a bitmap, while 10.5 gives 1.5 and draws
    // again.
    rt::Matrix at = shown;
    at.tx -= x0;
    at.ty -= y0;
    uint64_t sig = signature(*vSource, false);
    const rt::Matrix& was = vAlignedAt;
    bool same = was.a == at.a && was.d == at.d && was.tx == at.tx && was.ty == at.ty;
    if (pRedraw || !vAligned.made || sig != vAligned.signature || !same) {
        vAligned = Image{};
        vAligned.made = true;
        // Recorded before the size check, so an oversized source is not tried again each frame
        // unless pRedraw asks for it.
        vAligned.signature = sig;
        vAlignedAt = at;
        if (w > rt::BitmapData::kMaxSide || h > rt::BitmapData::kMaxSide) return;
        vAligned.bitmap = std::make_shared<rt::BitmapData>(w, h, true, 0);
        vAligned.bitmap->draw(*vSource, at);
        crop(vAligned.bitmap, vAligned.cropX, vAligned.cropY);
        ++vRedraws;
    }
    if (!vAligned.bitmap) return;
    rt::ColorTransform own = ct;
    own.concat(vSource->colorTransform());
    // Whole pixels: the copy needs no filtering.
    cairo_surface_t* src = vAligned.bitmap->surface();
    bool copy = !own.isAlphaOnly();
    if (copy) src = rt::Renderer::transformedCopy(src, own);
    cairo_save(cr);
    // The bitmap is already in target pixels, so cr's matrix must not apply a second time; x0, y0
    // and the crop offsets place it.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, src, x0 + vAligned.cropX, y0 + vAligned.cropY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (copy || own.alphaMultiplier >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, std::max(0.0, own.alphaMultiplier));
    cairo_restore(cr);
    if (copy) cairo_surface_destroy(src);
}

}  // namespace torvik
