// Sounds and channels on the headless host: the silent mixer keeps the timing of
// real playback and completions arrive inside the frame cycle.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/files/AssetFiles.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/sound/Sound.h"
#include "runtime/sound/SoundChannel.h"
#include "runtime/sound/SoundSystem.h"

using namespace rt;

namespace {

// Counts completions and notes the host time of the latest one. The listener keeps a pointer to
// this object, so it must neither move nor go away while the channel can still complete.
struct Completions {
    int count = 0;
    // Stays negative until a completion comes, so a missing one cannot pass for one at time 0.
    double at = -1;
    void watch(const std::shared_ptr<SoundChannel>& ch) {
        ch->addEventListener(Event::SOUND_COMPLETE, [this](Event&) {
            ++count;
            at = Host::current()->now();
        });
    }
};

}  // namespace

TEST(Sound, CompletesAfterItsLengthInsideTheFrameCycle) {
    HeadlessHost host;
    Sound s(SoundBuffer::silence(100));
    auto ch = s.play();
    ASSERT_TRUE(ch);
    Completions c;
    c.watch(ch);
    host.advance(90);
    EXPECT_EQ(c.count, 0);
    // The play began at host time 0, so the position and the clock agree while it runs.
    EXPECT_NEAR(ch->position(), host.now(), 1e-9);
    host.advance(30);
    EXPECT_EQ(c.count, 1);
    EXPECT_GE(c.at, 100);
    EXPECT_LT(c.at, 100 + 1000 / host.frameRate() + 1e-9);  // the first frame after the end
    // The completion came up to a frame late, but the position stops at the sound's length.
    EXPECT_DOUBLE_EQ(ch->position(), 100);
    EXPECT_FALSE(ch->playing());
    host.advance(500);
    EXPECT_EQ(c.count, 1);
}

TEST(Sound, RepeatsFromTheStartPositionForEveryPlay) {
    HeadlessHost host;
    Sound s(SoundBuffer::silence(100));
    // 3 × (100 − 40) = 180 ms, between the checks at 170 and 200. If repeats began at 0, the end
    // would be 60 + 100 + 100 = 260 and the second check would fail.
    auto ch = s.play(40, 3);  // three plays of the last 60 ms
    Completions c;
    c.watch(ch);
    host.advance(170);
    EXPECT_EQ(c.count, 0);
    host.advance(30);
    EXPECT_EQ(c.count, 1);
}

TEST(Sound, RefusesAChannelWhenThePoolIsFull) {
    HeadlessHost host;
    Sound s(SoundBuffer::silence(1000));
    std::vector<std::shared_ptr<SoundChannel>> chans;
    for (int i = 0; i < Mixer::CHANNELS; ++i) chans.push_back(s.play());
    for (auto& ch : chans) ASSERT_TRUE(ch);
    EXPECT_EQ(s.play(), nullptr);
    chans[3]->stop();
    EXPECT_NE(s.play(), nullptr);
    // The play above threw its channel away, yet the sound still holds the voice, so the pool is
    // full again.
    EXPECT_EQ(s.play(), nullptr);
    host.advance(1100);  // all end; their voices are free again
    EXPECT_NE(s.play(), nullptr);
}

TEST(Sound, AStoppedChannelNeverCompletesAndKeepsItsPosition) {
    HeadlessHost host;
    Sound s(SoundBuffer::silence(200));
    auto ch = s.play();
    Completions c;
    c.watch(ch);
    host.advance(50);
    // The mixer gives 0 for a stopped voice, so the channel has to keep the place by itself; a
    // second stop must not overwrite it.
    double at = ch->position();
    ch->stop();
    ch->stop();  // twice is harmless
    host.advance(500);
    EXPECT_EQ(c.count, 0);
    EXPECT_DOUBLE_EQ(ch->position(), at);
}

TEST(Sound, ACompletionListenerMayStartTheNextPlay) {
    HeadlessHost host;
    Sound s(SoundBuffer::silence(50));
    int plays = 1;
    // A std::function, so that the listener can call it again by name. The listeners hold
    // references to it, to the counter and to the sound, which must all outlive the playing.
    std::function<void(const std::shared_ptr<SoundChannel>&)> chain = [&](const std::shared_ptr<SoundChannel>& ch) {
        ch->addEventListener(Event::SOUND_COMPLETE, [&](Event&) {
            // The counter goes up on each completion, also the last: 1 becomes 2, 3 and then 4,
            // which starts nothing. So three sounds play and the count ends at 4. The voice that
            // just ended must not block the new play, as a null channel would be dereferenced.
            if (++plays <= 3) chain(s.play());
        });
    };
    chain(s.play());
    host.advance(1000);
    EXPECT_EQ(plays, 4);
    EXPECT_EQ(host.sound().playingChannels(), 0);
}

