/*
 * Forwards static calls to the tween engine of the current host. The calls that start something
 * demand a host and hand its present time to the engine; the killing and querying calls go through
 * engine() and accept having none.
 */
#include "runtime/tween/Tween.h"

#include "runtime/host/Host.h"

namespace rt {

namespace {
TweenEngine* engine() {
    Host* h = Host::current();
    // Null without a current host, so callers must test it before use.
    return h ? &h->tweens() : nullptr;
}
}  // namespace

TweenId Tween::to(TweenTarget target, double seconds, TweenVars vars) {
    Host& h = Host::require("Tween.to");
    // `h` is fetched once, so engine and time come from the same host.
    return h.tweens().to(std::move(target), seconds, std::move(vars), h.now());
}

TweenId Tween::from(TweenTarget target, double seconds, TweenVars vars) {
    Host& h = Host::require("Tween.from");
    return h.tweens().from(std::move(target), seconds, std::move(vars), h.now());
}

TweenId Tween::delayedCall(double seconds, Owner owner, std::function<void()> fn) {
    Host& h = Host::require("Tween.delayedCall");
    return h.tweens().delayedCall(seconds, std::move(owner), std::move(fn), h.now());
}

size_t Tween::killTweensOf(const TweenTarget& target, bool complete, const std::vector<std::string>& onlyProps) {
    auto* e = engine();
    // Without an engine the count of killed tweens is 0.
    return e ? e->killTweensOf(target, complete, onlyProps) : 0;
}

size_t Tween::killDelayedCallsTo(Owner owner) {
    auto* e = engine();
    return e ? e->killDelayedCallsTo(std::move(owner)) : 0;
}

bool Tween::kill(TweenId id) {
    auto* e = engine();
    return e && e->kill(id);
}

bool Tween::isTweening(const TweenTarget& target) {
    auto* e = engine();
    return e && e->isTweening(target);
}

}  // namespace rt
