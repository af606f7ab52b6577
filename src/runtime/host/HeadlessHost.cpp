#include "runtime/host/HeadlessHost.h"

#include <cmath>
#include <memory>
#include <random>

namespace rt {

HeadlessHost::HeadlessHost(uint64_t randomSeed) {
    auto gen = std::make_shared<std::mt19937_64>(randomSeed);
    setRandomSource([gen] { return std::generate_canonical<double, 53>(*gen); });
    rateAtBase_ = frameRate();
}

void HeadlessHost::rebase() {
    base_ = virtualNow_;
    rateAtBase_ = frameRate();
    stepsSinceBase_ = 0;
}

void HeadlessHost::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (rateAtBase_ != frameRate()) rebase();
        ++stepsSinceBase_;
        // Counted from a base rather than summed, so that 6 frames at 60 fps are 100 ms.
        virtualNow_ = base_ + static_cast<double>(stepsSinceBase_) * 1000.0 / rateAtBase_;
        runFrame();
    }
}

void HeadlessHost::advance(double ms) {
    if (!(ms > 0)) return;
    const double target = virtualNow_ + ms;
    while (true) {
        if (rateAtBase_ != frameRate()) rebase();
        double next = base_ + static_cast<double>(stepsSinceBase_ + 1) * 1000.0 / rateAtBase_;
        if (next > target + 1e-9) break;
        step(1);
    }
    // The remainder moves the clock but keeps the frame grid, so that several short
    // advances still reach the next frame when their sum does.
    if (target > virtualNow_) {
        virtualNow_ = target;
        setNow(virtualNow_);
    }
}

void HeadlessHost::skip(double ms) {
    if (!(ms > 0)) return;
    virtualNow_ += ms;
    rebase();
    setNow(virtualNow_);
}

void HeadlessHost::queueInput(std::function<void()> action) {
    if (action) input_.push_back(std::move(action));
}

double HeadlessHost::wallClockMs() const { return wallStart_ + now(); }

void HeadlessHost::setWallClockMs(double msSinceEpoch) { wallStart_ = msSinceEpoch - now(); }

double HeadlessHost::advanceClock() { return virtualNow_; }

void HeadlessHost::pollInput() {
    std::vector<std::function<void()>> actions;
    actions.swap(input_);
    for (auto& a : actions) a();
}

}  // namespace rt
