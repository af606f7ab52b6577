/*
 * Gives each display test a known set of symbols and full control of time. The art is JSON text
 * that is parsed into the art library before a test and cleared after it; clip() then builds a
 * symbol by name and convert() turns it into bitmaps. The library, the particle manager and the
 * work clock's source are reached through static calls and so shared by the whole process, which
 * is why the fixture sets them up and resets them around every test.
 */
#pragma once
// The small art the display tests convert, a headless host, and a work clock that moves
// only as the test says (so conversion budgets are deterministic).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/Toolz.h"
#include "display/mcToBitmapMk2.h"
#include "display/particleManager.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/loop/WorkClock.h"

namespace displaytest {

// Boxes are 10 x 10 at the registration point, discs of radius 6 round it.
inline const char* kArt = R"({"version": 1, "symbols": {
  "RedBox": {"layers": [{"spans": [{"shapes": [{"type": "rect", "x": 0, "y": 0, "w": 10, "h": 10, "fill": "#ff0000"}]}]}]},
  "BlueDisc": {"layers": [{"spans": [{"shapes": [{"type": "circle", "x": 0, "y": 0, "r": 6, "fill": "#2040c0"}]}]}]},
  "Mover": {"frames": 3, "scripts": {"1": ["stop"]}, "layers": [{"spans": [
     {"from": 1, "to": 1, "symbol": "RedBox", "x": 0},
     {"from": 2, "to": 3, "symbol": "RedBox", "x": 20}]}]},
  "ABA": {"frames": 3, "scripts": {"1": ["stop"]}, "layers": [{"spans": [
     {"from": 1, "to": 1, "symbol": "RedBox"}, {"from": 2, "to": 2, "symbol": "BlueDisc"},
     {"from": 3, "to": 3, "symbol": "RedBox"}]}]},
  "Walker": {"frames": 8, "labels": {"walk": 3, "run": 6}, "scripts": {"1": ["stop"]}, "layers": [{"spans": [
     {"symbol": "RedBox", "x": 0, "keys": [{"frame": 2, "x": 2}, {"frame": 3, "x": 4},
       {"frame": 4, "x": 6}, {"frame": 5, "x": 8}, {"frame": 6, "x": 10}, {"frame": 7, "x": 12},
       {"frame": 8, "x": 14}]}]}]},
  "Commands": {"frames": 4, "variables": {"vAnims": {"type": "string"}},
     "scripts": {"1": ["stop"], "3": [{"op": "set", "var": "vAnims", "value": "gotoAndStop( 1 ); mcPart.play(); nextFrame()once"}]},
     "layers": [{"spans": [{"symbol": "RedBox", "x": 0, "keys": [{"frame": 2, "x": 3},
       {"frame": 3, "x": 6}, {"frame": 4, "x": 9}]}]}]},
  "Sharp": {"frames": 2, "variables": {"vResolution": {"type": "number"}, "vTransparent": {"type": "boolean", "initial": true}},
     "scripts": {"1": ["stop", {"op": "set", "var": "vResolution", "value": 2}],
                 "2": [{"op": "set", "var": "vTransparent", "value": false}]},
     "layers": [{"spans": [{"symbol": "BlueDisc"}]}]},
  "Holder": {"layers": [{"spans": [{"name": "mcC", "symbol": "BlueDisc", "x": 5}]}]},
  "Puppet": {"frames": 5, "scripts": {"1": ["stop"]}, "labels": {"late": 4}, "layers": [
     {"spans": [{"from": 1, "to": 3, "name": "mcA", "symbol": "RedBox", "x": -20}]},
     {"spans": [{"name": "mcB", "symbol": "Holder", "x": 10, "keys": [{"frame": 2, "x": 12},
       {"frame": 3, "x": 14}, {"frame": 4, "x": 16}, {"frame": 5, "x": 18}]}]}]},
  "Twins": {"frames": 2, "scripts": {"1": ["stop"]}, "layers": [
     {"spans": [{"name": "mcL", "symbol": "RedBox", "x": 0, "keys": [{"frame": 2, "y": 4}]}]},
     {"spans": [{"name": "mcR", "symbol": "RedBox", "x": 30, "keys": [{"frame": 2, "y": 4}]}]}]},
  "Limb": {"frames": 4, "labels": {"wave": 3}, "scripts": {"1": ["stop"]}, "layers": [{"spans": [
     {"name": "mcHand", "symbol": "RedBox", "x": 0, "keys": [{"frame": 2, "x": 2}, {"frame": 3, "x": 4}, {"frame": 4, "x": 6}]}]}]},
  "Body": {"frames": 4, "variables": {"vAnims": {"type": "string"}},
     "scripts": {"1": ["stop"], "2": [{"op": "set", "var": "vAnims", "value": "mcLeg.nextFrame()once"}]},
     "layers": [{"spans": [{"name": "mcArm", "symbol": "Limb", "x": 0,
                            "keys": [{"frame": 2, "y": 1}, {"frame": 3, "y": 2}, {"frame": 4, "y": 3}]}]},
                {"spans": [{"name": "mcLeg", "symbol": "Limb", "x": 20}]}]},
  "ShiftedBox": {"layers": [{"spans": [{"shapes": [{"type": "rect", "x": 5, "y": 5, "w": 10, "h": 10, "fill": "#ff0000"}]}]}]},
  "Pair": {"layers": [{"spans": [{"name": "mcP", "symbol": "RedBox"}]}, {"spans": [{"name": "mcQ", "symbol": "ShiftedBox"}]}]},
  "Quarters": {"layers": [{"spans": [{"shapes": [
     {"type": "rect", "x": 0, "y": 0, "w": 128, "h": 512, "fill": "#ff0000"},
     {"type": "rect", "x": 128, "y": 0, "w": 256, "h": 512, "fill": "#00ff00"},
     {"type": "rect", "x": 384, "y": 0, "w": 256, "h": 512, "fill": "#0000ff"},
     {"type": "rect", "x": 640, "y": 0, "w": 256, "h": 512, "fill": "#ffff00"},
     {"type": "rect", "x": 896, "y": 0, "w": 128, "h": 512, "fill": "#ff0000"}]}]}]},
  "Spots": {"layers": [{"spans": [{"name": "mcCentre", "symbol": "RedBox", "x": 512, "y": 256}]},
                       {"spans": [{"name": "mcLeft", "symbol": "RedBox", "x": 0, "y": 256}]}]}
}})";

