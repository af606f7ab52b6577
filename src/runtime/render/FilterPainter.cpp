/*
 * Rewrites the pixels of an image surface in place, one filter after another, so a later filter
 * works on what the earlier ones left. Blur runs over four float planes, one per channel. Glow and
 * shadow derive a coverage plane from the object's alpha, and bevel derives two; compose then
 * tints such a plane and merges it with the pixels. A caller that wants room for the spread asks
 * for the padding before it makes the surface.
 */
#include "runtime/render/FilterPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace rt {

namespace {

using Plane = std::vector<float>;

// One box pass of half-width h along rows (horizontal) or columns; edges read as 0.
void boxPass(Plane& p, int w, int h, int half, bool horizontal) {
    if (half <= 0) return;
    int len = horizontal ? w : h, lines = horizontal ? h : w;
    // The results overwrite the plane, while the moving sum still needs the old values, so the
    // line is copied first.
    std::vector<float> line(len);
    float norm = 1.0f / float(2 * half + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& { return horizontal ? p[size_t(l) * w + i] : p[size_t(i) * w + l]; };
        for (int i = 0; i < len; ++i) line[i] = at(i);
        float sum = 0;
        for (int i = -half; i <= half; ++i)
            if (i >= 0 && i < len) sum += line[i];
        for (int i = 0; i < len; ++i) {
            at(i) = sum * norm;
            // The window for i covers i - half to i + half; moving on drops the first and takes in
            // the next, so the cost does not grow with the radius.
            int out = i - half, in = i + half + 1;
            if (out >= 0) sum -= line[out];
            if (in < len) sum += line[in];
        }
    }
}

void blurPlane(Plane& p, int w, int h, double blurX, double blurY, int quality) {
    // Radii beyond the picture blur no further; non-numbers do not blur.
    auto half = [](double blur, int len) {
        // A blur of 5 gives half 2, a window of 5 pixels, and anything below 2 gives 0. The limit
        // comes before the conversion to int, which a huge value would overflow.
        return std::isfinite(blur) && blur > 0 ? int(std::min(std::floor(blur / 2), double(len))) : 0;
    };
    int hx = half(blurX, w), hy = half(blurY, h);
    // Repeated box passes approach a smooth bell shape. A quality of 0 still makes one pass.
    int passes = std::clamp(quality, 1, 15);
    for (int i = 0; i < passes; ++i) {
        boxPass(p, w, h, hx, true);
        boxPass(p, w, h, hy, false);
    }
}

// Direct access to the pixels while this object lives: cairo's pending drawing is flushed before
// the data is read, and cairo is told of the changes on destruction. The surface is not owned and
// must outlive this.
struct Image {
    cairo_surface_t* s;
    int w, h, stride;
    unsigned char* data;
    explicit Image(cairo_surface_t* surf) : s(surf) {
        cairo_surface_flush(s);
        w = cairo_image_surface_get_width(s);
        h = cairo_image_surface_get_height(s);
        stride = cairo_image_surface_get_stride(s);
        data = cairo_image_surface_get_data(s);
    }
    // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
    uint32_t& px(int x, int y) { return reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x]; }
    ~Image() { cairo_surface_mark_dirty(s); }
};

Plane alphaPlane(Image& img) {
    Plane a(size_t(img.w) * img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) a[size_t(y) * img.w + x] = float(img.px(x, y) >> 24) / 255.0f;
    return a;
}

// Reads outside the picture count as transparent, which lets shadow and bevel read at shifted
// places without checks of their own.
float sample(const Plane& p, int w, int h, int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return p[size_t(y) * w + x];
}

// Rounds to the nearest byte: 0.5 becomes 128. Negative values and NaN fail the comparison and
// become 0.
uint32_t pack(float a, float r, float g, float b) {
    auto c = [](float v) { return v > 0 ? uint32_t(std::min(v, 1.0f) * 255.0f + 0.5f) : 0u; };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

void unpack(uint32_t p, float& a, float& r, float& g, float& b) {
    a = float(p >> 24) / 255.0f;
    r = float((p >> 16) & 0xFF) / 255.0f;
    g = float((p >> 8) & 0xFF) / 255.0f;
    b = float(p & 0xFF) / 255.0f;
}

// The channels are blurred as they are stored, premultiplied, so transparent pixels bring no
// colour into their neighbours.
void applyBlur(Image& img, const BlurFilter& f) {
    size_t n = size_t(img.w) * img.h;
    Plane ch[4];
    for (auto& c : ch) c.resize(n);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            size_t i = size_t(y) * img.w + x;
            unpack(img.px(x, y), ch[0][i], ch[1][i], ch[2][i], ch[3][i]);
        }
    for (auto& c : ch) blurPlane(c, img.w, img.h, f.blurX, f.blurY, f.quality);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            size_t i = size_t(y) * img.w + x;
            // A premultiplied colour may not exceed its alpha; the cap removes what rounding in
            // the separate planes could add.
            img.px(x, y) = pack(ch[0][i], std::min(ch[1][i], ch[0][i]), std::min(ch[2][i], ch[0][i]),
                                std::min(ch[3][i], ch[0][i]));
        }
}

