#pragma once
// The contents of one sound: the encoded file (WAV or OGG Vorbis) and its length.
// The length is read from the file's headers, so no decoder is needed to know it;
// the window host's mixer decodes the bytes when the sound is first played.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class SoundBuffer {
public:
    enum class Format { Wav, Ogg, Silence };

    // Reads the headers; throws std::runtime_error with a short reason when the bytes
    // are not a sound this runtime plays.
    static std::shared_ptr<const SoundBuffer> fromBytes(std::vector<uint8_t> bytes);
    // A sound with no audio data of the given length (tests, stand-ins).
    static std::shared_ptr<const SoundBuffer> silence(double lengthMs);

    Format format() const { return format_; }
    double lengthMs() const { return lengthMs_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    Format format_ = Format::Silence;
    double lengthMs_ = 0;
    std::vector<uint8_t> bytes_;
};

}  // namespace rt