TEST(Sound, KeepsTransformsAsGiven) {
    HeadlessHost host;
    Sound s(SoundBuffer::silence(100));
    auto ch = s.play(0, 1, SoundTransform(2, 0.5));
    EXPECT_EQ(ch->soundTransform().volume, 2);
    ch->setSoundTransform(SoundTransform(0.1));
    EXPECT_EQ(ch->soundTransform().volume, 0.1);
    // Setting a transform replaces it whole: the earlier pan of 0.5 falls back to the default 0.
    EXPECT_EQ(ch->soundTransform().pan, 0);
}

TEST(Sound, NoDataNoChannel) {
    HeadlessHost host;
    Sound empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.play(), nullptr);
}

TEST(Sound, LoadsFilesInsideTheNextFrame) {
    HeadlessHost host;
    auto dir = std::filesystem::path(BROBS_SOURCE_DIR) / "assets/sounds";
    Sound good, missing, notSound, cancelled;
    std::vector<std::string> seen;
    good.addEventListener(Event::COMPLETE, [&](Event&) { seen.push_back("good complete"); });
    missing.addEventListener(Event::IO_ERROR, [&](Event& e) {
        seen.push_back("missing error");
        EXPECT_NE(static_cast<ErrorEvent&>(e).text.find("nothing.wav"), std::string::npos);
    });
    notSound.addEventListener(Event::IO_ERROR, [&](Event&) { seen.push_back("not a sound"); });
    cancelled.addEventListener(Event::COMPLETE, [&](Event&) { seen.push_back("cancelled complete"); });
    good.loadFile(dir / "wav_button02.wav");
    missing.loadFile(dir / "nothing.wav");
    // The file is there but holds no sound, which is reported by the same event as a missing file.
    notSound.loadFile(std::filesystem::path(BROBS_SOURCE_DIR) / "tests/fixtures/art/contract.json");
    cancelled.loadFile(dir / "wav_ball01.wav");
    // Closing before the frame drops the waiting load: no event comes and the length stays 0.
    cancelled.close();
    EXPECT_TRUE(seen.empty());
    host.step();
    // The outcomes arrive in the order of the loadFile calls, failures among successes.
    EXPECT_EQ(seen, (std::vector<std::string>{"good complete", "missing error", "not a sound"}));
    EXPECT_GT(good.length(), 0);
    EXPECT_EQ(cancelled.length(), 0);
}

TEST(Sound, EmbeddedSoundsByClassName) {
    HeadlessHost host;
    // The registry is static and outlives the host, so it is emptied before and after to keep
    // tests apart.
    Sound::clearEmbedded();
    // The result is the number of sounds registered, so it has to follow the folder's contents.
    EXPECT_EQ(Sound::registerEmbeddedFolder(std::filesystem::path(BROBS_SOURCE_DIR) / "assets/sounds"), 25);
    for (const char* name : {"wav_button02", "wav_stade02c", "wav_vexlane02", "wav_punch02c", "wav_fireworks05"}) {
        auto s = Sound::createEmbedded(name);
        ASSERT_TRUE(s) << name;
        EXPECT_GT(s->length(), 10) << name;
    }
    EXPECT_EQ(Sound::createEmbedded("wav_nothing"), nullptr);
    // The loader throws on these bytes. The name stays registered, but createEmbedded answers null
    // instead of letting the exception through.
    Sound::registerEmbedded("broken", [] { return SoundBuffer::fromBytes({1, 2, 3}); });
    EXPECT_TRUE(Sound::hasEmbedded("broken"));
    EXPECT_EQ(Sound::createEmbedded("broken"), nullptr);
    Sound::clearEmbedded();
}

TEST(Sound, ANewHostStartsWithAFreshSilentMixer) {
    Sound s(SoundBuffer::silence(10000));
    {
        HeadlessHost first;
        // The sounds last 10 seconds and are never stopped, so only the change of host can free
        // the pool. The same Sound then plays through whichever host is current.
        for (int i = 0; i < Mixer::CHANNELS; ++i) s.play();
        EXPECT_EQ(s.play(), nullptr);
    }
    HeadlessHost second;
    EXPECT_NE(s.play(), nullptr);
}

TEST(Sound, LoadsPackageFilesAndRefusesPathsOutsideThePackage) {
    HeadlessHost host;
    // The root is static too and is reset at the end. Paths given to load are relative to it,
    // while loadFile takes a path anywhere on disk.
    AssetFiles::setRoot(std::string(BROBS_SOURCE_DIR) + "/assets");
    Sound good, outside, absolute;
    std::vector<std::string> seen;
    good.addEventListener(Event::COMPLETE, [&](Event&) { seen.push_back("good"); });
    outside.addEventListener(Event::IO_ERROR, [&](Event&) { seen.push_back("outside refused"); });
    absolute.addEventListener(Event::IO_ERROR, [&](Event&) { seen.push_back("absolute refused"); });
    good.load("sounds/wav_ball01.wav");
    outside.load("../tests/fixtures/art/contract.json");
    absolute.load("/etc/hostname");
    host.step();
    // A refused path throws nothing at the call; it comes as an error event in the next frame, in
    // call order.
    EXPECT_EQ(seen, (std::vector<std::string>{"good", "outside refused", "absolute refused"}));
    EXPECT_GT(good.length(), 0);
    AssetFiles::setRoot("");
}
