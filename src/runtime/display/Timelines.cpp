#include "runtime/display/Timelines.h"

#include <algorithm>

#include "runtime/display/MovieClip.h"
#include "runtime/platform/Trace.h"

namespace rt {

void Timelines::add(MovieClip* clip) { clips_.push_back(clip); }

void Timelines::remove(MovieClip* clip) {
    // During a pass entries are cleared, not erased, so that the pass keeps its positions.
    if (running_) std::replace(clips_.begin(), clips_.end(), clip, static_cast<MovieClip*>(nullptr));
    else clips_.erase(std::remove(clips_.begin(), clips_.end(), clip), clips_.end());
}

size_t Timelines::size() const {
    return std::count_if(clips_.begin(), clips_.end(), [](auto* c) { return c; });
}

bool Timelines::anyMoving() const {
    // A clip of one frame plays on the spot: nothing of it changes from frame to frame.
    return std::any_of(clips_.begin(), clips_.end(), [](const MovieClip* c) {
        return c && ((c->isPlaying() && c->totalFrames() > 1) || c->hasPendingScript());
    });
}

void Timelines::advanceAll() {
    if (running_) return;  // a script that runs frames itself does not nest passes
    running_ = true;
    // Cleared however the pass ends, a throwing script included.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};
    clips_.erase(std::remove(clips_.begin(), clips_.end(), nullptr), clips_.end());
    size_t n = clips_.size();
    for (size_t i = 0; i < n && i < clips_.size(); ++i) {
        MovieClip* c = clips_[i];
        if (!c) continue;
        // Hold the clip while its scripts run: a script may drop the last other reference.
        auto keep = c->weak_from_this().lock();
        c->advanceTimeline();
    }
    // Clips created during the pass (placed children of frames just entered) run their
    // first frame's script in the same phase.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (size_t i = 0; i < clips_.size(); ++i) {
            MovieClip* c = clips_[i];
            if (!c || !c->hasPendingScript()) continue;
            auto keep = c->weak_from_this().lock();
            c->runPendingScripts();
            any = true;
        }
        if (!any) break;
    }
    clips_.erase(std::remove(clips_.begin(), clips_.end(), nullptr), clips_.end());
}

}  // namespace rt
