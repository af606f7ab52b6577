#include "runtime/tween/Tween.h"

#include "runtime/host/Host.h"

namespace rt {

namespace {
TweenEngine* engine() {
    Host* h = Host::current();
    return h ? &h->tweens() : nullptr;
}
double now() { return Host::current() ? Host::current()->now() : 0; }
}  // namespace

TweenId Tween::to(TweenTarget target, double seconds, TweenVars vars) {
    auto* e = engine();
    return e ? e->to(std::move(target), seconds, std::move(vars), now()) : 0;
}

TweenId Tween::from(TweenTarget target, double seconds, TweenVars vars) {
    auto* e = engine();
    return e ? e->from(std::move(target), seconds, std::move(vars), now()) : 0;
}

TweenId Tween::delayedCall(double seconds, Owner owner, std::function<void()> fn) {
    auto* e = engine();
    return e ? e->delayedCall(seconds, std::move(owner), std::move(fn), now()) : 0;
}

size_t Tween::killTweensOf(const TweenTarget& target, bool complete, const std::vector<std::string>& onlyProps) {
    auto* e = engine();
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
