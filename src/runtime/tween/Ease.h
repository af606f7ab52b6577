#pragma once
// The standard easing equations as functions of progress: each maps t in [0, 1] to a
// ratio that starts at 0 and ends at 1 (back and elastic overshoot in between).
// The default ease of the tween engine is quadOut, a gentle slow-down at the end.
#include <cmath>

namespace rt {

using EaseFn = double (*)(double);

struct Ease {
    static double linear(double t);
    static double quadIn(double t);
    static double quadOut(double t);
    static double quadInOut(double t);
    static double cubicIn(double t);
    static double cubicOut(double t);
    static double cubicInOut(double t);
    static double quartIn(double t);
    static double quartOut(double t);
    static double quartInOut(double t);
    static double quintIn(double t);
    static double quintOut(double t);
    static double quintInOut(double t);
    static double sineIn(double t);
    static double sineOut(double t);
    static double sineInOut(double t);
    static double expoIn(double t);
    static double expoOut(double t);
    static double expoInOut(double t);
    static double circIn(double t);
    static double circOut(double t);
    static double circInOut(double t);
    static double backIn(double t);  // overshoot 1.70158
    static double backOut(double t);
    static double backInOut(double t);
    static double elasticIn(double t);  // amplitude 1, period 0.3
    static double elasticOut(double t);
    static double elasticInOut(double t);
    static double bounceIn(double t);
    static double bounceOut(double t);
    static double bounceInOut(double t);

    static constexpr EaseFn DEFAULT = &quadOut;

    // The classic form (time, begin, change, duration) used by hand-written animations.
    static double apply(EaseFn ease, double t, double b, double c, double d) {
        return d <= 0 ? b + c : b + c * ease(t / d);
    }
};

}  // namespace rt
