/*
 * Combines and applies per-channel multipliers and offsets. Values stay unclamped doubles while
 * transforms are combined and are limited to bytes only when a colour is produced.
 */
#include "runtime/geom/ColorTransform.h"

#include <algorithm>
#include <cmath>

#include "runtime/value/Numbers.h"

namespace rt {

// Offsets may lie outside the byte range: 300 reads as 255 and -20 as 0.
uint32_t ColorTransform::color() const {
    auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(toInt(v), 0, 255)); };
    return (ch(redOffset) << 16) | (ch(greenOffset) << 8) | ch(blueOffset);
}

// Alpha's multiplier and offset are left as they were.
void ColorTransform::setColor(uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
}

// Offsets come first because they need the old multipliers. Outer ×0.5 +10 with inner ×2 +20 gives
// ×1 +20: an input of 100 becomes 220, then 120, either way.
void ColorTransform::concat(const ColorTransform& in) {
    redOffset += redMultiplier * in.redOffset;
    greenOffset += greenMultiplier * in.greenOffset;
    blueOffset += blueMultiplier * in.blueOffset;
    alphaOffset += alphaMultiplier * in.alphaOffset;
    redMultiplier *= in.redMultiplier;
    greenMultiplier *= in.greenMultiplier;
    blueMultiplier *= in.blueMultiplier;
    alphaMultiplier *= in.alphaMultiplier;
}

bool ColorTransform::isIdentity() const { return *this == ColorTransform(); }

// The alpha multiplier is not tested, so the identity qualifies too.
bool ColorTransform::isAlphaOnly() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && redOffset == 0 && greenOffset == 0 &&
           blueOffset == 0 && alphaOffset == 0;
}

uint32_t ColorTransform::apply(uint32_t argb) const {
    // Non-numbers read as 0 rather than reaching a conversion they would break.
    auto ch = [](double v) { return v > 0 ? static_cast<uint32_t>(std::min(v, 255.0) + 0.5) & 0xFF : 0u; };
    // Results are rounded to nearest: 101 × 0.5 is 50.5 and becomes 51.
    double a = (argb >> 24) & 0xFF, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (ch(a * alphaMultiplier + alphaOffset) << 24) | (ch(r * redMultiplier + redOffset) << 16) |
           (ch(g * greenMultiplier + greenOffset) << 8) | ch(b * blueMultiplier + blueOffset);
}

}  // namespace rt
