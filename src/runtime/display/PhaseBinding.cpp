#include "runtime/display/PhaseBinding.h"

#include "runtime/host/Host.h"

namespace rt {

namespace {
// Lives inside the hook; when the host drops its hooks the binding learns that it is unhooked.
struct Guard {
    std::weak_ptr<void> state;
    std::function<void()> onDrop;
    ~Guard() {
        if (!state.expired() && onDrop) onDrop();
    }
};
}  // namespace

PhaseBinding::PhaseBinding(FramePhase phase, std::function<void()> fn)
    : phase_(phase), fn_(std::move(fn)), state_(std::make_shared<State>()) {}

PhaseBinding::~PhaseBinding() = default;

void PhaseBinding::ensure() {
    Host* h = Host::current();
    if (!h || state_->host == h) return;
    state_->host = h;
    std::weak_ptr<State> weak = state_;
    auto guard = std::make_shared<Guard>();
    guard->state = state_;
    guard->onDrop = [weak, h] {
        if (auto s = weak.lock(); s && s->host == h) s->host = nullptr;
    };
    h->addHook(
        phase_,
        [this, guard] {
            if (fn_) fn_();
        },
        Owner(this));
}

}  // namespace rt
