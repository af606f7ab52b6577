/*
 * Keeps the pixels premultiplied in a Cairo surface and converts colours where callers read or
 * write them. Direct pixel access goes through row(), which flushes Cairo first; drawing goes
 * through a Cairo context or the Renderer. Once pixels have changed, each path ends in markDirty,
 * which takes a new version and then tells the watchers. A null surface_ marks a disposed bitmap,
 * and the methods test for it before touching pixels.
 */
#include "runtime/display/BitmapData.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/DisplayObject.h"
#include "runtime/platform/Trace.h"
#include "runtime/render/Renderer.h"

namespace rt {

// Rounds to the nearest value: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100. At alpha
// 0 the colour is lost, since every channel becomes 0.
uint32_t premultiply(uint32_t c) {
    uint32_t a = c >> 24;
    if (a == 255) return c;
    if (a == 0) return 0;
    auto ch = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
}

// Inverse of premultiply only up to rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199, not
// the 200 that went in. The cap at 255 covers channels that exceed their alpha.
uint32_t unpremultiply(uint32_t c) {
    uint32_t a = c >> 24;
    if (a == 255) return c;
    if (a == 0) return 0;
    auto ch = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
    return (a << 24) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
}

static int clampSide(int v, const char* what) {
    if (v >= 1 && v <= BitmapData::kMaxSide) return v;
    trace(std::string("BitmapData: ") + what + " " + std::to_string(v) + " clamped to 1..2048");
    return std::clamp(v, 1, BitmapData::kMaxSide);
}

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(clampSide(width, "width")), height_(clampSide(height, "height")), transparent_(transparent) {
    surface_ = cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width_, height_);
    // Needs the surface and both sides already set. It also gives the new bitmap its first version
    // through markDirty, as clamped sides are never empty.
    fillRect(rect(), fillColor);
}

BitmapData::~BitmapData() {
    if (surface_) cairo_surface_destroy(surface_);
}

void BitmapData::dispose() {
    if (!surface_) return;
    cairo_surface_destroy(surface_);
    // Cleared before markDirty, so that Cairo is not handed a destroyed surface and watchers
    // already see the bitmap as disposed. A second dispose returns early and reports nothing.
    surface_ = nullptr;
    width_ = height_ = 0;
    markDirty();
}

void BitmapData::markDirty() const {
    // Cairo must learn of pixels written behind its back before it next draws from the surface.
    // The version is renewed before the watchers run, so one that reads it sees the new value.
    if (surface_) cairo_surface_mark_dirty(surface_);
    version_ = ChangeClock::unique();
    // A watcher's reaction never adds or removes watchers (it only marks stamps).
    for (DisplayObject* w : watchers_) w->contentChanged();
}

void BitmapData::addWatcher(DisplayObject* object) const {
    if (object) watchers_.push_back(object);
}

// Erases a single entry, which is what makes the registrations counted; an unknown object is
// ignored.
void BitmapData::removeWatcher(DisplayObject* object) const {
    auto it = std::find(watchers_.begin(), watchers_.end(), object);
    if (it != watchers_.end()) watchers_.erase(it);
}

// The caller must have checked that the surface exists and that y is in range. The stride is in
// bytes, so the offset is added before the cast: 10 pixels wide, row 3 starts 120 bytes in.
uint32_t* BitmapData::row(int y) const {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_));
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    if (!inside(x, y)) return 0;
    uint32_t p = row(y)[x];
    // The top byte of an RGB24 pixel is unused and may hold anything, so alpha is forced to 255.
    if (!transparent_) return 0xFF000000u | (p & 0xFFFFFF);
    return unpremultiply(p);
}

uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

// Each call notifies all watchers, so a loop over many pixels reports once per pixel.
void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (!inside(x, y)) return;
    row(y)[x] = transparent_ ? premultiply(argb) : (0xFF000000u | (argb & 0xFFFFFF));
    markDirty();
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
    if (!inside(x, y)) return;
    uint32_t old = getPixel32(x, y);
    // Keeps the old alpha. On a fully transparent pixel the new colour therefore premultiplies to
    // 0 and nothing of it is stored.
    setPixel32(x, y, (old & 0xFF000000u) | (rgb & 0xFFFFFF));
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
    if (!surface_) {
        trace("BitmapData.fillRect: disposed bitmap");
        return;
    }
    // Whole pixels only: the rectangle is truncated like the platform's integer rectangles.
    Rectangle ir(std::trunc(r.x), std::trunc(r.y), std::trunc(r.width), std::trunc(r.height));
    // Position and size were truncated separately: x 1.7 with width 2.6 fills columns 1 and 2.
    // Clipping here keeps the raw writes below inside the surface.
    Rectangle c = ir.intersection(rect());
    if (c.isEmpty()) return;
    uint32_t v = transparent_ ? premultiply(argb) : (0xFF000000u | (argb & 0xFFFFFF));
    int x0 = int(c.x), y0 = int(c.y), x1 = int(c.right()), y1 = int(c.bottom());
    for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + x1, v);
    markDirty();
}

