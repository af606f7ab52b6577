/*
 * Repeats by scheduling one task at a time on the host it started on; each firing counts, queues
 * the next task unless it was the last, and then dispatches.
 */
#include "runtime/loop/Timer.h"

#include <cmath>

#include "runtime/host/Host.h"

namespace rt {

namespace {
double cleanDelay(double ms) { return std::isfinite(ms) && ms > 0 ? ms : 0; }
}  // namespace

Timer::Timer(double delayMs, int repeatCount)
    : delay_(cleanDelay(delayMs)), repeatCount_(repeatCount < 0 ? 0 : repeatCount) {}

Timer::~Timer() { stop(); }

void Timer::setDelay(double ms) {
    delay_ = cleanDelay(ms);
    // The new wait counts from the current frame, not from the old start.
    if (running()) {
        stop();
        start();
    }
}

void Timer::setRepeatCount(int n) {
    repeatCount_ = n < 0 ? 0 : n;
    if (running() && repeatCount_ > 0 && currentCount_ >= repeatCount_) stop();
}

bool Timer::running() const {
    Host* host = host_.get();
    return task_ != 0 && host && host->scheduler().pending(task_);
}

void Timer::start() {
    if (running()) return;
    Host& host = Host::require("Timer.start");
    host_ = host.link();
    schedule(host.now() + delay_);
}

void Timer::stop() {
    if (task_ == 0) return;
    if (Host* host = host_.get()) host->scheduler().cancel(task_);
    task_ = 0;
}

void Timer::reset() {
    stop();
    currentCount_ = 0;
}

void Timer::schedule(double dueMs) {
    Host* host = host_.get();
    if (!host) return;
    task_ = host->scheduler().schedule(dueMs, Owner(this), [this, dueMs] { fire(dueMs); });
}

void Timer::fire(double dueMs) {
    task_ = 0;
    ++currentCount_;
    // A TIMER listener may destroy this timer; after that no member may be touched.
    auto alive = lifetimeToken();
    // Scheduled before the listeners run, so that stop() or reset() from them holds.
    bool last = repeatCount_ > 0 && currentCount_ >= repeatCount_;
    // Counts from the due time, not the frame's clock, so late frames do not add up: with a delay
    // of 100, a firing due at 100 but run at 116 queues the next for 200.
    if (!last) schedule(dueMs + delay_);
    dispatchEvent(Event(Event::TIMER));
    if (alive.expired() || !last) return;
    dispatchEvent(Event(Event::TIMER_COMPLETE));
}

}  // namespace rt