// A work clock that moves `step` milliseconds at every reading.
struct FakeWorkClock {
    double now = 0;
    // At 0 the clock stands still, so work seems to take no time. With 300, starting from 0,
    // successive readings give 0, 300 and 600.
    double step = 0;
    // The source keeps this object's address, so the clock must not be copied or moved, and two
    // must not be alive at once: the later one takes over the source, and whichever is destroyed
    // first clears it.
    FakeWorkClock() {
        rt::WorkClock::setSource([this] {
            // Returns the time before the step, so the first reading is exactly what the test put
            // in now.
            double t = now;
            now += step;
            return t;
        });
    }
    // Without this the global source would go on calling into a destroyed object.
    ~FakeWorkClock() { rt::WorkClock::setSource(nullptr); }
};

struct DisplayTest : ::testing::Test {
    // Runs once the members below exist, so the art is loaded with the fake clock already in
    // place. The parsed data is moved into the library, so each test parses it afresh.
    void SetUp() override {
        rt::art::ArtLibraryData data;
        rt::art::ArtLoader::parse(kArt, "display-test.json", data);
        rt::ArtLibrary::use(std::move(data));
    }
    // GoogleTest also runs this after a failed assertion, so a failing test does not leave its art
    // to the next one. The particle manager is destroyed first, while the library is still filled
    // and the host and clock are still alive.
    void TearDown() override {
        torvik::particleManager::getInstance()->destroy();
        rt::ArtLibrary::clear();
    }

    // Works only between SetUp() and TearDown(), while the library is filled; a derived fixture's
    // member initializers run too early to use it.
    static std::shared_ptr<rt::MovieClip> clip(const std::string& name) {
        return rt::ArtLibrary::createAs<rt::MovieClip>(name);
    }
    // A converter of every frame at resolution 1, transparent, no margin, done at once.
    static std::shared_ptr<torvik::mcToBitmapMk2> convert(const std::string& name, rt::Value frames = 0,
                                                          bool puppet = false, double resolution = 1) {
        // Being finished on return depends on the clock standing still. With clock.step at 300,
        // the same arguments give a converter that is not ready at first and needs host steps to
        // complete. A frames value of 0 stands for all frames, so "Walker" gives eight.
        return rt::make<torvik::mcToBitmapMk2>(clip(name), std::move(frames), resolution, true, std::nullopt, 0,
                                               torvik::mcToBitmapMk2::CallBackArg{}, 0, puppet, "best", true, false);
    }

    rt::HeadlessHost host;
    // Declared after the host, so it is built after it and destroyed before it: the fake source is
    // gone by the time the host is torn down. GoogleTest builds a new fixture for each test, so
    // now and step start again at 0.
    FakeWorkClock clock;
};

}  // namespace displaytest
