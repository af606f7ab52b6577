#pragma once
// A timer on the host's clock: after every `delay` ms it dispatches TIMER, and after
// `repeatCount` of them (0: without end) TIMER_COMPLETE. It fires at most once per
// frame. A destroyed timer never fires; listeners may stop or destroy it from TIMER.
// A timer runs on the host current when it starts (std::logic_error without one).
#include "runtime/events/EventDispatcher.h"
#include "runtime/host/Host.h"
#include "runtime/loop/Scheduler.h"

namespace rt {

class Timer : public EventDispatcher {
public:
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    double delay() const { return delay_; }
    // A negative or NaN delay counts as 0. Changing it restarts a running timer's wait.
    void setDelay(double ms);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n);
    int currentCount() const { return currentCount_; }
    bool running() const;

    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

private:
    void schedule(double dueMs);
    void fire(double dueMs);

    double delay_;
    int repeatCount_;
    int currentCount_ = 0;
    TaskId task_ = 0;
    HostLink host_;  // where the task waits
};

}  // namespace rt
