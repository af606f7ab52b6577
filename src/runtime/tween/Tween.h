#pragma once
// The tweening engine's interface for game code, on the current host's engine:
//   Tween::to(clip, 0.3, TweenVars().set("alpha", 0).withEase(Ease::quadIn));
//   Tween::delayedCall(0.1, this, [this] { next(); });
// Durations and delays are in seconds. Starting a tween or a delayed call without a current
// host throws std::logic_error; the other calls find nothing to kill (0, false).
#include "runtime/tween/TweenEngine.h"

namespace rt {

struct Tween {
    static TweenId to(TweenTarget target, double seconds, TweenVars vars);
    static TweenId from(TweenTarget target, double seconds, TweenVars vars);
    static TweenId delayedCall(double seconds, Owner owner, std::function<void()> fn);
    static size_t killTweensOf(const TweenTarget& target, bool complete = false,
                               const std::vector<std::string>& onlyProps = {});
    static size_t killDelayedCallsTo(Owner owner);
    static bool kill(TweenId id);
    static bool isTweening(const TweenTarget& target);
};

}  // namespace rt
