#pragma once
// The audio back end behind sound channels. Both back ends follow the same rules: a
// pool of CHANNELS voices; a play starts at a position (ms) and repeats from there
// `plays` times in all (0 and 1 play once); a voice frees its slot when it is stopped
// or when its end has been collected. Finished voices are collected once a frame, on
// the main thread, so that completions arrive inside the frame cycle.
#include <memory>
#include <vector>

#include "runtime/sound/SoundBuffer.h"
#include "runtime/sound/SoundTransform.h"

namespace rt {

class Mixer {
public:
    static constexpr int CHANNELS = 32;

    virtual ~Mixer() = default;
    // A voice id, or -1 when every voice is busy (or the sound cannot be played).
    virtual int start(const std::shared_ptr<const SoundBuffer>& sound, double startMs, int plays,
                      const SoundTransform& transform, double nowMs) = 0;
    virtual void stop(int voice) = 0;
    // Position (ms) inside the sound of a playing voice.
    virtual double position(int voice, double nowMs) const = 0;
    virtual void setTransform(int voice, const SoundTransform& transform) = 0;
    // Voices that have played to their end since the last call, in order of their end.
    virtual std::vector<int> collectFinished(double nowMs) = 0;
    virtual int busyVoices() const = 0;
};

}  // namespace rt
