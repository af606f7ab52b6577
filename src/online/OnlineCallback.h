#pragma once
// A callback handed to the online session together with the lifetime of the object that
// asked (a screen, a widget). The session calls it only while that owner lives, so an
// answer that arrives after its screen is gone does nothing. A callback made from a bare
// function has no owner and is always called.
#include <functional>
#include <type_traits>
#include <utility>

#include "runtime/events/Lifetime.h"

template <class Sig>
class OnlineCallback;

template <class... A>
class OnlineCallback<void(A...)> {
public:
    OnlineCallback() = default;
    OnlineCallback(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, A...> &&
                                                !std::is_same_v<std::decay_t<F>, OnlineCallback>>>
    OnlineCallback(F fn) : vFn(std::move(fn)) {}
    template <class F>
    OnlineCallback(rt::Owner owner, F fn) : vFn(std::move(fn)), vOwner(std::move(owner)) {}

    // Set, and its owner (if any) still alive.
    explicit operator bool() const { return vFn && vOwner.alive(); }
    void operator()(A... args) const {
        if (vFn && vOwner.alive()) vFn(args...);
    }
    const rt::Owner& owner() const { return vOwner; }

private:
    std::function<void(A...)> vFn;
    rt::Owner vOwner;
};
