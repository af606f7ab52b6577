// Two hosts in one process, as two game instances side by side: each runs its own
// timelines, frame listeners, tweens, timers, sounds, store and art library, and neither
// one's frames, settings or end touch the other. Without any host, work handed to the
// runtime is refused at once rather than dropped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/TempDir.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/files/FileLoader.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/loop/Timer.h"
#include "runtime/loop/WorkClock.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/settings/Settings.h"
#include "runtime/sound/Sound.h"
#include "runtime/sound/SoundChannel.h"
#include "runtime/store/SharedObject.h"
#include "runtime/tween/Tween.h"

namespace {

using namespace rt;

// One game instance: everything is made while its host is current.
struct Instance {
    std::optional<HeadlessHost> host{std::in_place};
    TempDir data;
    Settings settings;
    std::shared_ptr<MovieClip> clip;
    std::shared_ptr<Sprite> sprite;
    std::unique_ptr<Timer> timer;
    Sound sound{SoundBuffer::silence(100)};
    std::shared_ptr<SoundChannel> channel;
    std::shared_ptr<SharedObject> store;
    int enterFrames = 0, timerTicks = 0, soundEnds = 0;

    explicit Instance(const std::string& symbol) {
        Host::Scope scope(*host);
        settings.set("data-dir", data.str());
        Settings::setCurrent(&settings);
        art::ArtLibraryData lib;
        art::ArtLoader::parse(R"({"version": 1, "symbols": {")" + symbol + R"(": {"frames": 50}}})", "i.json", lib);
        ArtLibrary::use(std::move(lib));
        clip = ArtLibrary::createAs<MovieClip>(symbol);
        sprite = make<Sprite>();
        sprite->addEventListener(Event::ENTER_FRAME, [this](Event&) { ++enterFrames; });
        Tween::to(sprite.get(), 1, TweenVars().set("x", 100).withEase(Ease::linear));
        timer = std::make_unique<Timer>(100);
        timer->addEventListener(Event::TIMER, [this](Event&) { ++timerTicks; });
        timer->start();
        channel = sound.play();
        channel->addEventListener(Event::SOUND_COMPLETE, [this](Event&) { ++soundEnds; });
        store = SharedObject::getLocal("VX_SO_1_0_0");
    }
};

TEST(HostIndependence, TwoHostsRunTheirOwnGameSideBySide) {
    auto a = std::make_unique<Instance>("Alpha");
    Instance b("Beta");
    ASSERT_TRUE(a->clip && b.clip);
    EXPECT_EQ(Host::current(), &*b.host);  // the newest host is current outside frames

    a->host->advance(500);
    EXPECT_EQ(a->clip->currentFrame(), 30);  // the first frame's script, then one frame a frame
    EXPECT_EQ(a->enterFrames, 30);
    EXPECT_NEAR(a->sprite->x(), 50, 1e-9);
    EXPECT_EQ(a->timerTicks, 5);
    EXPECT_EQ(a->soundEnds, 1);
    // Nothing of b moved while a ran.
    EXPECT_EQ(b.clip->currentFrame(), 1);
    EXPECT_EQ(b.enterFrames, 0);
    EXPECT_EQ(b.sprite->x(), 0);
    EXPECT_EQ(b.timerTicks, 0);
    EXPECT_TRUE(b.channel->playing());
    EXPECT_EQ(Host::current(), &*b.host);  // a's frames put the current host back

    // Each host has its own art, settings, data folder and store objects.
    {
        Host::Scope scope(*a->host);
        EXPECT_TRUE(ArtLibrary::has("Alpha"));
        EXPECT_FALSE(ArtLibrary::has("Beta"));
        EXPECT_EQ(Settings::current(), &a->settings);
        EXPECT_EQ(dataDirectory(), a->data.str());
        EXPECT_EQ(SharedObject::getLocal("VX_SO_1_0_0"), a->store);
    }
    EXPECT_TRUE(ArtLibrary::has("Beta"));
    EXPECT_FALSE(ArtLibrary::has("Alpha"));
    EXPECT_EQ(dataDirectory(), b.data.str());
    EXPECT_NE(SharedObject::getLocal("VX_SO_1_0_0"), a->store);
    a->store->data["lang2"] = "fr";
    EXPECT_EQ(a->store->flush(), SharedObject::FlushStatus::Flushed);
    EXPECT_TRUE(b.store->data.empty());
    EXPECT_EQ(a->store->path().rfind(a->data.str(), 0), 0u);

    // A timer stopped while the other host is current leaves that host's tasks alone.
    b.timer->stop();
    a->host->advance(100);
    EXPECT_EQ(a->timerTicks, 6);

    // The end of one host leaves the other running, and its objects safe to drop.
    a->host.reset();
    EXPECT_EQ(Host::current(), &*b.host);
    EXPECT_FALSE(a->channel->playing());
    a->clip->play();  // joins b's timelines now: the clip's own host is gone
    a.reset();
    EXPECT_EQ(Host::current(), &*b.host);
    b.host->advance(500);
    EXPECT_EQ(b.clip->currentFrame(), 30);
    EXPECT_EQ(b.enterFrames, 30);
    EXPECT_NEAR(b.sprite->x(), 50, 1e-9);
    EXPECT_EQ(b.timerTicks, 0);
    EXPECT_EQ(b.soundEnds, 1);
}

TEST(HostIndependence, WithoutAHostWorkIsRefusedAndQuestionsFindNothing) {
    ASSERT_EQ(Host::current(), nullptr);
    auto sprite = make<Sprite>();
    bool ran = false;
    auto mark = [&ran] { ran = true; };
    struct Entry {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Entry> entries = {
        {"Tween.to", [&] { Tween::to(sprite.get(), 1, TweenVars().set("x", 1)); }},
        {"Tween.from", [&] { Tween::from(sprite.get(), 1, TweenVars().set("x", 1)); }},
        {"Tween.delayedCall", [&] { Tween::delayedCall(1, Owner(), mark); }},
        {"callLater", [&] { callLater(10, Owner(), mark); }},
        {"Timer.start", [] { Timer(10).start(); }},
        {"FileLoader.load", [] { FileLoader().load("lang/en.xml"); }},
        {"FileLoader.loadText",
         [&] { FileLoader::loadText("lang/en.xml", Owner(), [&](bool, const std::string&) { ran = true; }); }},
        {"Sound.load", [] { Sound().load("sounds/x.wav"); }},
        {"Sound.play", [] { Sound(SoundBuffer::silence(10)).play(); }},
        {"addEventListener enterFrame",
         [&] { sprite->addEventListener(Event::ENTER_FRAME, [&](Event&) { ran = true; }); }},
        {"WorkClock.setSource", [] { WorkClock::setSource([] { return 0.0; }); }},
    };
    for (const Entry& e : entries) {
        try {
            e.call();
            ADD_FAILURE() << e.name << " took work without a host";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind(e.name, 0), 0u) << error.what();
        }
    }
    EXPECT_FALSE(sprite->hasEventListener(Event::ENTER_FRAME)) << "a refused listener is not kept";
    // Questions and cancellations answer as a host with nothing pending would.
    EXPECT_EQ(getTimer(), 0);
    EXPECT_FALSE(Tween::isTweening(sprite.get()));
    EXPECT_EQ(Tween::killTweensOf(sprite.get()), 0u);
    EXPECT_FALSE(cancelCall(1));
    WorkClock::setSource(nullptr);  // the steady clock, as it already is
    // A host made later runs nothing of what was refused.
    HeadlessHost host;
    host.step(120);
    EXPECT_FALSE(ran);
}

}  // namespace
