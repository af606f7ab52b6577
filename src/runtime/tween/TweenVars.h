#pragma once
// The options of one tween: end (or, for `from`, start) values by property name,
// delay, ease, repeat and yoyo, callbacks. Arguments of a callback are bound into it,
// e.g. onComplete(&Popup::close, this, 2).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/events/Lifetime.h"
#include "runtime/tween/Ease.h"

namespace rt {

struct TweenVars {
    std::vector<std::pair<std::string, double>> props;
    double delay = 0;       // seconds
    EaseFn ease = nullptr;  // null: Ease::DEFAULT
    int repeat = 0;         // further cycles after the first; -1 repeats forever
    bool yoyo = false;      // every other cycle runs backwards
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    // The callbacks' owner; a tween whose owner is gone stops without calling them.
    Owner owner;

    TweenVars& set(const std::string& name, double value) {
        for (auto& p : props) {
            if (p.first == name) {
                p.second = value;
                return *this;
            }
        }
        props.emplace_back(name, value);
        return *this;
    }
    TweenVars& withDelay(double seconds) {
        delay = seconds;
        return *this;
    }
    TweenVars& withEase(EaseFn e) {
        ease = e;
        return *this;
    }
    TweenVars& withRepeat(int n, bool yo = false) {
        repeat = n;
        yoyo = yo;
        return *this;
    }
    TweenVars& ownedBy(Owner o) {
        owner = std::move(o);
        return *this;
    }
    template <class F, class... A>
    TweenVars& withOnComplete(F&& f, A&&... args) {
        onComplete = bindCall(std::forward<F>(f), std::forward<A>(args)...);
        return *this;
    }
    template <class F, class... A>
    TweenVars& withOnUpdate(F&& f, A&&... args) {
        onUpdate = bindCall(std::forward<F>(f), std::forward<A>(args)...);
        return *this;
    }
    template <class F, class... A>
    static std::function<void()> bindCall(F&& f, A&&... args) {
        return [f = std::forward<F>(f), ... a = std::forward<A>(args)]() mutable { std::invoke(f, a...); };
    }
};

}  // namespace rt
