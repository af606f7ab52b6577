#pragma once
// A hit zone that a touch point can carry: a rectangle centred on the point or anchored at its
// top-left corner, or a disc around it. Bounds are included.
#include <cstdint>

class MyTouch;

class MyZone {
public:
    static constexpr uint32_t TYPE_CENTER = 1;
    static constexpr uint32_t TYPE_TOPLEFT = 2;
    static constexpr uint32_t TYPE_RADIAL = 3;

    MyZone(int type, int width, int height = 0);

    int vType;
    double vWidth, vHeight, vWidthHalf, vHeightHalf, vRadius2;

    // Whether the probe lies in the zone placed at the owner's position; an unknown type
    // accepts every probe.
    bool isHit(const MyTouch& owner, const MyTouch& probe) const;
};
