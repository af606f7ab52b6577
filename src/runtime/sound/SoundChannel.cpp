#include "runtime/sound/SoundChannel.h"

#include "runtime/sound/SoundSystem.h"

namespace rt {

double SoundChannel::position() const { return SoundSystem::instance().position(*this); }

void SoundChannel::stop() { SoundSystem::instance().stop(*this); }

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
    SoundSystem::instance().setTransform(*this, transform);
}

}  // namespace rt
