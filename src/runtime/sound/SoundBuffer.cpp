/*
 * Works out a sound's format and length from its raw bytes without decoding audio. fromBytes()
 * picks the parser by the first four bytes, treats whatever is not Ogg as WAV, and stores the
 * bytes once the parser has accepted them; a parser refuses input by throwing.
 */
#include "runtime/sound/SoundBuffer.h"

#include <cstring>
#include <stdexcept>

namespace rt {
namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t le64(const uint8_t* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

double wavLength(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("not a WAV file");
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        size_t avail = b.size() - pos - 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) throw std::runtime_error("WAV format chunk too short");
            uint16_t channels = le16(body + 2);
            uint32_t rate = le32(body + 4);
            byteRate = le32(body + 8);
            if (channels == 0 || rate == 0 || byteRate == 0) throw std::runtime_error("WAV format is empty");
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (byteRate == 0) throw std::runtime_error("WAV data before its format");
            size_t len = std::min<size_t>(size, avail);  // a cut file plays what it has
            // 88200 data bytes at 176400 bytes a second last 500 ms.
            return 1000.0 * static_cast<double>(len) / byteRate;
        }
        // Skips the 8-byte header, the body and the pad byte after an odd size: size 5 moves on by
        // 14.
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    throw std::runtime_error("WAV file without data");
}

// An Ogg Vorbis stream's length: the granule position (samples) of the last page
// over the sample rate of the identification header.
double oggLength(const std::vector<uint8_t>& b) {
    // 28 + 30 = 58 bytes hold the smallest first page: 27 header bytes, one segment entry and the
    // 30-byte Vorbis header. This also keeps first[26] and size - 27 below within range.
    if (b.size() < 28 + 30 || std::memcmp(b.data(), "OggS", 4) != 0) throw std::runtime_error("not an Ogg file");
    const uint8_t* first = b.data();
    size_t headerLen = 27 + first[26];
    if (b.size() < headerLen + 16) throw std::runtime_error("Ogg file too short");
    const uint8_t* id = first + headerLen;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) throw std::runtime_error("Ogg stream is not Vorbis");
    uint32_t rate = le32(id + 12);
    if (rate == 0) throw std::runtime_error("Vorbis sample rate is 0");
    // Searches backwards from the last place where a 27-byte page header fits. The index is
    // unsigned, so stepping below 0 gives the maximum value, which the condition catches after a
    // continue at 0.
    for (size_t pos = b.size() - 27; pos != static_cast<size_t>(-1); --pos) {
        if (b[pos] == 'O' && std::memcmp(b.data() + pos, "OggS", 4) == 0) {
            uint64_t granule = le64(b.data() + pos + 6);
            // All bits set means that no packet ends on this page, so it has no position; an
            // earlier page is used.
            if (granule == ~0ull) continue;
            return 1000.0 * static_cast<double>(granule) / rate;
        }
        if (pos == 0) break;
    }
    throw std::runtime_error("Ogg file without a last page");
}

}  // namespace

std::shared_ptr<const SoundBuffer> SoundBuffer::fromBytes(std::vector<uint8_t> bytes) {
    auto s = std::make_shared<SoundBuffer>();
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        s->format_ = Format::Ogg;
        s->lengthMs_ = oggLength(bytes);
    } else {
        s->format_ = Format::Wav;
        s->lengthMs_ = wavLength(bytes);
    }
    s->bytes_ = std::move(bytes);
    return s;
}

std::shared_ptr<const SoundBuffer> SoundBuffer::silence(double lengthMs) {
    auto s = std::make_shared<SoundBuffer>();
    s->format_ = Format::Silence;
    // Negative lengths and NaN both fail the comparison and become 0.
    s->lengthMs_ = lengthMs > 0 ? lengthMs : 0;
    return s;
}

}  // namespace rt
