#pragma once
// A host's sound: owns the mixer, keeps each playing channel alive until its voice ends,
// and once a frame (in the network phase, with the other completions) collects the voices
// that have finished and sends their channels SOUND_COMPLETE. Until the window host sets
// its device mixer, sound plays on a silent mixer on the host's clock.
#include <map>
#include <memory>

#include "runtime/sound/Mixer.h"

namespace rt {

class Host;
class SoundChannel;

class SoundSystem {
public:
    explicit SoundSystem(Host& host);
    // The channels still playing stop (without completion).
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Replaces the mixer (the window host's device mixer); channels of the old one end
    // without completion. Null goes back to a silent mixer.
    void useMixer(std::unique_ptr<Mixer> mixer);
    Mixer& mixer();

    // Starts a voice for the channel; false when the pool is full.
    [[nodiscard]] bool start(const std::shared_ptr<SoundChannel>& channel,
                             const std::shared_ptr<const SoundBuffer>& sound, double startMs, int plays,
                             const SoundTransform& transform);
    void stop(SoundChannel& channel);
    double position(const SoundChannel& channel) const;
    void setTransform(SoundChannel& channel, const SoundTransform& transform);
    int playingChannels() const { return static_cast<int>(playing_.size()); }

    // Sends the completions of the voices that have ended (the host's frame cycle).
    void collect();

private:
    double now() const;

    Host& host_;
    std::unique_ptr<Mixer> mixer_;
    std::map<int, std::shared_ptr<SoundChannel>> playing_;  // by voice
};

}  // namespace rt
