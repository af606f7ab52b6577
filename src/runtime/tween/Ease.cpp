/*
 * Computes easing curves as stateless functions of progress. The power curves share three helpers,
 * and the bounce curves all derive from bounceOut by mirroring. The in-out forms squeeze two
 * half-size curves together so that they meet at 0.5.
 */
#include "runtime/tween/Ease.h"

#include <algorithm>
#include <numbers>

namespace rt {

namespace {
constexpr double PI = std::numbers::pi;
constexpr double BACK = 1.70158;

double powIn(double t, int n) { return std::pow(t, n); }
// The "in" curve turned by half a circle: progress is counted back from the end and the result
// subtracted from 1.
double powOut(double t, int n) { return 1 - std::pow(1 - t, n); }
// With n = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
double powInOut(double t, int n) { return t < 0.5 ? std::pow(2 * t, n) / 2 : 1 - std::pow(2 * (1 - t), n) / 2; }
}  // namespace

double Ease::linear(double t) { return t; }
double Ease::quadIn(double t) { return powIn(t, 2); }
double Ease::quadOut(double t) { return powOut(t, 2); }
double Ease::quadInOut(double t) { return powInOut(t, 2); }
double Ease::cubicIn(double t) { return powIn(t, 3); }
double Ease::cubicOut(double t) { return powOut(t, 3); }
double Ease::cubicInOut(double t) { return powInOut(t, 3); }
double Ease::quartIn(double t) { return powIn(t, 4); }
double Ease::quartOut(double t) { return powOut(t, 4); }
double Ease::quartInOut(double t) { return powInOut(t, 4); }
double Ease::quintIn(double t) { return powIn(t, 5); }
double Ease::quintOut(double t) { return powOut(t, 5); }
double Ease::quintInOut(double t) { return powInOut(t, 5); }

double Ease::sineIn(double t) { return 1 - std::cos(t * PI / 2); }
double Ease::sineOut(double t) { return std::sin(t * PI / 2); }
double Ease::sineInOut(double t) { return -(std::cos(PI * t) - 1) / 2; }

// The power alone would give about 0.001 at t = 0, so the end point is returned exactly; expoOut
// does the same at 1.
double Ease::expoIn(double t) { return t <= 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double Ease::expoOut(double t) { return t >= 1 ? 1 : 1 - std::pow(2, -10 * t); }
double Ease::expoInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}

// The floor of 0 keeps sqrt from returning NaN when t lies slightly above 1.
double Ease::circIn(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }
double Ease::circOut(double t) { return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1))); }
double Ease::circInOut(double t) {
    return t < 0.5 ? (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2
                   : (std::sqrt(std::max(0.0, 1 - (2 * t - 2) * (2 * t - 2))) + 1) / 2;
}

// Dips below 0 first: t = 0.5 gives about -0.088.
double Ease::backIn(double t) { return t * t * ((BACK + 1) * t - BACK); }
double Ease::backOut(double t) {
    double u = t - 1;
    return u * u * ((BACK + 1) * u + BACK) + 1;
}
double Ease::backInOut(double t) {
    const double s = BACK * 1.525;
    double u = t * 2;
    if (u < 1) return u * u * ((s + 1) * u - s) / 2;
    // Shifts the second half to run from -1 to 0, where it ends at exactly 1.
    u -= 2;
    return (u * u * ((s + 1) * u + s) + 2) / 2;
}

double Ease::elasticIn(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A shift of a quarter period puts the sine at its peak where u is 0, so the curve arrives at
    // 1 without a jump.
    const double p = 0.3, s = p / 4;
    double u = t - 1;
    return -(std::pow(2, 10 * u) * std::sin((u - s) * 2 * PI / p));
}
double Ease::elasticOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * PI / p) + 1;
}
double Ease::elasticInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double p = 0.3 * 1.5, s = p / 4;
    double u = t * 2 - 1;
    // Both branches give 0.5 at u = 0, so the halves join.
    if (u < 0) return -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * PI / p);
    return std::pow(2, -10 * u) * std::sin((u - s) * 2 * PI / p) * 0.5 + 1;
}

double Ease::bounceOut(double t) {
    // n equals d squared, so the first arc reaches exactly 1 at t = 1/d. The later arcs are
    // centred on 1.5/d, 2.25/d and 2.625/d, and their added constants bring them back to 1 at both
    // ends.
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
double Ease::bounceIn(double t) { return 1 - bounceOut(1 - t); }
double Ease::bounceInOut(double t) { return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2; }

}  // namespace rt
