// The silent mixer keeps the time of real voices on the host's clock: the pool, the
// lengths, repetitions, positions and completions follow the same rules as the device.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/sound/SilentMixer.h"

using namespace rt;

TEST(SilentMixer, RefusesAVoiceWhenThePoolIsFullAndFreesItOnStop) {
    SilentMixer m;
    auto s = SoundBuffer::silence(1000);
    std::vector<int> voices;
    // All voices start at clock 0 and play for 1000 ms, and nothing collects them, so time frees
    // no voice while the pool fills.
    for (int i = 0; i < Mixer::CHANNELS; ++i) voices.push_back(m.start(s, 0, 1, {}, 0));
    EXPECT_EQ(m.busyVoices(), Mixer::CHANNELS);
    EXPECT_EQ(m.start(s, 0, 1, {}, 0), -1);
    m.stop(voices[5]);
    // The only free voice is the one just stopped, so its number comes back. A number kept after
    // stop can therefore name another sound later.
    EXPECT_EQ(m.start(s, 0, 1, {}, 0), voices[5]);
    EXPECT_EQ(m.start(nullptr, 0, 1, {}, 0), -1);
}

TEST(SilentMixer, CompletesAfterTheLengthTimesThePlays) {
    SilentMixer m;
    auto s = SoundBuffer::silence(250);
    int once = m.start(s, 0, 0, {}, 0);  // 0 plays once, like 1
    int thrice = m.start(s, 0, 3, {}, 0);
    int tail = m.start(s, 200, 2, {}, 0);  // two plays of the last 50 ms
    EXPECT_TRUE(m.collectFinished(99).empty());
    // The start position is skipped in every play: 2 × (250 − 200) = 100 ms, so the voice started
    // last ends first. The end itself counts as finished: 99 gives nothing, 100 does.
    EXPECT_EQ(m.collectFinished(100), std::vector<int>{tail});
    EXPECT_TRUE(m.collectFinished(249).empty());
    EXPECT_EQ(m.collectFinished(250), std::vector<int>{once});
    // The position is the place inside the sound, not the time played in all: 600 − 2 × 250 = 100.
    EXPECT_DOUBLE_EQ(m.position(thrice, 600), 100);  // third play, 100 ms in
    EXPECT_TRUE(m.collectFinished(749).empty());
    // The end was at 3 × 250 = 750; a late call still reports it, and collecting is what frees the
    // voice, since no stop is called here.
    EXPECT_EQ(m.collectFinished(800), std::vector<int>{thrice});
    EXPECT_EQ(m.busyVoices(), 0);
}

TEST(SilentMixer, AStoppedVoiceNeverCompletes) {
    SilentMixer m;
    int v = m.start(SoundBuffer::silence(100), 0, 1, {}, 0);
    EXPECT_DOUBLE_EQ(m.position(v, 40), 40);
    m.stop(v);
    EXPECT_TRUE(m.collectFinished(1000).empty());
    // A stopped voice answers 0, not the 40 it had reached, so whoever needs the place must read
    // it before stopping.
    EXPECT_EQ(m.position(v, 50), 0);
}

TEST(SilentMixer, KeepsVolumesAboveOneAsGiven) {
    SilentMixer m;
    int v = m.start(SoundBuffer::silence(100), 0, 1, SoundTransform(2, -0.5), 0);
    ASSERT_NE(m.transformOf(v), nullptr);
    EXPECT_EQ(m.transformOf(v)->volume, 2);
    m.setTransform(v, SoundTransform(0.25));
    EXPECT_EQ(m.transformOf(v)->volume, 0.25);
}

TEST(SoundBuffer, ReadsTheLengthOfWavAndRefusesOtherBytes) {
    // 8000 Hz, mono, 16-bit: 16000 bytes per second; 4000 bytes of data = 250 ms.
    std::vector<uint8_t> wav(44 + 4000, 0);
    // Both helpers copy the host's byte order, which matches WAV's little-endian fields only on a
    // little-endian machine.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(wav.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(wav.data() + at, &v, 2); };
    std::memcpy(wav.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 − 8 = 36 bytes of header, plus the data.
    put32(4, 36 + 4000);
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    put32(28, 16000);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, 4000);
    EXPECT_DOUBLE_EQ(SoundBuffer::fromBytes(wav)->lengthMs(), 250);
    auto cut = wav;
    cut.resize(44 + 1600);  // a cut file plays what it holds
    // The header still claims 4000 bytes, but 1600 are left: 1600 / 16000 per second = 100 ms.
    EXPECT_DOUBLE_EQ(SoundBuffer::fromBytes(cut)->lengthMs(), 100);
    EXPECT_THROW(SoundBuffer::fromBytes({}), std::runtime_error);
    // The format fields fill bytes 20 to 35, so 30 bytes end in the middle of them.
    EXPECT_THROW(SoundBuffer::fromBytes(std::vector<uint8_t>(wav.begin(), wav.begin() + 30)), std::runtime_error);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    EXPECT_THROW(SoundBuffer::fromBytes(text), std::runtime_error);
}

TEST(SoundBuffer, ReadsTheLengthOfAnOggVorbisStreamFromItsLastPage) {
    // Two pages: the identification header (44100 Hz) and a last page at sample 88200.
    auto page = [](uint64_t granule, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> p = {'O', 'g', 'g', 'S', 0, 0};
        for (int i = 0; i < 8; ++i) p.push_back(static_cast<uint8_t>(granule >> (8 * i)));
        // Serial number, sequence number and checksum stay zero; the reader accepts the pages
        // without a matching checksum.
        p.resize(26, 0);
        p.push_back(1);  // one segment
        p.push_back(static_cast<uint8_t>(body.size()));
        p.insert(p.end(), body.begin(), body.end());
        return p;
    };
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    uint32_t rate = 44100;
    for (int i = 0; i < 4; ++i) id.push_back(static_cast<uint8_t>(rate >> (8 * i)));
    id.resize(30, 0);
    std::vector<uint8_t> ogg = page(0, id);
    auto last = page(88200, std::vector<uint8_t>(20, 7));
    ogg.insert(ogg.end(), last.begin(), last.end());
    auto s = SoundBuffer::fromBytes(ogg);
    EXPECT_EQ(s->format(), SoundBuffer::Format::Ogg);
    // 88200 samples / 44100 per second = 2 s. The last page's body is filler, so the length comes
    // from the page header and not from decoding.
    EXPECT_DOUBLE_EQ(s->lengthMs(), 2000);
    // The page header takes 27 bytes and its one-entry segment table 1, so index 28 is the first
    // byte of the body, the Vorbis packet type. The Ogg framing stays intact.
    ogg[28] = 9;  // not a Vorbis stream
    EXPECT_THROW(SoundBuffer::fromBytes(ogg), std::runtime_error);
}
