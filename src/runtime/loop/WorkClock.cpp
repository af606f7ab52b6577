#include "runtime/loop/WorkClock.h"

#include <chrono>

namespace rt {

namespace {

std::function<double()>& source() {
    static std::function<double()> s;
    return s;
}

double steadyMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace

double WorkClock::now() { return source() ? source()() : steadyMs(); }

void WorkClock::setSource(std::function<double()> s) { source() = std::move(s); }

}  // namespace rt
