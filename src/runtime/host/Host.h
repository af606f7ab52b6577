#pragma once
// The runtime's host: the clock, the frame cycle and every piece of state that a running
// game instance has (timers and delayed calls, tweens, posted completions, random numbers,
// the timeline clips, the broadcast listeners, the sound system, the network loop, the
// settings, and the per-host state of other runtime modules: art library, store objects,
// embedded sounds, data and asset folders). The cycle is written once, in runFrame(); a
// host subclass only decides where time and input come from (HeadlessHost: a virtual
// clock for tests; the window host: the real clock and SDL).
//
// Two hosts in one process share nothing, so two game instances can run side by side.
//
// The current host. The runtime's free functions and static entry points (getTimer,
// callLater, Timer, Tween, Sound, ArtLibrary, SharedObject, Settings::current, new timeline
// clips and frame listeners) act on the current host of the calling thread:
// - a new host becomes current and stays so until another host is made or made current;
// - while a host runs a frame it is current (callbacks always see their own host);
// - Host::Scope makes a host current for a block (set-up code of tests that run two hosts,
//   start-up code), and puts the previous one back at its end;
// - when the current host ends, the most recently made host still alive becomes current.
// Objects that started something on a host (a running timer, a playing channel, a clip on
// its timelines, a socket on its loop) keep to that host, whichever host is current later.
// Without a current host, an entry point that hands the host work or sets its state throws
// std::logic_error (require); one that only asks or cancels answers 0, false or nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/events/Lifetime.h"
#include "runtime/host/FramePhase.h"
#include "runtime/loop/Scheduler.h"

namespace rt {

class TweenEngine;
class Timelines;
class BroadcastRegistry;
class SoundSystem;
class NetLoop;
class Settings;
class Host;

using HookId = uint64_t;  // 0 is no hook

// A reference to a host that turns null when the host ends.
class HostLink {
public:
    HostLink() = default;
    explicit HostLink(Host* host);
    [[nodiscard]] Host* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<Host* const> host_;
};

class Host {
public:
    static constexpr double DEFAULT_FRAME_RATE = 60;

    Host();
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The current host of this thread, or null when none exists.
    [[nodiscard]] static Host* current();
    // The current host for an entry point that hands it work (a delayed call, a tween, a
    // timer, a load, a sound, a frame listener): throws std::logic_error naming `entry` when
    // none is current, so that no work is dropped unseen.
    static Host& require(std::string_view entry);

    // Makes a host current until the end of the block.
    class Scope {
    public:
        explicit Scope(Host& host);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HostLink previous_;
        bool hadPrevious_;
    };

    [[nodiscard]] HostLink link() { return HostLink(this); }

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

    // Keeps an object until the running frame has ended (after the Render hooks), or until
    // the end of the next frame when called between frames. What a handler drops while it
    // runs (the screen it leaves, the button it rebuilds) thus outlives that handler.
    void holdUntilFrameEnd(std::shared_ptr<const void> object);
    // Releases at once, with this host current, what frames held: at the end of each frame,
    // and before the stage goes (the runner), since what a frame held may still use it.
    void releaseHeld();

    // Delayed calls on the millisecond clock, bound to an owner's lifetime.
    TaskId callLater(double ms, Owner owner, std::function<void()> fn);
    bool cancelCall(TaskId id);

    Scheduler& scheduler() { return scheduler_; }
    TweenEngine& tweens() { return *tweens_; }
    Timelines& timelines() { return *timelines_; }
    BroadcastRegistry& broadcasts() { return *broadcasts_; }
    SoundSystem& sound() { return *sound_; }
    // The network loop polled in the network phase; sockets share it so that it lives
    // as long as the last of them.
    const std::shared_ptr<NetLoop>& netLoop() const { return netLoop_; }

    // The settings this host's game runs with (null: none). The set is not owned: it
    // stops being used when it is destroyed.
    [[nodiscard]] const Settings* settings() const;
    void setSettings(const Settings* settings);

    // State of a runtime module that lives as long as this host (the art library's
    // symbols, the open store objects, ...): made on first use, destroyed with the host
    // in the reverse order of making. T is default-constructible and private to its module.
    template <class T>
    T& state() {
        const void* key = &StateKey<T>::id;
        for (auto& s : states_) {
            if (s.key == key) return *static_cast<T*>(s.object.get());
        }
        auto object = std::make_shared<T>();
        T& ref = *object;
        states_.push_back({key, std::move(object)});
        return ref;
    }

    // The application comes to the foreground or goes to the background: broadcasts
    // ACTIVATE or DEACTIVATE to every listener when the state changes.
    void setActive(bool active);
    bool active() const { return active_; }

    // One frame of the cycle; the host is current while it runs.
    void runFrame();
    // When the next frame has work to do, in host milliseconds: now() while anything
    // animates (frame listeners, tweens, playing timelines, posted work), else the time of the
    // next timer, delayed call or tween start (infinity when nothing waits). Network input,
    // sound completions and the window's events come at any time and are not counted.
    double nextWorkMs() const;

protected:
    // The clock value (ms since start) of the frame about to run.
    virtual double advanceClock() = 0;
    // Gathers this frame's input (SDL events, injected test input) before the Input hooks.
    virtual void pollInput() {}
    void setNow(double ms);

private:
    friend class HostLink;
    template <class T>
    struct StateKey {
        static constexpr char id = 0;
    };
    struct State {
        const void* key;
        std::shared_ptr<void> object;
    };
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

    std::shared_ptr<Host* const> self_;
    double frameRate_ = DEFAULT_FRAME_RATE;
    double now_ = 0;
    uint64_t frames_ = 0;
    bool active_ = true;
    std::function<double()> random_;
    std::vector<std::shared_ptr<Hook>> hooks_;
    HookId nextHook_ = 1;
    std::vector<Posted> posted_;
    std::vector<std::shared_ptr<const void>> held_;
    Scheduler scheduler_;
    std::unique_ptr<TweenEngine> tweens_;
    std::unique_ptr<BroadcastRegistry> broadcasts_;
    std::unique_ptr<Timelines> timelines_;
    std::unique_ptr<SoundSystem> sound_;
    std::shared_ptr<NetLoop> netLoop_;
    const Settings* settings_ = nullptr;
    std::weak_ptr<const void> settingsAlive_;
    std::vector<State> states_;
};

// Milliseconds since start from the current host (0 when there is none).
int getTimer();
// The current host's clock as of this frame, in milliseconds (0 when there is none).
double nowMs();
// A uniform random number in [0, 1) from the current host's source (0 when there is none).
double randomUnit();
// Delayed call on the current host (std::logic_error without one).
TaskId callLater(double ms, Owner owner, std::function<void()> fn);
bool cancelCall(TaskId id);

}  // namespace rt
