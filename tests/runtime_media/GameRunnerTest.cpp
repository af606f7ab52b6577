// The runner ends the game it started on the game's own host, before the stage and the host
// go, whether the started game is destroyed or replaced: what the game's objects do on their
// way out (a last tween) still finds the host they ran on, and what the frames held goes
// before the stage.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/settings/Settings.h"
#include "runtime/tween/Tween.h"
#include "runtime/window/GameRunner.h"
#include "support/TestFolders.h"

namespace {

// Records, when it goes, whether the stage still stood.
struct StageWitness {
    StageWitness(std::weak_ptr<rt::DisplayObject> stage, bool* stood) : stage(std::move(stage)), stood(stood) {}
    StageWitness(const StageWitness&) = delete;
    StageWitness& operator=(const StageWitness&) = delete;
    ~StageWitness() { *stood = !stage.expired(); }
    std::weak_ptr<rt::DisplayObject> stage;
    bool* stood;
};

}  // namespace

TEST(GameRunner, TheGameEndsOnItsHostBeforeTheHostGoes) {
    rt::Settings settings;
    rt::GameRunner::defineSettings(settings);
    settings.set("headless", "true");
    std::vector<rt::Host*> started, ended;
    std::shared_ptr<rt::Sprite> piece;
    rt::GameRunner::Game game{"test",
                              [&](rt::Stage& stage) {
                                  started.push_back(rt::Host::current());
                                  piece = rt::make<rt::Sprite>();
                                  stage.addChild(piece);
                              },
                              [&] {
                                  ended.push_back(rt::Host::current());
                                  // A fade on the way out, as a screen's clean-up starts one.
                                  rt::Tween::to(piece.get(), 0.3, rt::TweenVars().set("alpha", 0));
                              }};
    {
        rt::GameRunner::Started first = rt::GameRunner::start(settings, game);
        ASSERT_TRUE(first.host) << first.error;
        first = rt::GameRunner::start(settings, game);  // the first game ends as the second takes its place
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0], started[0]);
    }
    ASSERT_EQ(started.size(), 2u);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], started[1]);
    EXPECT_EQ(rt::Host::current(), nullptr) << "both hosts are gone";
}

TEST(GameRunner, TheGameEndsAndWhatItsFramesHeldGoesWhileTheStageStands) {
    rt::Settings settings;
    rt::GameRunner::defineSettings(settings);
    auto outcome = settings.load({"runner-test", "--headless", "--frames", "3", "--data-dir",
                                  testsupport::testFolder("brobs-runner-test").string()},
                                 {});
    ASSERT_FALSE(outcome.exit) << outcome.error;
    std::weak_ptr<rt::DisplayObject> stage;
    bool stoodAtEnd = false, stoodWhenHeldWent = false;
    rt::GameRunner::Game game{
        "runner-test", [&](rt::Stage& s) { stage = s.shared(); },
        [&] {
            stoodAtEnd = !stage.expired();
            // As a screen retired by the game's end (it is freed once
            // the frame ends, and no frame follows).
            rt::Host::current()->holdUntilFrameEnd(std::make_shared<StageWitness>(stage, &stoodWhenHeldWent));
        }};
    EXPECT_EQ(rt::GameRunner::run(settings, game), 0);
    EXPECT_TRUE(stage.expired());
    EXPECT_TRUE(stoodAtEnd);
    EXPECT_TRUE(stoodWhenHeldWent);
}
