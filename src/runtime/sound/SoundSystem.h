#pragma once
// Binds sound to the frame cycle: owns the mixer, keeps each playing channel alive
// until its voice ends, and once a frame (in the network phase, with the other
// completions) collects the voices that have finished and sends their channels
// SOUND_COMPLETE. Without a mixer set by the window host, sound plays on a silent
// mixer on the current host's clock; a new host (a new test) starts a fresh one.
#include <map>
#include <memory>

#include "runtime/sound/Mixer.h"

namespace rt {

class SoundChannel;

class SoundSystem {
public:
    static SoundSystem& instance();

    // Replaces the mixer (the window host's device mixer); channels of the old one end
    // without completion. Null goes back to a silent mixer.
    void useMixer(std::unique_ptr<Mixer> mixer);
    Mixer& mixer();

    // Starts a voice for the channel; false when the pool is full or no host runs.
    bool start(const std::shared_ptr<SoundChannel>& channel, const std::shared_ptr<const SoundBuffer>& sound,
               double startMs, int plays, const SoundTransform& transform);
    void stop(SoundChannel& channel);
    double position(const SoundChannel& channel) const;
    void setTransform(SoundChannel& channel, const SoundTransform& transform);
    int playingChannels() const { return static_cast<int>(playing_.size()); }

private:
    SoundSystem() = default;
    // Makes sure the per-frame collection runs on the current host; false without one.
    bool attach();
    void collect();
    double now() const;

    std::unique_ptr<Mixer> mixer_;
    bool deviceMixer_ = false;
    std::weak_ptr<void> hookToken_;                         // expires with the hook, that is with its host
    std::map<int, std::shared_ptr<SoundChannel>> playing_;  // by voice
};

}  // namespace rt
