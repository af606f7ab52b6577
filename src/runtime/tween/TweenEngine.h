#pragma once
// The tween engine of one host; the frame cycle calls update() once per frame, after
// the timers and before ENTER_FRAME. Times are host milliseconds, durations seconds.
//
// - to: animates from the values found when the tween starts (after its delay) to the
//   given ones. from: sets the given values at once and animates back to the values
//   found at creation. A zero-length tween without delay is applied at once.
// - When a tween starts, it takes its properties over from the running tweens of the
//   same target; a tween left with no property stops without completing.
// - repeat n runs n further cycles (-1: forever); with yoyo every other cycle runs
//   backwards, so an odd repeat count ends where the tween began.
// - A tween stops silently when its target or its callbacks' owner is gone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/tween/TweenTarget.h"
#include "runtime/tween/TweenVars.h"

namespace rt {

using TweenId = uint64_t;  // 0 is no tween

class TweenEngine {
public:
    TweenEngine() = default;
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    TweenId to(TweenTarget target, double seconds, TweenVars vars, double nowMs);
    TweenId from(TweenTarget target, double seconds, TweenVars vars, double nowMs);
    TweenId delayedCall(double seconds, Owner owner, std::function<void()> fn, double nowMs);

    // Stops the target's tweens (only the named properties when some are given);
    // with complete, they jump to their end values first and complete.
    size_t killTweensOf(const TweenTarget& target, bool complete = false,
                        const std::vector<std::string>& onlyProps = {});
    size_t killDelayedCallsTo(Owner owner);
    bool kill(TweenId id);
    bool isTweening(const TweenTarget& target) const;
    size_t size() const;
    // The time of the next update that has work: nowMs while a tween runs (every frame), else
    // when the next tween or delayed call starts (infinity when none is waiting).
    double nextWorkMs(double nowMs) const;

    void update(double nowMs);

private:
    struct Prop {
        std::string name;
        double start = 0;
        double end = 0;
        bool active = true;
    };
    struct Item {
        TweenId id = 0;
        TweenTarget target;
        std::vector<Prop> props;
        double startMs = 0;
        double durationMs = 0;
        EaseFn ease = nullptr;
        int repeat = 0;
        bool yoyo = false;
        bool started = false;
        bool isFrom = false;
        bool isCall = false;
        bool dead = false;
        std::function<void()> onStart, onUpdate, onComplete;
        Owner owner;
    };
    using ItemPtr = std::shared_ptr<Item>;

    static ItemPtr makeItem(TweenTarget target, double secs, TweenVars& vars, double nowMs);
    TweenId add(ItemPtr item, bool immediate);
    bool stillValid(const ItemPtr& it) const;
    void begin(const ItemPtr& it);
    void render(const ItemPtr& it, double ratio);
    // Advances one tween to `nowMs`; a stopped tween is marked dead.
    void advance(const ItemPtr& it, double nowMs);
    void finish(const ItemPtr& it);

    std::vector<ItemPtr> items_;
    TweenId next_ = 1;
};

}  // namespace rt
