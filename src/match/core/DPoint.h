#pragma once
// A point or vector of the field in doubles, with the few operations the lockstep arithmetic
// allows: the length is sqrt(x*x + y*y), never hypot.
#include <cmath>

#include "match/core/Determinism.h"

namespace match {

// Comparisons of a rounded square root with a bound m >= 0, decided from the squared length s
// whenever that is exact, so that the root is taken only when it can change the answer. The
// root is correctly rounded and monotonic: s below m*m (as rounded) means sqrt(s) <= m, and s
// above it means sqrt(s) >= m. Beyond m*m by a relative 2^-50 (more than the rounding of m*m
// and of the product can take back), the exact root already exceeds m by more than half a
// unit of m, so the rounded root is above m; below by as much, it is below m. The root itself
// decides the narrow band between, as it always did.
inline constexpr double ROOT_MARGIN = 0x1p-50;
inline bool rootAbove(double s, double m) {
    double m2 = m * m;
    if (s < m2) return false;
    if (s > m2 * (1 + ROOT_MARGIN)) return true;
    return std::sqrt(s) > m;
}
inline bool rootBelow(double s, double m) {
    double m2 = m * m;
    if (s > m2) return false;
    if (s < m2 * (1 - ROOT_MARGIN)) return true;
    return std::sqrt(s) < m;
}

struct DPoint {
    double x = 0;
    double y = 0;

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
