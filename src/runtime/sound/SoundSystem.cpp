/*
 * Connects channels to mixer voices through playing_, a table from voice number to channel.
 * start() takes a voice and fills in the channel, stop() removes it at once, and collect() retires
 * voices that have ended and then sends SOUND_COMPLETE. A channel's voice_ is -1 while it has no
 * voice. The mixer is a SilentMixer unless useMixer() has set another.
 */
#include "runtime/sound/SoundSystem.h"

#include "runtime/events/Event.h"
#include "runtime/host/Host.h"
#include "runtime/sound/SilentMixer.h"
#include "runtime/sound/SoundChannel.h"

namespace rt {

SoundSystem::SoundSystem(Host& host) : host_(host) {}

SoundSystem::~SoundSystem() {
    for (auto& [voice, channel] : playing_) channel->voice_ = -1;
}

void SoundSystem::useMixer(std::unique_ptr<Mixer> mixer) {
    // The voice numbers belong to the old mixer, so the channels lose them before it is replaced;
    // no SOUND_COMPLETE is sent for these plays.
    for (auto& [voice, channel] : playing_) channel->voice_ = -1;
    playing_.clear();
    mixer_ = mixer ? std::move(mixer) : std::make_unique<SilentMixer>();
}

Mixer& SoundSystem::mixer() {
    if (!mixer_) mixer_ = std::make_unique<SilentMixer>();
    return *mixer_;
}

double SoundSystem::now() const { return host_.now(); }

bool SoundSystem::start(const std::shared_ptr<SoundChannel>& channel, const std::shared_ptr<const SoundBuffer>& sound,
                        double startMs, int plays, const SoundTransform& transform) {
    int voice = mixer().start(sound, startMs, plays, transform, now());
    if (voice < 0) return false;
    channel->voice_ = voice;
    channel->transform_ = transform;
    channel->host_ = host_.link();
    // Keeps the channel alive until it ends or is stopped, so a caller may drop its pointer and
    // listeners still get the event.
    playing_[voice] = channel;
    return true;
}

void SoundSystem::stop(SoundChannel& channel) {
    if (channel.voice_ < 0) return;
    int voice = channel.voice_;
    channel.lastPosition_ = mixer().position(voice, now());
    mixer().stop(voice);
    channel.voice_ = -1;
    // Comes last: the table may hold the last reference, and the channel must not be touched after
    // that.
    playing_.erase(voice);
}

double SoundSystem::position(const SoundChannel& channel) const {
    if (channel.voice_ < 0 || !mixer_) return channel.lastPosition_;
    return mixer_->position(channel.voice_, now());
}

void SoundSystem::setTransform(SoundChannel& channel, const SoundTransform& transform) {
    channel.transform_ = transform;
    if (channel.voice_ >= 0) mixer().setTransform(channel.voice_, transform);
}

void SoundSystem::collect() {
    if (playing_.empty() || !mixer_) return;
    double t = now();
    // Positions first: a finished voice no longer has one.
    std::map<int, double> ends;
    for (auto& [voice, channel] : playing_) ends[voice] = mixer_->position(voice, t);
    std::vector<int> done = mixer_->collectFinished(t);
    // A finished channel already has voice_ -1 when the events go out, so if one listener stops
    // another channel of this list, that does nothing and its event still follows.
    std::vector<std::shared_ptr<SoundChannel>> finished;
    for (int voice : done) {
        auto it = playing_.find(voice);
        if (it == playing_.end()) continue;
        auto channel = it->second;
        playing_.erase(it);
        channel->voice_ = -1;
        channel->lastPosition_ = ends[voice];
        finished.push_back(channel);
    }
    // Listeners may start or stop other sounds; the table is already up to date.
    for (auto& channel : finished) channel->dispatchEvent(Event(Event::SOUND_COMPLETE));
}

}  // namespace rt
