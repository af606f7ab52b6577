// The sound manager and the game's sound table on the silent mixer: the store's switches,
// the effect table's slots, repeats, post-waits and completions, named effects loaded one
// after another, music by name, the minimum intervals, the ambience loops and the menu music.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppTest.h"
#include "app/MatchLink.h"
#include "app/SoundList.h"
#include "app/SoundManager.h"
#include "app/Store.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/sound/Sound.h"
#include "runtime/sound/SoundBuffer.h"

namespace {

using SFX = std::shared_ptr<rt::Sound>;

// A sound of the given length with no audio data, under an embedded class name.
SFX silence(const std::string& name, double ms) {
    // Registration goes first because createEmbedded looks the name up. It also lets playSFX and
    // playMusic find the sound by name. The length is captured by value since the factory can run
    // after this function has returned.
    rt::Sound::registerEmbedded(name, [ms] { return rt::SoundBuffer::silence(ms); });
    return rt::Sound::createEmbedded(name);
}

struct SoundTest : apptest::AppTest {
    std::shared_ptr<SoundManager> manager;
    // The manager is made after the base set-up and released before the base tear-down, so it
    // never outlives the test environment it runs in.
    void SetUp() override {
        AppTest::SetUp();
        manager = rt::make<SoundManager>();
    }
    void TearDown() override {
        manager.reset();
        AppTest::TearDown();
    }
};

TEST_F(SoundTest, SwitchesFromTheStore) {
    struct Case {
        nlohmann::json value;  // null: key absent
        int percent;
    };
    // An absent key counts as on. Numbers, booleans and strings are all accepted, and the result
    // is either 0 or 100 percent, nothing between.
    const Case cases[] = {{nullptr, 100}, {1, 100}, {"1", 100}, {0, 0}, {false, 0}, {"0", 0}, {"", 0}};
    for (const auto& c : cases) {
        auto so = store::open();
        // Both keys are erased first so that the null case really finds them absent and not still
        // holding the previous value.
        so->data.erase("sound");
        so->data.erase("music");
        if (!c.value.is_null()) so->data["sound"] = so->data["music"] = c.value;
        so->flush();
        // The manager takes the switches from the store here, so a write has to be followed by
        // this call before it has an effect.
        manager->onConfigReady();
        EXPECT_EQ(manager->vSFXVolume, c.percent) << c.value.dump();
        EXPECT_EQ(manager->vMusicVolume, c.percent) << c.value.dump();
    }
}

TEST_F(SoundTest, EffectsOffRefusePlays) {
    store::write("sound", 0);
    manager->onConfigReady();
    // A refused play returns null and takes no slot, so callers must be ready for null.
    EXPECT_EQ(manager->playSound(silence("s", 300)), nullptr);
    EXPECT_TRUE(manager->vSFXTab.empty());
    store::write("sound", 1);
    manager->onConfigReady();
    EXPECT_NE(manager->playSound(silence("s", 300)), nullptr);
    EXPECT_EQ(manager->vSFXTab.size(), 1u);
}

TEST_F(SoundTest, TableHoldsTwentyEffects) {
    // Sounds of 5 s keep every slot taken for the whole test.
    for (int i = 0; i < SoundManager::MAX_SFX; ++i) ASSERT_NE(manager->playSound(silence("long", 5000)), nullptr);
    auto shortOne = silence("short", 100);
    // A full table refuses the new effect; it does not push out an older one. Killing an entry
    // frees its slot at once, without a frame in between.
    EXPECT_EQ(manager->playSound(shortOne), nullptr);
    manager->killSFX(manager->vSFXTab.front());
    EXPECT_NE(manager->playSound(shortOne), nullptr);
    advance(200);
    // Only the 100 ms sound has ended, which leaves 19 of the 20 slots taken and room for one
    // more.
    EXPECT_EQ(manager->vSFXTab.size(), 19u);
    EXPECT_NE(manager->playSound(shortOne), nullptr);
}

TEST_F(SoundTest, RepeatsPostWaitsAndCompletions) {
    struct Case {
        int loops;
        double postWait;
        double doneAfterMs;  // when the completion comes
    };
    // A play also counts as over once its channel has reached the sound's end, which here comes
    // before the end time that a post-wait pushes back.
    const Case cases[] = {{3, 0, 900}, {1, 2, 300}, {0, 2, 300}, {1, 0, 300}};
    // Three plays of 300 ms complete at 900 ms, and a loop count of 0 plays once, just like 1.
    for (const auto& c : cases) {
        int calls = 0;
        double start = rt::getTimer();
        double at = -1;
        manager->playSound(
            silence("s300", 300), 1, c.loops,
            [&] {
                ++calls;
                at = rt::getTimer() - start;
            },
            c.postWait);
        // Waits half a second past the expected moment, so that a second completion would be
        // counted. If the 2 s post-wait held the completion back, none would have come by then and
        // the time would still be -1.
        advance(c.doneAfterMs + 500);
        EXPECT_EQ(calls, 1) << c.loops << " " << c.postWait;
        EXPECT_NEAR(at, c.doneAfterMs, 20) << c.loops << " " << c.postWait;
        EXPECT_TRUE(manager->vSFXTab.empty());
    }
}

TEST_F(SoundTest, ClearingEffectsCallsNoCompletion) {
    int calls = 0;
    manager->playSound(silence("s", 300), 1, 1, [&] { ++calls; });
    // Playing null clears the table. Completions of the cleared effects are dropped, and with
    // nothing left to watch the manager also stops its frame work.
    manager->playSound(nullptr);
    advance(1000);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager->vSFXTab.empty());
    EXPECT_FALSE(manager->vEnterFrameSFX);
}

