#pragma once
// The runtime-wide list of timeline clips, advanced in the Timelines phase of every frame
// in creation order: first every clip that was already running steps one frame (or runs
// its first frame's script), then the first-frame scripts of clips made meanwhile run.
#include <vector>

#include "runtime/display/PhaseBinding.h"

namespace rt {

class MovieClip;

class Timelines {
public:
    static Timelines& instance();

    void add(MovieClip* clip);
    void remove(MovieClip* clip);
    // Makes sure the current host drives the timelines.
    void bind() { binding_.ensure(); }
    // One Timelines phase (the host calls it; tests may too).
    void advanceAll();
    size_t size() const;

private:
    Timelines();
    std::vector<MovieClip*> clips_;
    bool running_ = false;
    PhaseBinding binding_;
};

}  // namespace rt
