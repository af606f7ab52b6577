#pragma once
// The runtime's host: the clock, the frame cycle and the services bound to it (timers
// and delayed calls, tweens, posted completions, random numbers). The cycle is written
// once, in runFrame(); a host subclass only decides where time and input come from
// (HeadlessHost: a virtual clock for tests; the window host: the real clock and SDL).
//
// One host is current at a time (the most recently created one still alive); the
// runtime's free functions (getTimer, callLater, the Timer and tween classes) use it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/events/Lifetime.h"
#include "runtime/host/FramePhase.h"
#include "runtime/loop/Scheduler.h"

namespace rt {

class TweenEngine;

using HookId = uint64_t;  // 0 is no hook

class Host {
public:
    static constexpr double DEFAULT_FRAME_RATE = 60;

    Host();
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The current host, or null when none exists.
    static Host* current();

    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);
    // Milliseconds since the host started, as of the current frame.
    double now() const { return now_; }
    int getTimer() const;
    uint64_t frameCount() const { return frames_; }
    // Milliseconds since 1970 (UTC) for dates; the headless host keeps it virtual.
    virtual double wallClockMs() const;

    // Uniform random number in [0, 1); the source may be replaced (tests).
    double random();
    void setRandomSource(std::function<double()> source);

    // A callback run at the given point of every frame, in the order of addition,
    // while its owner lives.
    HookId addHook(FramePhase phase, std::function<void()> fn, Owner owner = {});
    bool removeHook(HookId id);

    // Runs fn inside the next frame, right after the network poll (completions of
    // file loads and other work that must not run from inside a caller).
    void post(std::function<void()> fn, Owner owner = {});

    // Delayed calls on the millisecond clock, bound to an owner's lifetime.
    TaskId callLater(double ms, Owner owner, std::function<void()> fn);
    bool cancelCall(TaskId id);

    Scheduler& scheduler() { return scheduler_; }
    TweenEngine& tweens() { return *tweens_; }

    // The application comes to the foreground or goes to the background: broadcasts
    // ACTIVATE or DEACTIVATE to every listener when the state changes.
    void setActive(bool active);
    bool active() const { return active_; }

    // One frame of the cycle.
    void runFrame();

protected:
    // The clock value (ms since start) of the frame about to run.
    virtual double advanceClock() = 0;
    // Gathers this frame's input (SDL events, injected test input) before the Input hooks.
    virtual void pollInput() {}
    void setNow(double ms);

private:
    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
        Owner owner;
        bool removed = false;
    };
    struct Posted {
        std::function<void()> fn;
        Owner owner;
    };
    void runHooks(FramePhase phase);

    Host* previous_;
    double frameRate_ = DEFAULT_FRAME_RATE;
    double now_ = 0;
    uint64_t frames_ = 0;
    bool active_ = true;
    std::function<double()> random_;
    std::vector<std::shared_ptr<Hook>> hooks_;
    HookId nextHook_ = 1;
    std::vector<Posted> posted_;
    Scheduler scheduler_;
    std::unique_ptr<TweenEngine> tweens_;
};

// Milliseconds since start from the current host (0 when there is none).
int getTimer();
// Delayed call on the current host; 0 when there is none.
TaskId callLater(double ms, Owner owner, std::function<void()> fn);
bool cancelCall(TaskId id);

}  // namespace rt
