#pragma once
// Static helpers shared by the whole game: a seeded pseudo-random generator and a shuffle on
// it, angle arithmetic, a line intersection, an e-mail pattern test, a stopwatch, the date and
// time of the traces, the "bump" tweens and an object dump.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/Tweenable.h"
#include "runtime/value/Value.h"

namespace torvik {

class Toolz {
public:
    struct Pt {
        double x = 0;
        double y = 0;
        bool operator==(const Pt&) const = default;
    };

    static inline double vSeed = -1;
    static inline int vChrono = 0;
    // Where traceObject sends its lines: the shell routes it to its trace (Global::myTrace),
    // which sits above this library; none drops them.
    static inline std::function<void(std::string_view)> vTrace;

    // Random order, taking the elements out of the input (left empty).
    template <class T>
    static std::vector<T> shuffleTab(std::vector<T>& input) {
        std::vector<T> out;
        while (!input.empty()) {
            auto index = static_cast<size_t>(static_cast<double>(input.size()) * random());
            if (index >= input.size()) index = input.size() - 1;
            out.push_back(std::move(input[index]));
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(index));
        }
        return out;
    }
    static void setSeed(double seed) { vSeed = seed; }
    // Next value in [0, 1) of the seeded generator; seeded once from the host's random.
    static double random();
    static double limitAngle(double angle);
    static double diffAngle(double a, double b);
    static double diffAngleRadian(double a, double b);
    // Eases the object's rotation a divisor-th of the way towards target, the shorter way.
    static void smoothRotation(rt::DisplayObject& object, double target, double divisor = 5);
    // Rounds the positions of a display subtree (not the stage's own) to whole units.
    static void roundPositions(rt::DisplayObjectContainer& container);
    // Shrinks the font of the whole text one point at a time, moving the field down by 0.5
    // each time, until the text fits (or the size is down to TEXT_MIN_SIZE).
    static void textReduce(rt::TextField& field);
    static constexpr int TEXT_MIN_SIZE = 1;
    static std::string trim(std::string_view text);
    static std::optional<Pt> lineIntersectLine(Pt A, Pt B, Pt E, Pt F, bool asSegments = true);
    static bool isValidEmail(const std::string& text);
    static void chronoStart();
    static std::string chronoTrace(const std::string& label = "");
    static std::string getDate(bool withDate = true);

    // One bump (0.2 s up to scale 1.2 and back) or three; the object ends at scale 1.
    template <class T>
    static void doBumpOnce(T* object) {
        bump(object, 1);
    }
    template <class T>
    static void doBump(T* object) {
        bump(object, 5);
    }

    static void traceObject(const rt::Value& object);
    static void traceObjectInside(const rt::Value& object, int depth);

    // A real number in [a, b) from the host's uniform random number.
    double randomInt(double a, double b) const;

private:
    template <class T>
    static void bump(T* object, int repeats) {
        if (object == nullptr) return;
        rt::Tween::killTweensOf(rt::TweenTarget(object));
        object->setTweenProperty("scaleX", 1);
        object->setTweenProperty("scaleY", 1);
        rt::Tween::to(rt::TweenTarget(object), 0.2,
                      rt::TweenVars().set("scaleX", 1.2).set("scaleY", 1.2).withRepeat(repeats, true));
    }
    static void traceObjectInside(const rt::Value& object, int depth, std::vector<const void*>& path);
};

}  // namespace torvik
