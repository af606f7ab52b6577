#pragma once
// The host of tests and of runs without a window: frames run on a virtual clock as
// fast as they are asked for. Time, random numbers and input are all injectable.
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/host/Host.h"

namespace rt {

class HeadlessHost : public Host {
public:
    // The virtual wall clock starts at this date (2026-01-01 12:00 UTC) unless set.
    static constexpr double DEFAULT_WALL_CLOCK_MS = 1767268800000.0;

    explicit HeadlessHost(uint64_t randomSeed = 1);

    // Runs `frames` frames, each one frame interval later on the virtual clock.
    void step(int frames = 1);
    // Moves the virtual clock `ms` forward, running a frame at every whole frame
    // interval on the way; a remainder moves the clock without a frame.
    void advance(double ms);
    // Moves the clock without running a frame (as when the application sleeps).
    void skip(double ms);

    // Input: actions queued here run in the Input phase of the next frame, before the
    // input hooks (the input layer queues its synthetic events this way).
    void queueInput(std::function<void()> action);

    double wallClockMs() const override;
    void setWallClockMs(double msSinceEpoch);

protected:
    double advanceClock() override;
    void pollInput() override;

private:
    void rebase();

    double base_ = 0;        // clock value when the frame rate was last seen
    double rateAtBase_ = 0;  // that frame rate
    uint64_t stepsSinceBase_ = 0;
    double virtualNow_ = 0;
    double wallStart_ = DEFAULT_WALL_CLOCK_MS;
    std::vector<std::function<void()>> input_;
};

}  // namespace rt
