/*
 * Plain value classes that describe filters and can be copied through a base pointer. Each
 * concrete class derives from FilterBase with itself as the argument, which supplies clone(), and
 * adds its class name and public fields. Code holding a FilterList reads className() to learn the
 * type and then the fields. Nothing here checks or clamps a value.
 */
#pragma once
// Filters as data. Each filter is identified by its class name ("filters::BlurFilter", ...),
// which is what code that rescales filters switches on. Blur, Glow, DropShadow and Bevel are
// drawn by the renderer; the others are carried and copied but not drawn.
// Distances and blur radii are in stage pixels, not scaled by the object's transform.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;
    virtual std::string className() const = 0;
    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

using FilterList = std::vector<std::shared_ptr<BitmapFilter>>;
// A deep copy: filter lists are values, as on the platform.
FilterList cloneFilters(const FilterList& list);

// Self must be the concrete class itself, or the cast in clone() is invalid. A class derived
// further from, say, BlurFilter would inherit a clone() that yields a plain BlurFilter and loses
// the added fields.
template <class Self>
class FilterBase : public BitmapFilter {
public:
    std::shared_ptr<BitmapFilter> clone() const override {
        // Uses Self's copy constructor, so vectors and strings are duplicated and later changes to
        // one filter don't reach the other.
        return std::make_shared<Self>(static_cast<const Self&>(*this));
    }
};

class BlurFilter : public FilterBase<BlurFilter> {
public:
    // The radii default independently: BlurFilter(8) gives blurX 8 but leaves blurY at 4.
    BlurFilter(double bx = 4, double by = 4, int q = 1) : blurX(bx), blurY(by), quality(q) {}
    std::string className() const override { return "filters::BlurFilter"; }
    double blurX, blurY;
    int quality;
};

class GlowFilter : public FilterBase<GlowFilter> {
public:
    // The colour is 0xRRGGBB without an alpha byte; opacity is carried separately in alpha, as in
    // the other filters with a colour and an alpha.
    GlowFilter(uint32_t c = 0xFF0000, double a = 1, double bx = 6, double by = 6, double s = 2, int q = 1,
               bool in = false, bool ko = false)
        : color(c), alpha(a), blurX(bx), blurY(by), strength(s), quality(q), inner(in), knockout(ko) {}
    std::string className() const override { return "filters::GlowFilter"; }
    uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout;
};

class DropShadowFilter : public FilterBase<DropShadowFilter> {
public:
    // Many neighbouring parameters are numbers or flags that convert silently into one another, so
    // a swapped argument still compiles; the order here differs from GlowFilter, with distance and
    // angle before the colour.
    DropShadowFilter(double d = 4, double ang = 45, uint32_t c = 0, double a = 1, double bx = 4, double by = 4,
                     double s = 1, int q = 1, bool in = false, bool ko = false, bool hide = false)
        : distance(d),
          angle(ang),
          color(c),
          alpha(a),
          blurX(bx),
          blurY(by),
          strength(s),
          quality(q),
          inner(in),
          knockout(ko),
          hideObject(hide) {}
    std::string className() const override { return "filters::DropShadowFilter"; }
    double distance, angle;
    uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout, hideObject;
};

class BevelFilter : public FilterBase<BevelFilter> {
public:
    // The highlight and the shadow each have their own colour and alpha, while blur, strength and
    // quality are shared by both. The type string is stored as given.
    BevelFilter(double d = 4, double ang = 45, uint32_t hc = 0xFFFFFF, double ha = 1, uint32_t sc = 0, double sa = 1,
                double bx = 4, double by = 4, double s = 1, int q = 1, std::string t = "inner", bool ko = false)
        : distance(d),
          angle(ang),
          highlightColor(hc),
          highlightAlpha(ha),
          shadowColor(sc),
          shadowAlpha(sa),
          blurX(bx),
          blurY(by),
          strength(s),
          quality(q),
          type(std::move(t)),
          knockout(ko) {}
    std::string className() const override { return "filters::BevelFilter"; }
    double distance, angle;
    uint32_t highlightColor;
    double highlightAlpha;
    uint32_t shadowColor;
    double shadowAlpha, blurX, blurY, strength;
    int quality;
    std::string type;  // "inner", "outer" or "full"
    bool knockout;
};

// Gradient variants share their fields: colours, alphas and ratios (0..255) along the edge.
template <class Self>
class GradientFilterBase : public FilterBase<Self> {
public:
    // Filled in after construction, as there is no constructor taking values. The three vectors
    // start empty and their lengths are not tied to each other here.
    double distance = 4, angle = 45;
    std::vector<uint32_t> colors;
    std::vector<double> alphas, ratios;
    double blurX = 4, blurY = 4, strength = 1;
    int quality = 1;
    std::string type = "inner";
    bool knockout = false;
};

// Self is passed on through GradientFilterBase to FilterBase, so clone() makes this class and not
// the shared base.
class GradientBevelFilter : public GradientFilterBase<GradientBevelFilter> {
public:
    std::string className() const override { return "filters::GradientBevelFilter"; }
};

class GradientGlowFilter : public GradientFilterBase<GradientGlowFilter> {
public:
    std::string className() const override { return "filters::GradientGlowFilter"; }
};

class ColorMatrixFilter : public FilterBase<ColorMatrixFilter> {
public:
    // The identity matrix: the ones sit at indices 0, 6, 12 and 18, which is row * 5 + column on
    // the diagonal, and the fifth column stays 0.
    ColorMatrixFilter() : matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0} {}
    // Takes a vector of any length, so 20 entries are up to the caller; explicit keeps a bare
    // vector from turning into a filter.
    explicit ColorMatrixFilter(std::vector<double> m) : matrix(std::move(m)) {}
    std::string className() const override { return "filters::ColorMatrixFilter"; }
    std::vector<double> matrix;  // 4 x 5, row-major
};

class ConvolutionFilter : public FilterBase<ConvolutionFilter> {
public:
    std::string className() const override { return "filters::ConvolutionFilter"; }
    // Starts as a 0 by 0 matrix with no entries; the sizes and the vector are separate fields, so
    // changing one does not resize the other.
    int matrixX = 0, matrixY = 0;
    std::vector<double> matrix;
    double divisor = 1, bias = 0;
    bool preserveAlpha = true, clamp = true;
    uint32_t color = 0;
    double alpha = 0;
};

}  // namespace rt
