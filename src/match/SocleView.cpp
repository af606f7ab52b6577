/*
 * Draws a pedestal through a cached bitmap instead of rendering its content each time.
 * renderContent picks a scale and calls refresh, which compares the hash from look with the last
 * one and redraws only when the look or the scale has changed. Position is kept out of both the
 * hash and the bitmap, so a pedestal that merely moves reuses its picture.
 */
#include "match/SocleView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "match/perso/PersoCache.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/render/Renderer.h"

namespace match {

namespace {

void mix(uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; }

// The exact bit pattern is hashed, so even the smallest change of a value counts as a new look.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The pedestal's matrix without its translation.
rt::Matrix linearPart(const rt::DisplayObject& o) {
    rt::Matrix m = o.matrix();
    m.tx = 0;
    m.ty = 0;
    return m;
}

}  // namespace

SocleView::SocleView(std::shared_ptr<rt::DisplayObject> pSocle) : vSocle(std::move(pSocle)) {}

uint64_t SocleView::look() const {
    uint64_t h = 1469598103934665603ull;
    const rt::DisplayObject& s = *vSocle;
    rt::Matrix m = linearPart(s);
    for (double v : {m.a, m.b, m.c, m.d}) mix(h, bits(v));
    rt::ColorTransform ct = s.colorTransform();
    for (double v : {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier, ct.redOffset,
                     ct.greenOffset, ct.blueOffset, ct.alphaOffset})
        mix(h, bits(v));
    if (auto* clip = dynamic_cast<const rt::MovieClip*>(&s)) mix(h, static_cast<uint64_t>(clip->currentFrame()));
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&s))
        for (const auto& child : c->children()) mix(h, PersoCache::signature(*child));
    return h;
}

rt::Rectangle SocleView::contentBounds() const {
    if (!vSocle || !vSocle->visible()) return {};
    return vSocle->matrix().transformRect(vSocle->getBounds(vSocle.get()));
}

void SocleView::refresh(double pScale) const {
    uint64_t now = look();
    // A null bitmap never counts as cached, so a pedestal that was empty or too large is tried
    // again at the next call.
    if (vBitmap && now == vLook && pScale == vScale) return;
    vLook = now;
    vScale = pScale;
    vArea = linearPart(*vSocle).transformRect(vSocle->getBounds(vSocle.get()));
    vBitmap = nullptr;
    if (vArea.isEmpty()) return;
    // The two extra pixels leave a clear border of one pixel on each side: a width of 40.3 at
    // scale 2 gives 81 + 2 = 83.
    int w = int(std::ceil(vArea.width * pScale)) + 2, h = int(std::ceil(vArea.height * pScale)) + 2;
    if (w > rt::BitmapData::kMaxSide || h > rt::BitmapData::kMaxSide) return;
    vBitmap = std::make_shared<rt::BitmapData>(w, h, true, 0);
    rt::Matrix m = linearPart(*vSocle);
    m.translate(-vArea.x, -vArea.y);
    m.scale(pScale, pScale);
    m.translate(1, 1);
    vBitmap->draw(*vSocle, m);
    ++vRedraws;
}

void SocleView::renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions&) const {
    if (!vSocle || !vSocle->visible()) return;
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    // The bitmap is drawn at the scale it is shown at, in quarter steps.
    double s = std::sqrt(std::abs(cm.xx * cm.yy - cm.xy * cm.yx));
    // Rounding up to quarter steps lets small zoom changes share one bitmap: 1.1 and 1.2 both use
    // 1.25. The result stays between 0.25 and 8.
    s = std::clamp(std::ceil(s * 4) / 4, 0.25, 8.0);
    refresh(s);
    if (!vBitmap) return;
    cairo_surface_t* src = vBitmap->surface();
    // A colour change is applied to a copy, so the cached bitmap stays untinted. The copy already
    // carries the alpha, is painted in full and is freed at the end.
    bool own = !ct.isAlphaOnly();
    if (own) src = rt::Renderer::transformedCopy(src, ct);
    rt::Matrix at = vSocle->matrix();
    cairo_save(cr);
    // The bitmap goes to the pedestal's current position plus the offset of its area; the last
    // translate, in bitmap pixels, takes off the one-pixel border that refresh added.
    cairo_translate(cr, at.tx + vArea.x, at.ty + vArea.y);
    cairo_scale(cr, 1 / s, 1 / s);
    cairo_translate(cr, -1, -1);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (own || ct.alphaMultiplier >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, std::max(0.0, ct.alphaMultiplier));
    cairo_restore(cr);
    if (own) cairo_surface_destroy(src);
}

}  // namespace match
