#pragma once
// A colour transform: each channel c' = c × multiplier + offset, clamped to 0..255
// (alpha offsets too). Channels are unpremultiplied while the transform applies.
#include <algorithm>
#include <cstdint>
#include <string>

namespace rt {

struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    ColorTransform() = default;
    ColorTransform(double rm, double gm, double bm, double am, double ro = 0, double go = 0, double bo = 0,
                   double ao = 0)
        : redMultiplier(rm),
          greenMultiplier(gm),
          blueMultiplier(bm),
          alphaMultiplier(am),
          redOffset(ro),
          greenOffset(go),
          blueOffset(bo),
          alphaOffset(ao) {}

    // The RGB offsets as one colour; setting it makes the multipliers 0 (a flat tint).
    uint32_t color() const;
    void setColor(uint32_t rgb);

    // this = `inner` applied first, then this (so a parent's transform concatenated with
    // its child's gives what the child shows on screen).
    void concat(const ColorTransform& inner);
    ColorTransform concatenated(const ColorTransform& inner) const {
        ColorTransform r = *this;
        r.concat(inner);
        return r;
    }
    bool isIdentity() const;
    // Only alpha is scaled: no tint, no offsets.
    bool isAlphaOnly() const;
    // Transforms one unpremultiplied ARGB colour.
    uint32_t apply(uint32_t argb) const;
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace rt
