#pragma once
// A host's list of timeline clips, advanced in the Timelines phase of every frame in
// creation order: first every clip that was already running steps one frame (or runs
// its first frame's script), then the first-frame scripts of clips made meanwhile run.
#include <cstddef>
#include <vector>

namespace rt {

class MovieClip;

class Timelines {
public:
    Timelines() = default;
    Timelines(const Timelines&) = delete;
    Timelines& operator=(const Timelines&) = delete;

    void add(MovieClip* clip);
    void remove(MovieClip* clip);
    // One Timelines phase (the host calls it; tests may too).
    void advanceAll();
    size_t size() const;
    // True when a clip of more than one frame plays, or a clip waits to run its first
    // frame's script.
    bool anyMoving() const;

private:
    std::vector<MovieClip*> clips_;
    bool running_ = false;
};

}  // namespace rt
