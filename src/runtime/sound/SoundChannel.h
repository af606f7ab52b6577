#pragma once
// One play of a sound. It sends SOUND_COMPLETE, inside the frame cycle, when the play
// (with its repetitions) has reached its end; a stopped channel sends nothing. A channel
// belongs to the sound system of the host it was started on.
#include <memory>

#include "runtime/events/EventDispatcher.h"
#include "runtime/host/Host.h"
#include "runtime/sound/SoundTransform.h"

namespace rt {

class SoundChannel : public EventDispatcher {
public:
    SoundChannel() = default;

    // Position (ms) inside the sound; kept where it was once the channel has stopped.
    double position() const;
    void stop();
    bool playing() const { return voice_ >= 0; }
    const SoundTransform& soundTransform() const { return transform_; }
    void setSoundTransform(const SoundTransform& transform);

private:
    friend class SoundSystem;
    int voice_ = -1;
    HostLink host_;
    double lastPosition_ = 0;
    SoundTransform transform_;
};

}  // namespace rt
