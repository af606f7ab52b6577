// The device mixer on SDL's dummy audio driver (no sound device needed): the same pool
// rule as the silent mixer, completions collected on the main thread, stopped voices
// never reported.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "runtime/sound/SdlMixer.h"

using namespace rt;

namespace {

std::shared_ptr<const SoundBuffer> wav(int ms) {
    const uint32_t rate = 22050, bytes = rate * 2 * ms / 1000;
    std::vector<uint8_t> w(44 + bytes, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(w.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(w.data() + at, &v, 2); };
    std::memcpy(w.data(), "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(w.data() + 36, "data", 4);
    put32(40, bytes);
    return SoundBuffer::fromBytes(std::move(w));
}

struct DummyAudio : ::testing::Test {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// Waits (at most two seconds) until the voice is reported finished.
bool finishes(SdlMixer& m, int voice) {
    for (int i = 0; i < 200; ++i) {
        for (int v : m.collectFinished(0))
            if (v == voice) return true;
        SDL_Delay(10);
    }
    return false;
}

}  // namespace

TEST_F(DummyAudio, PlaysToTheEndAndReportsIt) {
    SdlMixer m;
    ASSERT_TRUE(m.ok()) << m.error();
    auto s = wav(60);
    int v = m.start(s, 0, 2, SoundTransform(1.5), 0);  // above 1: clipped, not refused
    ASSERT_GE(v, 0);
    EXPECT_TRUE(finishes(m, v));
    EXPECT_EQ(m.busyVoices(), 0);
}

TEST_F(DummyAudio, SharesThePoolRuleAndDropsStoppedVoices) {
    SdlMixer m;
    ASSERT_TRUE(m.ok()) << m.error();
    auto s = wav(5000);
    std::vector<int> voices;
    for (int i = 0; i < Mixer::CHANNELS; ++i) voices.push_back(m.start(s, 0, 1, {}, 0));
    for (int v : voices) ASSERT_GE(v, 0);
    EXPECT_EQ(m.start(s, 0, 1, {}, 0), -1);
    m.stop(voices[0]);
    EXPECT_TRUE(m.collectFinished(0).empty());
    int again = m.start(wav(40), 1000, 1, {}, 0);  // a start beyond the end plays nothing, then ends
    ASSERT_EQ(again, voices[0]);
    EXPECT_TRUE(finishes(m, again));
}

TEST_F(DummyAudio, PlaysFromAPosition) {
    SdlMixer m;
    ASSERT_TRUE(m.ok()) << m.error();
    int v = m.start(wav(2000), 1950, 1, {}, 0);
    ASSERT_GE(v, 0);
    EXPECT_DOUBLE_EQ(m.position(v, 10), 1960);
    EXPECT_TRUE(finishes(m, v));
}
