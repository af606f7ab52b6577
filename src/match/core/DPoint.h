#pragma once
// A point or vector of the field in doubles, with the few operations the lockstep arithmetic
// allows: the length is sqrt(x*x + y*y), never hypot.
#include <cmath>

#include "match/core/Determinism.h"

namespace match {

struct DPoint {
    double x = 0;
    double y = 0;

    double length() const { return std::sqrt(x * x + y * y); }

    // Scales the vector to length l; a zero vector stays as it is.
    void normalize(double l) {
        double len = length();
        if (len > 0) {
            double k = l / len;
            x = k * x;
            y = k * y;
        }
    }

    static double distance(const DPoint& a, const DPoint& b) {
        DPoint d{a.x - b.x, a.y - b.y};
        return d.length();
    }

    bool operator==(const DPoint&) const = default;
};

}  // namespace match
