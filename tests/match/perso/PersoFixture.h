#pragma once
// The shipped art on a headless host, with the piece-graphics classes bound, and a fake match
// that records what the graphics ask of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/perso/PersoClasses.h"
#include "match/perso/PersoGame.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/Sprite.h"
#include "runtime/host/HeadlessHost.h"

namespace persotest {

// The art folder is read once per test program and handed to every test's host.
inline const rt::art::ArtLibraryData& shippedArt() {
    static const rt::art::ArtLibraryData data = rt::art::ArtLoader::loadDirectory(BROBS_SOURCE_DIR "/assets/art");
    return data;
}

struct FakeGame : match::PersoGame {
    bool reverse = false;
    std::vector<std::string> sounds;
    std::shared_ptr<rt::Sprite> layer = std::make_shared<rt::Sprite>();
    bool persoReverse() const override { return reverse; }
    std::shared_ptr<torvik::mcToBitmapMk2> persoImage(const std::string&) const override { return nullptr; }
    rt::DisplayObjectContainer* persoLayer() const override { return layer.get(); }
    void persoSound(const std::string& name) override { sounds.push_back(name); }
};

struct PersoTest : ::testing::Test {
    void SetUp() override {
        rt::ArtLibrary::use(shippedArt(), BROBS_SOURCE_DIR "/assets/art");
        match::registerPersoClasses();
    }
    void TearDown() override { rt::ArtLibrary::clear(); }

    // Runs frames until the clip stops (at most `limit` frames); returns the frames run.
    template <class Clip>
    int playOut(Clip& clip, int limit = 1000) {
        int n = 0;
        while (clip.isPlaying() && n < limit) {
            host.step();
            ++n;
        }
        return n;
    }

    rt::HeadlessHost host;
};

}  // namespace persotest