// A coloured layer from a coverage plane, combined with the original pixels.
// mode: 0 under the object (outer), 1 over the object inside it (inner).
void compose(Image& img, const Plane& cover, uint32_t color, bool inner, bool knockout, bool hideObject) {
    float cr = float((color >> 16) & 0xFF) / 255.0f, cg = float((color >> 8) & 0xFF) / 255.0f,
          cb = float(color & 0xFF) / 255.0f;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float a, r, g, b;
            unpack(img.px(x, y), a, r, g, b);
            float la = cover[size_t(y) * img.w + x];
            float oa, orr, og, ob;
            if (inner) {
                // An inner layer is limited to where the object itself has alpha.
                la *= a;
                if (knockout) {
                    oa = la;
                    orr = cr * la;
                    og = cg * la;
                    ob = cb * la;
                } else {
                    oa = a;
                    orr = cr * la + r * (1 - la);
                    og = cg * la + g * (1 - la);
                    ob = cb * la + b * (1 - la);
                }
            } else if (knockout) {
                // The layer stays just where the object does not cover it, and the object itself
                // is left out.
                float k = la * (1 - a);
                oa = k;
                orr = cr * k;
                og = cg * k;
                ob = cb * k;
            } else if (hideObject) {
                // The layer stands alone, also where the object was. Knockout is tested first and
                // wins when both are set.
                oa = la;
                orr = cr * la;
                og = cg * la;
                ob = cb * la;
            } else {
                // The layer lies beneath the object and shows through as far as the object is
                // transparent: with a at 0.5 and la at 1, half of the layer's colour is added and
                // the alpha becomes 1.
                oa = a + la * (1 - a);
                orr = r + cr * la * (1 - a);
                og = g + cg * la * (1 - a);
                ob = b + cb * la * (1 - a);
            }
            img.px(x, y) = pack(oa, orr, og, ob);
        }
}

// Coverage of a glow or shadow: the blurred alpha, shifted, scaled by strength and alpha.
Plane coverage(const Plane& alpha, int w, int h, double blurX, double blurY, int quality, double strength,
               double layerAlpha, int dx, int dy, bool inner) {
    Plane p(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Reading at x - dx moves the layer by +dx. An inner layer starts from the inverse, so
            // it grows inwards from the object's edge.
            float v = sample(alpha, w, h, x - dx, y - dy);
            p[size_t(y) * w + x] = inner ? 1 - v : v;
        }
    blurPlane(p, w, h, blurX, blurY, quality);
    const float layer = static_cast<float>(std::clamp(layerAlpha, 0.0, 1.0));
    // Strength works before the limit and the layer's alpha after it: with strength 2 and alpha
    // 0.5, a blurred 0.6 is cut to 1 and ends at 0.5.
    for (auto& v : p) v = std::clamp(static_cast<float>(static_cast<double>(v) * strength), 0.0f, 1.0f) * layer;
    return p;
}

// A pixel offset within the picture (a non-number is no offset).
int offset(double v, int len) {
    if (!std::isfinite(v)) return 0;
    // A shift by the whole length already moves everything out of the picture, so larger ones are
    // cut there, which also keeps the rounding within int.
    return int(std::lround(std::clamp(v, -double(len), double(len))));
}

void applyGlow(Image& img, const GlowFilter& f) {
    Plane a = alphaPlane(img);
    Plane c = coverage(a, img.w, img.h, f.blurX, f.blurY, f.quality, f.strength, f.alpha, 0, 0, f.inner);
    compose(img, c, f.color, f.inner, f.knockout, false);
}

