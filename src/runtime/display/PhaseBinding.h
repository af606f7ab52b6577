#pragma once
// Keeps one callback hooked into a phase of the current host's frame cycle. ensure() adds
// the hook when no host has it yet or when a newer host became current; the binding notices
// when its host is destroyed (the hook's captured guard dies with it) and re-hooks later.
#include <functional>
#include <memory>

#include "runtime/events/Lifetime.h"
#include "runtime/host/FramePhase.h"

namespace rt {

class Host;

class PhaseBinding : public Lifetime {
public:
    PhaseBinding(FramePhase phase, std::function<void()> fn);
    ~PhaseBinding() override;
    PhaseBinding(const PhaseBinding&) = delete;
    PhaseBinding& operator=(const PhaseBinding&) = delete;

    void ensure();

private:
    struct State {
        Host* host = nullptr;
    };
    FramePhase phase_;
    std::function<void()> fn_;
    std::shared_ptr<State> state_;
};

}  // namespace rt
