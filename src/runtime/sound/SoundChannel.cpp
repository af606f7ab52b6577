/*
 * Passes position, stop and transform calls to the sound system of the linked host; without a host
 * it falls back on its own fields and stop() does nothing.
 */
#include "runtime/sound/SoundChannel.h"

#include "runtime/sound/SoundSystem.h"

namespace rt {

double SoundChannel::position() const {
    Host* h = host_.get();
    return h ? h->sound().position(*this) : lastPosition_;
}

void SoundChannel::stop() {
    if (Host* h = host_.get()) h->sound().stop(*this);
}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
    if (Host* h = host_.get()) h->sound().setTransform(*this, transform);
    else transform_ = transform;
}

}  // namespace rt