void BitmapData::copyPixels(const BitmapData& src, const Rectangle& sourceRect, const Point& destPoint,
                            bool mergeAlpha) {
    if (!surface_ || !src.surface_) {
        trace("BitmapData.copyPixels: disposed bitmap");
        return;
    }
    Rectangle sr(std::trunc(sourceRect.x), std::trunc(sourceRect.y), std::trunc(sourceRect.width),
                 std::trunc(sourceRect.height));
    // The offset from source to target coordinates is taken before clipping, so cut edges don't
    // shift the image. With source x -2, width 5 and target x 10, dx is 12; clipping leaves source
    // columns 0 to 2, which land on 12 to 14.
    int dx = int(std::trunc(destPoint.x)) - int(sr.x), dy = int(std::trunc(destPoint.y)) - int(sr.y);
    // Clip against both bitmaps.
    Rectangle s = sr.intersection(src.rect());
    Rectangle d(s.x + dx, s.y + dy, s.width, s.height);
    d = d.intersection(rect());
    if (d.isEmpty()) return;
    int x0 = int(d.x), y0 = int(d.y), w = int(d.width), h = int(d.height);
    // An opaque source has nothing to blend, so it takes the plain copy below. Cairo's default
    // operator is "over", and dx, dy place the source's origin in the target.
    if (mergeAlpha && src.transparent_) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_surface(cr, src.surface_, dx, dy);
        cairo_rectangle(cr, x0, y0, w, h);
        cairo_fill(cr);
        cairo_destroy(cr);
        markDirty();
        return;
    }
    for (int y = 0; y < h; ++y) {
        // Subtracting the offset turns the clipped target position back into a source position, so
        // both rectangles stay in step.
        const uint32_t* in = src.row(y0 + y - dy) + (x0 - dx);
        uint32_t* out = row(y0 + y) + x0;
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            if (!src.transparent_) p |= 0xFF000000u;
            // An opaque target keeps the colour and drops the alpha.
            out[x] = transparent_ ? p : (0xFF000000u | (unpremultiply(p) & 0xFFFFFF));
        }
    }
    markDirty();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    if (!surface_) {
        trace("BitmapData.clone: disposed bitmap");
        return std::make_shared<BitmapData>(1, 1, true, 0);
    }
    auto r = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
    // Source and copy have the same transparency, so stored values carry over without a rounding
    // loss. Watchers are not copied.
    r->copyPixels(*this, rect(), {0, 0});
    return r;
}

int BitmapData::compare(const BitmapData& o) const {
    // Tested first, because a disposed bitmap has sides of 0 and would otherwise report a size
    // difference.
    if (!surface_ || !o.surface_) return -2;
    if (width_ != o.width_) return -3;
    if (height_ != o.height_) return -4;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (getPixel32(x, y) != o.getPixel32(x, y)) return 1;
    return 0;
}

// With mask 0xFF000000, color 0 and findColor false, it finds the bounds of all pixels that are
// not fully transparent. The colour itself is not masked, so bits set outside the mask match no
// pixel.
Rectangle BitmapData::getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor) const {
    if (!surface_) return {};
    // Starting values lie outside the bitmap on the far side, so the first hit sets all four; maxX
    // still at -1 means no hit. Both ends are inclusive: hits at columns 3 and 7 give width 5.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* r = row(y);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = transparent_ ? unpremultiply(r[x]) : (0xFF000000u | (r[x] & 0xFFFFFF));
            bool match = (p & mask) == color;
            if (match != findColor) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

void BitmapData::draw(const DisplayObject& source, const Matrix& matrix,
                      const std::optional<ColorTransform>& colorTransform, BlendMode blendMode,
                      const std::optional<Rectangle>& clipRect, bool smoothing) {
    drawWithQuality(source, matrix, colorTransform, blendMode, clipRect, smoothing, "high");
}

void BitmapData::drawWithQuality(const DisplayObject& source, const Matrix& matrix,
                                 const std::optional<ColorTransform>& colorTransform, BlendMode blendMode,
                                 const std::optional<Rectangle>& clipRect, bool smoothing, const std::string& quality) {
    if (!surface_) {
        trace("BitmapData.draw: disposed bitmap");
        return;
    }
    // Flushed before the renderer writes and marked dirty after it, so watchers hear of one change
    // for the whole subtree.
    cairo_surface_flush(surface_);
    RenderOptions opt;
    opt.smoothing = smoothing;
    opt.quality = quality;
    Renderer::drawInto(surface_, source, matrix, colorTransform.value_or(ColorTransform()), blendMode, clipRect, opt);
    markDirty();
}

void BitmapData::draw(const BitmapData& source, const Matrix& matrix,
                      const std::optional<ColorTransform>& colorTransform, BlendMode blendMode,
                      const std::optional<Rectangle>& clipRect, bool smoothing) {
    if (!surface_ || !source.surface_) {
        trace("BitmapData.draw: disposed bitmap");
        return;
    }
    cairo_surface_flush(surface_);
    cairo_t* cr = cairo_create(surface_);
    // The context is new and untransformed, so the clip is in this bitmap's pixels and is not
    // affected by the matrix.
    if (clipRect) {
        cairo_rectangle(cr, clipRect->x, clipRect->y, clipRect->width, clipRect->height);
        cairo_clip(cr);
    }
    Renderer::setBlend(cr, blendMode);
    Renderer::paintBitmap(cr, source, matrix, colorTransform.value_or(ColorTransform()), smoothing);
    cairo_destroy(cr);
    markDirty();
}

bool BitmapData::savePNG(const std::string& path) const {
    if (!surface_) {
        trace("BitmapData.savePNG: disposed bitmap");
        return false;
    }
    cairo_surface_flush(surface_);
    cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        trace("BitmapData.savePNG: cannot write " + path + ": " + cairo_status_to_string(st));
        return false;
    }
    return true;
}

}  // namespace rt
