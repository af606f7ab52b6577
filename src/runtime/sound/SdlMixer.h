#pragma once
// The mixer of the window host, over SDL2_mixer. SDL reports a finished channel from
// its audio thread; the report is queued under a lock and collected on the main thread
// once a frame, so that completions arrive inside the frame cycle like everything else.
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/sound/Mixer.h"

struct Mix_Chunk;

namespace rt {

class SdlMixer : public Mixer {
public:
    // Opens the audio device; on failure `ok()` is false and every play is refused
    // (the game runs on without sound), and `error()` says why.
    SdlMixer();
    ~SdlMixer() override;
    bool ok() const { return open_; }
    const std::string& error() const { return error_; }

    int start(const std::shared_ptr<const SoundBuffer>& sound, double startMs, int plays,
              const SoundTransform& transform, double nowMs) override;
    void stop(int voice) override;
    double position(int voice, double nowMs) const override;
    void setTransform(int voice, const SoundTransform& transform) override;
    std::vector<int> collectFinished(double nowMs) override;
    int busyVoices() const override;

private:
    struct Voice {
        bool busy = false;
        unsigned serial = 0;
        double startMs = 0, span = 0, startedAt = 0;
        Mix_Chunk* part = nullptr;  // the tail of the sound when the play starts later than 0
    };
    static void onChannelFinished(int channel);
    Mix_Chunk* chunkFor(const std::shared_ptr<const SoundBuffer>& sound);
    void release(int voice);
    void applyTransform(int voice, const SoundTransform& t);

    bool open_ = false;
    int rate_ = 44100;    // the device's, as opened
    int frameBytes_ = 4;  // bytes of one sample frame (all channels)
    std::string error_;
    std::array<Voice, CHANNELS> voices_{};
    // Decoded sounds, by buffer; a buffer is kept alive while its chunk exists.
    std::map<const SoundBuffer*, std::pair<std::shared_ptr<const SoundBuffer>, Mix_Chunk*>> chunks_;

    static std::mutex finishedLock_;
    static std::vector<std::pair<int, unsigned>> finished_;  // channel, serial
    static std::array<unsigned, CHANNELS> serials_;
};

}  // namespace rt
