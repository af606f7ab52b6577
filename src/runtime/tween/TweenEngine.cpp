/*
 * Animates named number properties and runs delayed calls, both kept as items in one list. The
 * creating functions fill an item and pass it to `add`; `update` then sends it through `advance`,
 * which begins it once its start time has come, renders eased positions and finally finishes it.
 * Stopping an item only marks it dead, and dead items are erased after the loop. Callbacks may add
 * or kill tweens in the middle of a pass, so loops that run them walk a copy of the list.
 */
#include "runtime/tween/TweenEngine.h"

#include <limits>

#include <algorithm>
#include <cmath>

#include "runtime/platform/Trace.h"

namespace rt {

namespace {
// Converts to milliseconds, so 0.5 gives 500; negative, NaN and infinite inputs give 0, which
// keeps start times and durations finite for the cycle arithmetic.
double seconds(double s) { return std::isfinite(s) && s > 0 ? s * 1000 : 0; }
}  // namespace

TweenId TweenEngine::add(ItemPtr item, bool immediate) {
    item->id = next_++;
    if (!item->ease) item->ease = Ease::DEFAULT;
    // The item joins the list before it is advanced, so a callback run by that first step already
    // finds it there.
    items_.push_back(item);
    // A zero-length tween without delay applies at once, as callers expect.
    if (immediate) {
        // Passing the item's own start time satisfies the time check in `advance`, and the zero
        // duration then leads straight to `finish`.
        advance(item, item->startMs);
        std::erase_if(items_, [](const ItemPtr& i) { return i->dead; });
    }
    // The id is returned even when the tween has already completed; `kill` then finds nothing and
    // returns false.
    return item->id;
}

// The timing, ease and callbacks of a tween, common to `to` and `from`; the caller fills in
// the properties.
TweenEngine::ItemPtr TweenEngine::makeItem(TweenTarget target, double secs, TweenVars& vars, double nowMs) {
    auto it = std::make_shared<Item>();
    it->target = std::move(target);
    it->startMs = nowMs + seconds(vars.delay);
    it->durationMs = seconds(secs);
    it->ease = vars.ease;
    it->repeat = vars.repeat;
    it->yoyo = vars.yoyo;
    it->onStart = std::move(vars.onStart);
    it->onUpdate = std::move(vars.onUpdate);
    it->onComplete = std::move(vars.onComplete);
    it->owner = std::move(vars.owner);
    return it;
}

TweenId TweenEngine::to(TweenTarget target, double secs, TweenVars vars, double nowMs) {
    if (!target.alive()) return 0;
    auto it = makeItem(std::move(target), secs, vars, nowMs);
    // The start of 0 is a placeholder: `begin` overwrites it with the value the property has when
    // the delay is over.
    for (auto& [name, value] : vars.props) it->props.push_back({name, 0, value, true});
    return add(it, seconds(vars.delay) <= 0 && it->durationMs <= 0);
}

TweenId TweenEngine::from(TweenTarget target, double secs, TweenVars vars, double nowMs) {
    if (!target.alive()) return 0;
    auto it = makeItem(std::move(target), secs, vars, nowMs);
    // Tells `begin` to keep the start values stored here; reading them again would give the value
    // just set below, and nothing would move.
    it->isFrom = true;
    Tweenable* obj = it->target.object();
    for (auto& [name, value] : vars.props) {
        double current;
        if (!obj->getTweenProperty(name, current)) {
            trace("tween: no property " + name);
            continue;
        }
        // The ends are swapped compared with `to`: for alpha now 1 and a given 0, the tween starts
        // at 0 and ends at 1.
        it->props.push_back({name, value, current, true});
        obj->setTweenProperty(name, value);
    }
    return add(it, seconds(vars.delay) <= 0 && it->durationMs <= 0);
}

TweenId TweenEngine::delayedCall(double secs, Owner owner, std::function<void()> fn, double nowMs) {
    if (!fn) return 0;
    auto it = std::make_shared<Item>();
    it->isCall = true;
    it->startMs = nowMs + seconds(secs);
    it->onComplete = std::move(fn);
    it->owner = std::move(owner);
    // Never immediate, so even a delay of 0 waits for a later `update` instead of running inside
    // this call.
    return add(it, false);
}

size_t TweenEngine::killTweensOf(const TweenTarget& target, bool complete, const std::vector<std::string>& onlyProps) {
    size_t n = 0;
    // Completing runs callbacks that can change `items_`; the copy keeps both the loop and its
    // items valid.
    for (const auto& it : std::vector(items_)) {
        if (it->dead || it->isCall || it->target.id() != target.id()) continue;
        if (!onlyProps.empty()) {
            bool any = false;
            for (auto& p : it->props) {
                if (p.active && std::find(onlyProps.begin(), onlyProps.end(), p.name) != onlyProps.end()) {
                    p.active = false;
                    any = true;
                }
            }
            if (!any) continue;
            // Counts the tween once, however many of its properties were named. Killing x on a
            // tween of x and y leaves y running; killing both marks it dead.
            ++n;
            if (std::none_of(it->props.begin(), it->props.end(), [](const Prop& p) { return p.active; }))
                it->dead = true;
            continue;
        }
        ++n;
        if (complete && stillValid(it)) {
            // A tween still waiting for its delay has no start values yet, so it begins first,
            // which also runs its `onStart`.
            if (!it->started) begin(it);
            finish(it);
        } else {
            it->dead = true;
        }
    }
    std::erase_if(items_, [](const ItemPtr& i) { return i->dead; });
    return n;
}

size_t TweenEngine::killDelayedCallsTo(Owner owner) {
    size_t n = 0;
    if (!owner.bound()) return 0;
    for (auto& it : items_) {
        if (it->isCall && !it->dead && it->owner.id() == owner.id()) {
            it->dead = true;
            ++n;
        }
    }
    std::erase_if(items_, [](const ItemPtr& i) { return i->dead; });
    return n;
}

bool TweenEngine::kill(TweenId id) {
    for (auto& it : items_) {
        if (it->id == id && !it->dead) {
            it->dead = true;
            std::erase_if(items_, [](const ItemPtr& i) { return i->dead; });
            // Returning at once matters, because the erase has invalidated the iterators of this
            // loop.
            return true;
        }
    }
    return false;
}

bool TweenEngine::isTweening(const TweenTarget& target) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const ItemPtr& it) { return !it->dead && !it->isCall && it->target.id() == target.id(); });
}

