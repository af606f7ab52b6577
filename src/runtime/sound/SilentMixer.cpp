/*
 * Keeps the voice pool on the caller's clock without making sound. start() works out the end time
 * up front, position() derives the place inside the sound from the elapsed time, and a voice stays
 * busy past its end until collectFinished() or stop() frees it.
 */
#include "runtime/sound/SilentMixer.h"

#include <algorithm>
#include <cmath>

namespace rt {

int SilentMixer::start(const std::shared_ptr<const SoundBuffer>& sound, double startMs, int plays,
                       const SoundTransform& transform, double nowMs) {
    if (!sound) return -1;
    for (int i = 0; i < CHANNELS; ++i) {
        Voice& v = voices_[i];
        if (v.busy) continue;
        double length = sound->lengthMs();
        v.busy = true;
        v.startMs = std::clamp(std::isfinite(startMs) ? startMs : 0.0, 0.0, length);
        v.span = length - v.startMs;
        v.startedAt = nowMs;
        // A 1000 ms sound started at 400 for 3 plays at clock 5000 has a span of 600 and ends at
        // 6800. With a span of 0 the next collection already takes it.
        v.endsAt = nowMs + v.span * std::max(1, plays);
        v.transform = transform;
        return i;
    }
    return -1;
}

void SilentMixer::stop(int voice) {
    if (valid(voice)) voices_[voice].busy = false;
}

double SilentMixer::position(int voice, double nowMs) const {
    if (!valid(voice)) return 0;
    const Voice& v = voices_[voice];
    if (v.span <= 0) return v.startMs;
    double elapsed = std::clamp(nowMs, v.startedAt, v.endsAt) - v.startedAt;
    // At the end fmod would wrap back to the start position, so the end of the sound is returned
    // instead.
    if (nowMs >= v.endsAt) return v.startMs + v.span;
    return v.startMs + std::fmod(elapsed, v.span);
}

void SilentMixer::setTransform(int voice, const SoundTransform& transform) {
    if (valid(voice)) voices_[voice].transform = transform;
}

std::vector<int> SilentMixer::collectFinished(double nowMs) {
    std::vector<int> done;
    for (int i = 0; i < CHANNELS; ++i)
        if (voices_[i].busy && nowMs >= voices_[i].endsAt) done.push_back(i);
    // Voices that end at the same time stay in slot order.
    std::stable_sort(done.begin(), done.end(), [&](int a, int b) { return voices_[a].endsAt < voices_[b].endsAt; });
    for (int i : done) voices_[i].busy = false;
    return done;
}

int SilentMixer::busyVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.busy; }));
}

const SoundTransform* SilentMixer::transformOf(int voice) const {
    return valid(voice) ? &voices_[voice].transform : nullptr;
}

}  // namespace rt
