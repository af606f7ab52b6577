/*
 * Plays sounds through SDL_mixer channels, one voice slot per channel. start() decodes a sound
 * once into a cached chunk, cuts a second chunk from it when the play begins later than 0, and
 * hands the result to a free channel. When a channel ends, the callback queues its number and
 * serial under finishedLock_, and collectFinished() later frees the slot on the caller's thread.
 * The serial tells a play from an earlier one on the same channel. The queue and the serials are
 * static because the callback gets no object, so instances share them.
 */
#include "runtime/sound/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rt {

std::mutex SdlMixer::finishedLock_;
std::vector<std::pair<int, unsigned>> SdlMixer::finished_;
std::array<unsigned, Mixer::CHANNELS> SdlMixer::serials_{};

namespace {
constexpr int RATE = 44100;

// Sound libraries write their complaints straight to the standard error (ALSA's, nine
// lines on a machine without sound). They are held back while the device opens; the
// caller reports the outcome in one line of its own.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only when the old descriptor was saved, as the destructor could not restore it
        // otherwise.
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};
}  // namespace

SdlMixer::SdlMixer() {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(RATE, AUDIO_S16SYS, 2, 1024) != 0) {
        error_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The device may open with other values than asked for, and offsets into decoded samples are
    // counted in its frames: 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes.
    if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
        rate_ = freq;
        frameBytes_ = channels * SDL_AUDIO_BITSIZE(format) / 8;
    }
    Mix_AllocateChannels(CHANNELS);
    Mix_ChannelFinished(&SdlMixer::onChannelFinished);
    open_ = true;
}

SdlMixer::~SdlMixer() {
    if (!open_) return;
    // The order matters: the callback goes first so that halting queues nothing, then the channels
    // stop, then the parts are freed before the chunks whose samples they point into.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (int i = 0; i < CHANNELS; ++i) release(i);
    for (auto& [key, entry] : chunks_) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> lock(finishedLock_);
    finished_.clear();
}

void SdlMixer::onChannelFinished(int channel) {
    // Runs on SDL's audio thread (or inside Mix_HaltChannel): only record it.
    if (channel < 0 || channel >= CHANNELS) return;
    std::lock_guard<std::mutex> lock(finishedLock_);
    finished_.emplace_back(channel, serials_[channel]);
}

