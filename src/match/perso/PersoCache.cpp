#include "match/perso/PersoCache.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/render/Renderer.h"

namespace match {

namespace {

// FNV-1a over the bytes of values.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
};

void hashTree(const rt::DisplayObject& o, Hash& h) {
    h.add(o.visible());
    if (!o.visible()) return;
    rt::Matrix m = o.matrix();
    h.add(m.a), h.add(m.b), h.add(m.c), h.add(m.d), h.add(m.tx), h.add(m.ty);
    rt::ColorTransform ct = o.colorTransform();
    h.add(ct.redMultiplier), h.add(ct.greenMultiplier), h.add(ct.blueMultiplier), h.add(ct.alphaMultiplier);
    h.add(ct.redOffset), h.add(ct.greenOffset), h.add(ct.blueOffset), h.add(ct.alphaOffset);
    h.add(static_cast<const void*>(o.mask().get()));
    if (auto* clip = dynamic_cast<const rt::MovieClip*>(&o)) h.add(clip->currentFrame());
    if (auto* sprite = dynamic_cast<const rt::Sprite*>(&o)) h.add(sprite->graphics().version());
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o)) {
        h.add(c->numChildren());
        for (const auto& child : c->children()) {
            h.add(static_cast<const void*>(child.get()));
            hashTree(*child, h);
        }
    }
}

}  // namespace

PersoCache::PersoCache(std::shared_ptr<rt::DisplayObject> pFigure) : vFigure(std::move(pFigure)) {}

uint64_t PersoCache::signature(const rt::DisplayObject& pObject) {
    Hash h;
    hashTree(pObject, h);
    return h.h;
}

rt::Rectangle PersoCache::contentBounds() const {
    if (!vFigure || !vFigure->visible()) return {};
    return vFigure->matrix().transformRect(vFigure->getBounds(vFigure.get()));
}

bool PersoCache::hitTestContent(double x, double y) const { return contentBounds().contains(x, y); }

void PersoCache::refresh(double pScale) const {
    uint64_t sig = signature(*vFigure);
    if (vBitmap && sig == vSignature && pScale == vScale) return;
    vSignature = sig;
    vScale = pScale;
    vArea = contentBounds();
    vBitmap = nullptr;
    if (vArea.isEmpty()) return;
    int w = int(std::ceil(vArea.width * pScale)) + 2, h = int(std::ceil(vArea.height * pScale)) + 2;
    if (w > rt::BitmapData::kMaxSide || h > rt::BitmapData::kMaxSide) return;
    vBitmap = std::make_shared<rt::BitmapData>(w, h, true, 0);
    rt::Matrix m = vFigure->matrix();
    m.translate(-vArea.x, -vArea.y);
    m.scale(pScale, pScale);
    m.translate(1, 1);
    vBitmap->draw(*vFigure, m);
    ++vRedraws;
}

void PersoCache::renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions&) const {
    if (!vFigure || !vFigure->visible()) return;
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    // Draw the bitmap at the scale it is shown at, in quarter steps so that small changes of
    // scale (a squash, a tween) reuse it.
    double s = std::sqrt(std::abs(cm.xx * cm.yy - cm.xy * cm.yx));
    s = std::clamp(std::ceil(s * 4) / 4, 0.25, 8.0);
    refresh(s);
    if (!vBitmap) return;
    cairo_surface_t* src = vBitmap->surface();
    bool own = !ct.isAlphaOnly();
    if (own) src = rt::Renderer::transformedCopy(src, ct);
    cairo_save(cr);
    cairo_translate(cr, vArea.x, vArea.y);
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
