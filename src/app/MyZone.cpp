/*
 * Tests a probe point against a zone placed at its owner's position, with the half sizes or
 * squared radius worked out once at construction.
 */
#include "app/MyZone.h"

#include "app/MyTouch.h"
#include "runtime/value/Numbers.h"

// For a disc the width is the diameter and the height is unused: width 80 gives a squared radius
// of 1600. Derived values a type does not use stay NaN, and later writes to vWidth or vHeight do
// not refresh them.
MyZone::MyZone(int type, int width, int height)
    : vType(type), vWidth(width), vHeight(height), vWidthHalf(rt::NaN), vHeightHalf(rt::NaN), vRadius2(rt::NaN) {
    if (static_cast<uint32_t>(type) == TYPE_RADIAL) {
        vRadius2 = (width * 0.5) * (width * 0.5);
    } else {
        vWidthHalf = width * 0.5;
        vHeightHalf = height * 0.5;
    }
}

bool MyZone::isHit(const MyTouch& owner, const MyTouch& probe) const {
    switch (static_cast<uint32_t>(vType)) {
        case TYPE_CENTER:
            return owner.x - vWidthHalf <= probe.x && probe.x <= owner.x + vWidthHalf &&
                   owner.y - vHeightHalf <= probe.y && probe.y <= owner.y + vHeightHalf;
        case TYPE_TOPLEFT:
            return owner.x <= probe.x && probe.x <= owner.x + vWidth && owner.y <= probe.y &&
                   probe.y <= owner.y + vHeight;
        case TYPE_RADIAL: {
            double dx = owner.x - probe.x, dy = owner.y - probe.y;
            return dx * dx + dy * dy <= vRadius2;
        }
        default:
            return true;
    }
}
