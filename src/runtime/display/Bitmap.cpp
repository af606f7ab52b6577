/*
 * Paints a shared pixel buffer as a display object and stays registered as its watcher, so that
 * pixel changes reach this object. renderContent takes the device matrix from the Cairo context,
 * snaps it if asked, and offers cached renders to paintShown first. paintShown keeps one filtered
 * copy in shown_ and returns false until the same view repeats, and then the bitmap is painted
 * directly.
 */
#include "runtime/display/Bitmap.h"

#include <cairo.h>

#include <cmath>

#include "runtime/render/RenderOptions.h"
#include "runtime/render/Renderer.h"

namespace rt {

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, std::string pixelSnapping, bool smoothing)
    : data_(std::move(data)), pixelSnapping_(std::move(pixelSnapping)), smoothing_(smoothing) {
    if (data_) data_->addWatcher(this);
}

// The buffer holds a plain pointer to this object and may outlive it, so a missed removal would
// leave markDirty calling a dead object.
Bitmap::~Bitmap() {
    if (data_) data_->removeWatcher(this);
}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> d) {
    if (d == data_) return;
    // Must come before the move, which may release the last reference to the old buffer. Watchers
    // are counted, so each add needs its own removal.
    if (data_) data_->removeWatcher(this);
    data_ = std::move(d);
    if (data_) data_->addWatcher(this);
    contentChanged();
}

void Bitmap::setSmoothing(bool v) {
    if (v == smoothing_) return;
    smoothing_ = v;
    contentChanged();
}

void Bitmap::setPixelSnapping(std::string v) {
    if (v == pixelSnapping_) return;
    pixelSnapping_ = std::move(v);
    contentChanged();
}

Rectangle Bitmap::contentBounds() const {
    if (!data_ || data_->disposed()) return {};
    return data_->rect();
}

bool Bitmap::hitTestContent(double x, double y) const {
    if (!data_ || data_->disposed()) return false;
    // Tests the rectangle only: fully transparent pixels count as hit too.
    return data_->rect().contains(x, y);
}

bool Bitmap::paintShown(cairo_t* cr, const Matrix& m, const ColorTransform& ct) const {
    // Only what costs filtering: whole-pixel copies are as cheap as the cache.
    bool aligned = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
    if (aligned || !ct.isAlphaOnly() || ct.alphaMultiplier <= 0) return false;
    // Splitting off whole pixels lets the cache survive whole-pixel moves: tx 10.25 and 13.25 both
    // leave 0.25. Floor keeps the rest in 0..1 for negatives too, so -0.25 gives -1 and 0.75.
    double wx = std::floor(m.tx), wy = std::floor(m.ty);
    Matrix at = m;
    at.tx -= wx;
    at.ty -= wy;
    Shown& s = shown_;
    bool same = s.version == data_->version() && s.smoothing == smoothing_ && s.at == at;
    if (!same) {
        s = Shown{data_->version(), at, smoothing_, 1, nullptr, 0, 0};
        return false;
    }
    // The first sighting stored 1 and painted directly; the second reaches 2 and builds the
    // pixels, so a view that changes every frame never pays for a cache.
    if (++s.frames < 2) return false;
    if (!s.pixels) {
        Rectangle r = at.transformRect(data_->rect());
        // One spare pixel on each side leaves room for filtered edges: a span of 0.25 to 20.75
        // gives x0 = -1 and w = 22 + 1 = 23.
        int x0 = int(std::floor(r.x)) - 1, y0 = int(std::floor(r.y)) - 1;
        int w = int(std::ceil(r.right())) + 1 - x0, h = int(std::ceil(r.bottom())) + 1 - y0;
        if (w <= 0 || h <= 0 || w > BitmapData::kMaxSide || h > BitmapData::kMaxSide) return false;
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* ic = cairo_create(img);
        Matrix local = at;
        local.tx -= x0;
        local.ty -= y0;
        // Filtered with a neutral colour transform; alpha is applied at the copy below, so a fade
        // reuses the same pixels.
        Renderer::paintBitmap(ic, *data_, local, ColorTransform(), smoothing_);
        cairo_destroy(ic);
        cairo_surface_flush(img);
        s.pixels.reset(img, cairo_surface_destroy);
        s.x = x0;
        s.y = y0;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s.pixels.get(), wx + s.x, wy + s.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    if (ct.alphaMultiplier < 1) cairo_paint_with_alpha(cr, ct.alphaMultiplier);
    else cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

void Bitmap::renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const {
    if (!data_ || data_->disposed()) return;
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    Matrix m(cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0);
    bool translationOnly = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
    // Rounding happens before the cache lookup, so an "always" bitmap that is turned has no
    // fractional offset and keeps its cache wherever it moves.
    if (pixelSnapping_ == "always" || (pixelSnapping_ == "auto" && translationOnly)) {
        m.tx = std::round(m.tx);
        m.ty = std::round(m.ty);
    }
    if (opt.cached && paintShown(cr, m, ct)) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    Renderer::paintBitmap(cr, *data_, m, ct, smoothing_);
    cairo_restore(cr);
}

}  // namespace rt