TEST_F(SoundTest, PausedEffectsWait) {
    int calls = 0;
    manager->pauseAll();
    // An effect asked for during a pause is accepted, but its completion is held back. After 500
    // ms the 100 ms sound is long overdue, so a single frame after the resume is enough to finish
    // it.
    manager->playSound(silence("s", 100), 1, 1, [&] { ++calls; });
    advance(500);
    EXPECT_EQ(calls, 0);
    manager->resumeAll();
    host->step(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundTest, VariantsAreChosenAtRandom) {
    silence("va", 100);
    silence("vb", 100);
    for (double r : {0.1, 0.7}) {
        // With two variants, 0.1 picks the first and 0.7 the second. Fixing the random source
        // makes the choice predictable.
        host->setRandomSource([r] { return r; });
        auto entry = manager->playSFX("va,vb");
        ASSERT_NE(entry, nullptr);
        // Both sounds have the same length, so they are told apart by their buffers. This works
        // because sounds created under one name share one buffer.
        EXPECT_EQ(entry->vSound->buffer(), rt::Sound::createEmbedded(r < 0.5 ? "va" : "vb")->buffer());
    }
    EXPECT_EQ(manager->playSFX(""), nullptr);
    EXPECT_TRUE(manager->vSFXTab.empty());
}

TEST_F(SoundTest, NamedFilesLoadOneAfterAnotherAndFailuresLetTheQueueGoOn) {
    // A package folder with two effect files; "missing.wav" does not exist.
    for (const char* name : {"a.wav", "b.wav"})
        std::filesystem::copy_file(apptest::sourceAssets() / "sounds/wav_button02.wav", data.path / name);
    // File names are looked up under this root, so it has to point at the copied files before the
    // first play.
    rt::AssetFiles::setRoot(data.str());
    // Filled by the completions, so it lists the order in which the plays end. Both files have the
    // same length and "a" starts a frame earlier, so it comes first.
    std::vector<std::string> started;
    // Files are loaded first, so playSFX returns null here even for a play that will succeed. A
    // caller can follow it only through the completion.
    EXPECT_EQ(manager->playSFX("missing.wav"), nullptr);
    EXPECT_EQ(manager->playSFX("a.wav", 1, 1, [&] { started.push_back("a"); }), nullptr);
    EXPECT_EQ(manager->playSFX("b.wav", 1, 1, [&] { started.push_back("b"); }), nullptr);
    // Three were asked for but two are waiting: the first has already left the queue to load.
    EXPECT_EQ(manager->vSFXQueueList.size(), 2u);
    host->step(1);  // the missing file fails; "a" starts loading
    EXPECT_EQ(manager->vSFXQueueList.size(), 1u);
    host->step(1);  // "a" plays; "b" starts loading
    ASSERT_EQ(manager->vSFXTab.size(), 1u);
    host->step(1);
    EXPECT_EQ(manager->vSFXTab.size(), 2u);
    EXPECT_TRUE(manager->vSFXQueueList.empty());
    advance(3000);
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SoundTest, MusicByName) {
    silence("m1", 400);
    manager->playMusic("m1", 1, 2);
    auto first = manager->vMusicChannel;
    // Asking for the music that is already on keeps the channel and does not restart it.
    manager->playMusic("m1", 1, 2);
    EXPECT_EQ(manager->vMusicChannel, first);
    advance(1000);
    // Two plays of 400 ms are over after 1000 ms, yet the flag stays true: it tells that this
    // music is the chosen one, not that sound is coming out. Only the channel shows that it has
    // ended.
    EXPECT_TRUE(manager->vMusicIsPlaying);
    EXPECT_FALSE(manager->vMusicChannel->playing());
    EXPECT_EQ(manager->vMusicLoop, 0);

    manager->stopMusic();
    EXPECT_FALSE(manager->vMusicIsPlaying);
    // After stopMusic the same name is no longer taken for the current music, so it starts again.
    manager->playMusic("m1");
    EXPECT_TRUE(manager->vMusicIsPlaying);

    rt::AssetFiles::setRoot(data.str());
    manager->playMusic("nothing.ogg");
    host->step(1);
    // A file that fails to load still remains the current music. The second request below
    // therefore counts as a repeat and starts no new load, which the null vMusicTmp shows.
    EXPECT_EQ(manager->vMusicID.value_or(""), "nothing.ogg");
    EXPECT_TRUE(manager->vMusicIsPlaying);
    manager->playMusic("nothing.ogg");
    EXPECT_EQ(manager->vMusicTmp, nullptr);
}

// A play that finds every voice busy is dropped alone: the effects and the music that play go
// on, the file queue goes on, and a later play starts once a voice is free.
TEST_F(SoundTest, AFailedChannelDropsOnlyItself) {
    silence("m", 5000);
    manager->playMusic("m");
    auto music = manager->vMusicChannel;
    ASSERT_NE(music, nullptr);
    auto effect = silence("e", 5000);
    ASSERT_NE(manager->playSound(effect), nullptr);
    // These plays bypass the manager: they use up voices until play returns null but take no
    // slots, so the table keeps its single entry.
    std::vector<std::shared_ptr<rt::SoundChannel>> others;  // the other voices, taken here
    while (auto channel = effect->play()) others.push_back(channel);
    // Checks both the slot and its channel, since an entry could remain in the table while its
    // sound had been stopped.
    auto playsOn = [&] {
        EXPECT_EQ(manager->vSFXTab.size(), 1u);
        EXPECT_TRUE(manager->vSFXTab.front()->sndChn->playing());
    };

    // The effect is tried as an object and by name, as both ways must cope with a missing voice.
    EXPECT_EQ(manager->playSound(effect), nullptr);
    EXPECT_EQ(manager->playSFX("e"), nullptr);
    playsOn();
    EXPECT_TRUE(manager->vMusicIsPlaying);
    EXPECT_TRUE(music->playing());

    for (const char* name : {"a.wav", "b.wav"})
        std::filesystem::copy_file(apptest::sourceAssets() / "sounds/wav_button02.wav", data.path / name);
    rt::AssetFiles::setRoot(data.str());
    manager->playSFX("a.wav");
    manager->playSFX("b.wav");
    host->step(1);  // "a" finds no voice; "b" starts loading
    playsOn();
    EXPECT_TRUE(music->playing());
    // One freed voice is enough for "b", whose loading has gone on meanwhile. The table then holds
    // the first effect and "b"; "a" was dropped and is not tried again.
    others.back()->stop();
    others.pop_back();
    host->step(1);
    EXPECT_EQ(manager->vSFXTab.size(), 2u);
    EXPECT_TRUE(manager->vSFXQueueList.empty());

    // Music that finds no voice: the effects play on, and the same music asked for again starts.
    manager->stopMusic();
    while (auto channel = effect->play()) others.push_back(channel);
    silence("m2", 5000);
    manager->playMusic("m2");
    // A failed start leaves the flag false. If it were true, the next request for "m2" would be
    // taken for a repeat and the music would stay silent.
    EXPECT_FALSE(manager->vMusicIsPlaying);
    EXPECT_EQ(manager->vSFXTab.size(), 2u);
    others.back()->stop();
    manager->playMusic("m2");
    EXPECT_TRUE(manager->vMusicIsPlaying);
}

struct SoundListTest : apptest::AppTest {
    std::shared_ptr<SoundList> list;
    void SetUp() override {
        AppTest::SetUp();
        list = std::make_shared<SoundList>();
        advance(1000);  // past the first 80 ms, during which the gated events are dropped
    }
    void TearDown() override {
        list.reset();
        AppTest::TearDown();
    }
    // Counts the occupied slots, which equals the plays started as long as none has ended or been
    // cleared since.
    size_t effects() const { return list->vManager->vSFXTab.size(); }
};

TEST_F(SoundListTest, MinimumIntervals) {
    struct Case {
        void (SoundList::*first)();
        void (SoundList::*second)();
        double gapMs;
        size_t plays;
    };
    // The same event is dropped after 50 or 79 ms and plays again after 90. onImpact and koSFX
    // share one interval, so the second is dropped at 30 ms. onImpact and onHitBall do not share
    // one, nor do onXP and onTrophy, so both of each pair play.
    const Case cases[] = {
        {&SoundList::onCoin, &SoundList::onCoin, 50, 1},  {&SoundList::onCoin, &SoundList::onCoin, 90, 2},
        {&SoundList::onImpact, &SoundList::koSFX, 30, 1}, {&SoundList::onImpact, &SoundList::onHitBall, 30, 2},
        {&SoundList::onXP, &SoundList::onTrophy, 10, 2},  {&SoundList::onImpactSoft, &SoundList::onImpactSoft, 79, 1},
    };
    for (const auto& c : cases) {
        // Empties the table and then moves the clock on a full second, so neither the effects nor
        // the intervals of the previous case reach into this one.
        list->vManager->playSound(nullptr);
        host->skip(1000);
        (list.get()->*c.first)();
        host->skip(c.gapMs);
        (list.get()->*c.second)();
        EXPECT_EQ(effects(), c.plays) << c.gapMs;
    }
}

TEST_F(SoundListTest, WallImpactPlaysAtItsStrength) {
    list->onImpactWall(0.25);
    ASSERT_EQ(effects(), 1u);
    // The strength is used directly as the channel's volume.
    EXPECT_DOUBLE_EQ(list->vManager->vSFXTab[0]->sndChn->soundTransform().volume, 0.25);
}

// A minimal match whose touch controls can be switched on and off by the test.
struct MatchWithControls : MatchLink {
    bool controls = false;
    void onTimebankDeactivate() override {}
    void onTimebankReactivate() override {}
    bool hasTouchControls() const override { return controls; }
};

TEST_F(SoundListTest, DragTicksOnlyDuringAMatchWithControls) {
    list->onDragTick();
    EXPECT_EQ(effects(), 0u);
    MatchWithControls match;
    Global::vGame = reinterpret_cast<match::VRN_Main*>(&match);
    // This link ignores its argument and returns the local match, so the sound list sees the
    // controls flag set here.
    Global::vGameLink = [&match](match::VRN_Main&) -> MatchLink* { return &match; };
    list->onDragTick();
    EXPECT_EQ(effects(), 0u);
    // No time passes between the refused tick and the next one, which still plays: a refused tick
    // does not start the minimum interval. The tick 50 ms later falls inside it and is dropped.
    match.controls = true;
    list->onDragTick();
    host->skip(50);
    list->onDragTick();
    EXPECT_EQ(effects(), 1u);
    // The match is a local object, so the global must be cleared before it goes out of scope.
    Global::vGame = nullptr;
}

TEST_F(SoundListTest, AmbienceLoops) {
    list->onGameStart();
    ASSERT_NE(list->vGameLoop, nullptr);
    EXPECT_EQ(list->vAroundGame, nullptr);
    auto firstPlay = list->vGameLoop;
    // The length comes from the sound itself, so the test still fits if the recording is replaced.
    double length = rt::Sound::createEmbedded(SoundList::STADIUM_GAME)->length();
    advance(length + 200);
    ASSERT_NE(list->vGameLoop, nullptr);
    // The loop is a chain of single plays: when one completes, the next starts as a new entry.
    // Code that keeps an entry must therefore not expect it to stay the current one.
    EXPECT_NE(list->vGameLoop, firstPlay);

    // The end of the game swaps the loops: the game loop stops and the one around the game starts.
    list->onGameEnd();
    EXPECT_EQ(list->vGameLoop, nullptr);
    ASSERT_NE(list->vAroundGame, nullptr);
    list->stopAroundGame();
    EXPECT_EQ(list->vAroundGame, nullptr);
}

TEST_F(SoundListTest, AStaleLoopCompletionNeverStartsASecondChain) {
    list->onGameStart();
    list->stopGameLoop();
    // Sets the two plays 100 ms apart, so the old one reaches its end before the new one does and
    // its completion arrives while the new chain is running.
    host->skip(100);
    list->onGameStart();  // a new chain while the stopped play still holds its slot
    double length = rt::Sound::createEmbedded(SoundList::STADIUM_GAME)->length();
    for (int i = 0; i < 3; ++i) {
        advance(length);
        // Counts entries by length, which singles out the ambience sound. If the stale completion
        // had started another play, two would be found, and repeating the check shows that no
        // extra chain appears later.
        size_t loops = 0;
        for (auto& e : list->vManager->vSFXTab)
            if (e && e->vSound->length() == length) ++loops;
        EXPECT_EQ(loops, 1u) << "after " << i + 1 << " plays";
    }
}

TEST_F(SoundListTest, MenuMusic) {
    list->playMusic(0.1);
    auto channel = list->vMusicChannel;
    ASSERT_NE(channel, nullptr);
    // The same music at the same volume changes nothing. A different volume is applied to the
    // running channel, so the music does not start over.
    list->playMusic(0.1);
    EXPECT_EQ(list->vMusicChannel, channel);
    list->playMusic(0.5);
    EXPECT_EQ(list->vMusicChannel, channel);
    EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 0.5);

    // Stopping fades the music out. At 500 ms the channel is still there but quieter, and by 1100
    // ms it has been stopped and released.
    list->stopMusic();
    advance(500);
    EXPECT_EQ(list->vMusicChannel, channel);
    EXPECT_LT(channel->soundTransform().volume, 0.5);
    advance(600);
    EXPECT_EQ(list->vMusicChannel, nullptr);
    EXPECT_FALSE(channel->playing());
}

