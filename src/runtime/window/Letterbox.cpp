/*
 * Turns window and design sizes into one shared scale and whole-number offsets.
 */
#include "runtime/window/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace rt {

Letterbox Letterbox::fit(double windowW, double windowH, double designW, double designH) {
    Letterbox b;
    // Negated so that NaN fails too; the default scale of 1 keeps toDesignX from dividing by zero.
    if (!(windowW > 0) || !(windowH > 0) || !(designW > 0) || !(designH > 0)) return b;
    b.scale = std::min(windowW / designW, windowH / designH);
    b.offsetX = std::floor((windowW - designW * b.scale) / 2);
    b.offsetY = std::floor((windowH - designH * b.scale) / 2);
    return b;
}

}  // namespace rt