void applyShadow(Image& img, const DropShadowFilter& f) {
    double rad = f.angle * std::numbers::pi / 180.0;
    // The angle is in degrees and y grows downwards: distance 4 at 90 gives dx 0 and dy 4, a
    // shadow straight below.
    int dx = offset(f.distance * std::cos(rad), img.w), dy = offset(f.distance * std::sin(rad), img.h);
    Plane a = alphaPlane(img);
    Plane c = coverage(a, img.w, img.h, f.blurX, f.blurY, f.quality, f.strength, f.alpha, dx, dy, f.inner);
    compose(img, c, f.color, f.inner, f.knockout, f.hideObject);
}

void applyBevel(Image& img, const BevelFilter& f) {
    double rad = f.angle * std::numbers::pi / 180.0;
    int dx = offset(f.distance * std::cos(rad), img.w), dy = offset(f.distance * std::sin(rad), img.h);
    Plane a = alphaPlane(img);
    Plane blurred = a;
    blurPlane(blurred, img.w, img.h, f.blurX, f.blurY, f.quality);
    size_t n = a.size();
    Plane hl(n), sh(n);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Edges facing the light (against the distance direction) take the highlight.
            float d = sample(blurred, img.w, img.h, x + dx, y + dy) - sample(blurred, img.w, img.h, x - dx, y - dy);
            float s = float(f.strength);
            size_t i = size_t(y) * img.w + x;
            // The sign of the difference picks the plane, so a pixel gets highlight or shadow but
            // not both; flat areas give 0 and get neither.
            hl[i] = std::clamp(d * s, 0.0f, 1.0f) * float(f.highlightAlpha);
            sh[i] = std::clamp(-d * s, 0.0f, 1.0f) * float(f.shadowAlpha);
        }
    bool inner = f.type != "outer";
    if (f.type == "full") {
        compose(img, sh, f.shadowColor, false, false, false);
        compose(img, hl, f.highlightColor, false, false, false);
        return;
    }
    compose(img, sh, f.shadowColor, inner, f.knockout, false);
    compose(img, hl, f.highlightColor, inner, false, false);
}

}  // namespace

bool FilterPainter::drawsAny(const FilterList& filters) {
    for (auto& f : filters)
        if (dynamic_cast<const BlurFilter*>(f.get()) || dynamic_cast<const GlowFilter*>(f.get()) ||
            dynamic_cast<const DropShadowFilter*>(f.get()) || dynamic_cast<const BevelFilter*>(f.get()))
            return true;
    return false;
}

int FilterPainter::padding(const FilterList& filters) {
    // Non-numbers and negative values add nothing.
    auto v = [](double x) { return std::isfinite(x) && x > 0 ? x : 0.0; };
    auto spread = [&](double bx, double by, int q, double dist) {
        // One pass reaches at most half the blur, so blur times passes is a generous bound. A
        // negative distance moves the layer just as far, hence the absolute value.
        return std::max(v(bx), v(by)) * std::clamp(q, 1, 15) + v(std::abs(dist));
    };
    double pad = 0;
    for (auto& f : filters) {
        // Spreads add up because a later filter spreads what an earlier one already widened. A
        // blur of 4 by 6 at quality 2 gives 12, a shadow of blur 4, quality 1 and distance 5 gives
        // 9, together 21, and the result is 22.
        if (auto* b = dynamic_cast<const BlurFilter*>(f.get())) pad += spread(b->blurX, b->blurY, b->quality, 0);
        else if (auto* g = dynamic_cast<const GlowFilter*>(f.get())) pad += spread(g->blurX, g->blurY, g->quality, 0);
        else if (auto* s = dynamic_cast<const DropShadowFilter*>(f.get()))
            pad += spread(s->blurX, s->blurY, s->quality, s->distance);
        else if (auto* e = dynamic_cast<const BevelFilter*>(f.get()))
            pad += spread(e->blurX, e->blurY, e->quality, e->distance);
    }
    return int(std::ceil(std::min(pad, 512.0))) + 1;
}

void FilterPainter::apply(cairo_surface_t* surface, const FilterList& filters) {
    // The pixel code relies on 32-bit pixels with alpha in the top byte; surfaces of other formats
    // are left unchanged.
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return;
    Image img(surface);
    for (auto& f : filters) {
        if (auto* b = dynamic_cast<const BlurFilter*>(f.get())) applyBlur(img, *b);
        else if (auto* g = dynamic_cast<const GlowFilter*>(f.get())) applyGlow(img, *g);
        else if (auto* s = dynamic_cast<const DropShadowFilter*>(f.get())) applyShadow(img, *s);
        else if (auto* v = dynamic_cast<const BevelFilter*>(f.get())) applyBevel(img, *v);
    }
}

}  // namespace rt
