// The runner's order at the end of a game: the game ends while its stage and host still
// stand, and what the frames held goes before the stage.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/settings/Settings.h"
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