TEST_F(SoundListTest, MusicAskedForDuringAFadeStays) {
    list->playMusic(0.1);
    auto channel = list->vMusicChannel;
    list->stopMusic();
    advance(400);
    // Asking again 400 ms into the fade cancels it. The wait of 2 s goes well past the point where
    // the fade would have stopped the channel, and the volume must be back at 0.1, not left at a
    // faded value.
    list->playMusic(0.1);
    advance(2000);
    EXPECT_EQ(list->vMusicChannel, channel);
    EXPECT_TRUE(channel->playing());
    EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 0.1);
}

TEST_F(SoundListTest, MusicSwitchOff) {
    store::write("music", 0);
    list->refreshConfig();
    list->playMusic(0.1);
    EXPECT_EQ(list->vMusicChannel, nullptr);
    // With no music there is no volume to keep, so 0 is saved and a later return has nothing to
    // bring back.
    list->onDeactivate();
    EXPECT_EQ(list->vSaveMusicVolume, 0);

    store::write("music", 1);
    list->refreshConfig();
    // Switching the music back on starts it without a call to playMusic, at the volume 0.04.
    list->afterToggleMusic();
    ASSERT_NE(list->vMusicChannel, nullptr);
    EXPECT_DOUBLE_EQ(list->vMusicChannel->soundTransform().volume, 0.04);
    // Going to the background fades the volume to 0 but keeps the channel, so coming back can
    // raise the same music to 0.04 again. Each wait of 1100 ms lets the whole fade finish before
    // the volume is read.
    list->onDeactivate();
    advance(1100);
    EXPECT_DOUBLE_EQ(list->vMusicChannel->soundTransform().volume, 0);
    list->onReactivate();
    advance(1100);
    EXPECT_DOUBLE_EQ(list->vMusicChannel->soundTransform().volume, 0.04);
}

}  // namespace
