#pragma once
// A point or vector of the field in doubles, with the few operations the lockstep arithmetic
// allows: the length is sqrt(x*x + y*y), never hypot.
#include <cmath>

#include "match/core/Determinism.h"

namespace match {

// Comparisons of a rounded square root with a bound m >= 0, decided from the squared length s
// whenever that is exact, so that the root is taken only when it can change the answer. The
// root is correctly rounded and monotonic: s below m*m (as rounded) means sqrt(s) <= m, and s
// above it means sqrt(s) >= m; the root itself decides the rest, as it always did.
inline bool rootAbove(double s, double m) { return !(s < m * m) && std::sqrt(s) > m; }
inline bool rootBelow(double s, double m) { return !(s > m * m) && std::sqrt(s) < m; }

struct DPoint {
    double x = 0;
    double y = 0;

    double lengthSquared() const { return x * x + y * y; }
    double length() const { return std::sqrt(x * x + y * y); }
    bool longerThan(double m) const { return rootAbove(x * x + y * y, m); }
    bool shorterThan(double m) const { return rootBelow(x * x + y * y, m); }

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
