/*
 * Takes time and random fractions from the current host, or from the standard library when there
 * is none; delayed calls go to the runtime either way.
 */
#include "backend/HostBackendScheduler.h"

#include <chrono>
#include <random>

#include "runtime/host/Host.h"

namespace backend {

double HostBackendScheduler::nowMs() {
    if (auto* host = rt::Host::current()) return host->wallClockMs();
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

double HostBackendScheduler::random() {
    if (auto* host = rt::Host::current()) return host->random();
    // Static, so it is seeded once and later calls continue the same sequence.
    static std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

BackendScheduler::TimerId HostBackendScheduler::callLater(double ms, std::function<void()> fn) {
    return rt::callLater(ms, rt::Owner(this), std::move(fn));
}

void HostBackendScheduler::cancel(TimerId id) {
    // Id 0 means no timer, so cancelling it does nothing.
    if (id) rt::cancelCall(id);
}

}  // namespace backend
