#pragma once
// What the backend client needs of the runtime's clock: the date, a random fraction and
// one-shot delayed calls that can be cancelled. Tests give the client a virtual one.
#include <cstdint>
#include <functional>

namespace backend {

class BackendScheduler {
public:
    using TimerId = uint64_t;  // 0 is no timer

    virtual ~BackendScheduler() = default;
    // Milliseconds since 1 January 1970 UTC.
    virtual double nowMs() = 0;
    // A uniform fraction in [0, 1).
    virtual double random() = 0;
    // Calls fn once after `ms` milliseconds, from the frame cycle.
    virtual TimerId callLater(double ms, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
};

}  // namespace backend
