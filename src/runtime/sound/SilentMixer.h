#pragma once
// The mixer of the headless host: nothing is heard, but every voice keeps the time
// of a real one on the host's clock, so lengths, positions, completions and the voice
// pool behave as they do with a sound device.
#include <array>

#include "runtime/sound/Mixer.h"

namespace rt {

class SilentMixer : public Mixer {
public:
    int start(const std::shared_ptr<const SoundBuffer>& sound, double startMs, int plays,
              const SoundTransform& transform, double nowMs) override;
    void stop(int voice) override;
    double position(int voice, double nowMs) const override;
    void setTransform(int voice, const SoundTransform& transform) override;
    std::vector<int> collectFinished(double nowMs) override;
    int busyVoices() const override;

    // What a test can observe of a voice.
    const SoundTransform* transformOf(int voice) const;

private:
    struct Voice {
        bool busy = false;
        double startMs = 0;    // position the play (and every repetition) starts from
        double span = 0;       // length of one play: sound length - startMs
        double startedAt = 0;  // clock
        double endsAt = 0;     // clock
        SoundTransform transform;
    };
    bool valid(int voice) const { return voice >= 0 && voice < CHANNELS && voices_[voice].busy; }
    std::array<Voice, CHANNELS> voices_{};
};

}  // namespace rt