size_t TweenEngine::size() const {
    // Dead items can still be in the list while an update is running, so they are left out of the
    // count.
    return std::count_if(items_.begin(), items_.end(), [](const ItemPtr& i) { return !i->dead; });
}

bool TweenEngine::stillValid(const ItemPtr& it) const {
    if (!it->owner.alive()) return false;
    // A delayed call has no target, so its owner alone decides.
    return it->isCall || it->target.alive();
}

void TweenEngine::begin(const ItemPtr& it) {
    it->started = true;
    if (it->isCall) return;
    Tweenable* obj = it->target.object();
    if (!it->isFrom) {
        for (auto& p : it->props) {
            if (!obj->getTweenProperty(p.name, p.start)) {
                trace("tween: no property " + p.name);
                // An inactive property is skipped by `render` and takes nothing over in the loop
                // below, so this must be settled first.
                p.active = false;
            }
        }
    }
    // Take these properties over from the other running tweens of the target.
    for (const auto& other : items_) {
        if (other == it || other->dead || other->isCall || !other->started) continue;
        if (other->target.id() != it->target.id()) continue;
        bool left = false;
        for (auto& op : other->props) {
            for (const auto& p : it->props) {
                if (p.active && op.name == p.name) op.active = false;
            }
            left = left || op.active;
        }
        // No callback runs here: a tween of x that loses x to this one just ends, while a tween of
        // x and y goes on with y.
        if (!left) other->dead = true;
    }
    if (it->onStart) it->onStart();
}

void TweenEngine::render(const ItemPtr& it, double ratio) {
    Tweenable* obj = it->target.object();
    if (!obj) return;
    for (const auto& p : it->props) {
        if (p.active) obj->setTweenProperty(p.name, p.start + (p.end - p.start) * ratio);
    }
}

void TweenEngine::finish(const ItemPtr& it) {
    if (!it->isCall) {
        // With yoyo and repeat 1 the second and last cycle runs backwards, so the tween rests at
        // `ease(0)`; repeat 2 ends at `ease(1)`.
        bool backwards = it->yoyo && it->repeat > 0 && it->repeat % 2 == 1;
        render(it, backwards ? it->ease(0) : it->ease(1));
        if (it->onUpdate && stillValid(it)) it->onUpdate();
    }
    // Marked before `onComplete`, so a callback that kills or queries the target's tweens no
    // longer meets this one.
    it->dead = true;
    if (it->onComplete && it->owner.alive()) it->onComplete();
}

void TweenEngine::advance(const ItemPtr& it, double nowMs) {
    if (it->dead) return;
    if (!stillValid(it)) {
        it->dead = true;
        return;
    }
    if (nowMs < it->startMs) return;
    if (!it->started) {
        begin(it);
        // `onStart` may have killed this tween or ended its target or owner.
        if (it->dead || !stillValid(it)) {
            it->dead = true;
            return;
        }
    }
    if (it->isCall) {
        finish(it);
        return;
    }
    double elapsed = nowMs - it->startMs;
    double d = it->durationMs;
    // Duration 500 with repeat 2 finishes at 1500 ms elapsed; repeat -1 skips that test. The zero
    // check also protects the divisions below.
    if (d <= 0 || (it->repeat >= 0 && elapsed >= d * (it->repeat + 1))) {
        finish(it);
        return;
    }
    // With duration 500, 600 ms elapsed is cycle 1 at p 0.2; under yoyo that odd cycle renders
    // `ease(0.8)`.
    double cycle = std::floor(elapsed / d);
    double p = (elapsed - cycle * d) / d;
    bool backwards = it->yoyo && std::fmod(cycle, 2) == 1;
    render(it, it->ease(backwards ? 1 - p : p));
    if (it->onUpdate && stillValid(it)) it->onUpdate();
}

double TweenEngine::nextWorkMs(double nowMs) const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& it : items_) {
        if (it->dead) continue;
        // A delayed call waits for its time; a tween, once started, moves every frame.
        if (it->isCall || nowMs < it->startMs) next = std::min(next, std::max(it->startMs, nowMs));
        else return nowMs;
    }
    return next;
}

void TweenEngine::update(double nowMs) {
    // Items added by callbacks during this pass wait for the next update, and those killed
    // meanwhile are skipped by the dead check in `advance`.
    std::vector<ItemPtr> snapshot = items_;
    for (const auto& it : snapshot) advance(it, nowMs);
    std::erase_if(items_, [](const ItemPtr& i) { return i->dead; });
}

}  // namespace rt