Mix_Chunk* SdlMixer::chunkFor(const std::shared_ptr<const SoundBuffer>& sound) {
    auto it = chunks_.find(sound.get());
    if (it != chunks_.end()) return it->second.second;
    Mix_Chunk* chunk = nullptr;
    if (sound->format() == SoundBuffer::Format::Silence) {
        size_t frames = std::max<size_t>(1, static_cast<size_t>(sound->lengthMs() * rate_ / 1000.0));
        auto* buf = static_cast<Uint8*>(SDL_calloc(frames, frameBytes_));
        chunk = buf ? Mix_QuickLoad_RAW(buf, static_cast<Uint32>(frames * frameBytes_)) : nullptr;
        if (chunk) chunk->allocated = 1;  // let Mix_FreeChunk free the samples too
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(sound->bytes().data(), static_cast<int>(sound->bytes().size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    if (!chunk) return nullptr;
    // Holding the buffer keeps its address from being reused, which would make a new sound find
    // this old chunk. A failed load is not stored, so the next play tries again.
    chunks_[sound.get()] = {sound, chunk};
    return chunk;
}

int SdlMixer::start(const std::shared_ptr<const SoundBuffer>& sound, double startMs, int plays,
                    const SoundTransform& transform, double nowMs) {
    if (!open_ || !sound) return -1;
    Mix_Chunk* chunk = chunkFor(sound);
    if (!chunk) return -1;
    int free = -1;
    // A voice that has ended but is not collected yet is still busy, so its slot cannot be taken
    // before its completion is reported.
    for (int i = 0; i < CHANNELS; ++i)
        if (!voices_[i].busy && !Mix_Playing(i)) {
            free = i;
            break;
        }
    if (free < 0) return -1;
    double length = sound->lengthMs();
    startMs = std::clamp(std::isfinite(startMs) ? startMs : 0.0, 0.0, length);
    Mix_Chunk* part = nullptr;
    Mix_Chunk* toPlay = chunk;
    if (startMs > 0) {
        // Cuts to whole frames so that the channels stay aligned: 500 ms at 44100 Hz and 4 bytes a
        // frame gives 22050 * 4 = 88200. The part points into the chunk's samples without a copy.
        Uint32 offset = static_cast<Uint32>(startMs * rate_ / 1000.0) * frameBytes_;
        if (offset + frameBytes_ <= chunk->alen) {
            part = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
        } else {
            // Nothing left to play: one frame of silence, so that the play still ends.
            static Uint8 silence[64] = {};
            part = Mix_QuickLoad_RAW(silence, static_cast<Uint32>(std::min(frameBytes_, 64)));
        }
        if (!part) return -1;
        toPlay = part;
    }
    {
        std::lock_guard<std::mutex> lock(finishedLock_);
        // Raised before the play begins, as a very short sound may end on the audio thread before
        // the next lines run; its report then carries the new serial.
        ++serials_[free];
    }
    // SDL counts extra repetitions: 3 plays pass 2, and 0 or 1 pass 0.
    int ch = Mix_PlayChannel(free, toPlay, std::max(1, plays) - 1);
    if (ch < 0) {
        if (part) Mix_FreeChunk(part);
        return -1;
    }
    Voice& v = voices_[ch];
    v.busy = true;
    v.serial = serials_[ch];
    v.startMs = startMs;
    v.span = length - startMs;
    v.startedAt = nowMs;
    v.part = part;
    applyTransform(ch, transform);
    return ch;
}

void SdlMixer::applyTransform(int voice, const SoundTransform& t) {
    // Volumes above 1 are clipped here, at the output.
    double vol = std::clamp(std::isfinite(t.volume) ? t.volume : 0.0, 0.0, 1.0);
    Mix_Volume(voice, static_cast<int>(std::lround(vol * MIX_MAX_VOLUME)));
    double pan = std::clamp(std::isfinite(t.pan) ? t.pan : 0.0, -1.0, 1.0);
    // Panning lowers the far side and leaves the near one full: pan 0.5 gives left 128 and right
    // 255.
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1 - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1 + pan)));
    Mix_SetPanning(voice, left, right);
}

void SdlMixer::release(int voice) {
    Voice& v = voices_[voice];
    v.busy = false;
    if (v.part) {
        Mix_FreeChunk(v.part);
        v.part = nullptr;
    }
}

void SdlMixer::stop(int voice) {
    if (voice < 0 || voice >= CHANNELS || !voices_[voice].busy) return;
    Mix_HaltChannel(voice);  // reports the channel as finished; the serial check drops that report
    {
        // Locked only after the halt, because the halt runs onChannelFinished, which takes the
        // same mutex and would deadlock.
        std::lock_guard<std::mutex> lock(finishedLock_);
        ++serials_[voice];
    }
    release(voice);
}

double SdlMixer::position(int voice, double nowMs) const {
    if (voice < 0 || voice >= CHANNELS || !voices_[voice].busy) return 0;
    const Voice& v = voices_[voice];
    // A zero span would make fmod return NaN.
    if (v.span <= 0) return v.startMs;
    // Start 400 in a 1000 ms sound gives a span of 600; 700 ms after the start the position is 400
    // + 100 = 500.
    return v.startMs + std::fmod(std::max(0.0, nowMs - v.startedAt), v.span);
}

void SdlMixer::setTransform(int voice, const SoundTransform& transform) {
    if (voice >= 0 && voice < CHANNELS && voices_[voice].busy) applyTransform(voice, transform);
}

std::vector<int> SdlMixer::collectFinished(double) {
    std::vector<std::pair<int, unsigned>> reports;
    {
        std::lock_guard<std::mutex> lock(finishedLock_);
        // Taken out in one swap so that release() runs without finishedLock_: Mix_FreeChunk waits
        // for SDL's audio lock, which the audio thread holds while it reports.
        reports.swap(finished_);
    }
    std::vector<int> done;
    for (auto [ch, serial] : reports) {
        // If channel 3 played with serial 5, stop() raises it to 6 and a new start to 7, so a late
        // report (3, 5) no longer matches.
        if (!voices_[ch].busy || voices_[ch].serial != serial) continue;
        release(ch);
        done.push_back(ch);
    }
    return done;
}

int SdlMixer::busyVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.busy; }));
}

}  // namespace rt
