#include "runtime/loop/WorkClock.h"

#include <chrono>

#include "runtime/host/Host.h"

namespace rt {

namespace {

struct WorkClockState {
    std::function<double()> source;
};

double steadyMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace

double WorkClock::now() {
    if (Host* host = Host::current()) {
        const auto& source = host->state<WorkClockState>().source;
        if (source) return source();
    }
    return steadyMs();
}

void WorkClock::setSource(std::function<double()> source) {
    // Without a host, restoring the steady clock has nothing to undo; a source has no host to
    // keep it and is refused, as every entry point that sets host state refuses it.
    if (!source && !Host::current()) return;
    Host::require("WorkClock.setSource").state<WorkClockState>().source = std::move(source);
}

}  // namespace rt
