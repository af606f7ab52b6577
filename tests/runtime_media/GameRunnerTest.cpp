// The runner ends the game it started on the game's own host, before the stage and the host
// go, whether the started game is destroyed or replaced: what the game's objects do on their
// way out (a last tween) still finds the host they ran on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/settings/Settings.h"
#include "runtime/tween/Tween.h"
#include "runtime/window/GameRunner.h"

using namespace rt;

TEST(GameRunner, TheGameEndsOnItsHostBeforeTheHostGoes) {
    Settings settings;
    GameRunner::defineSettings(settings);
    settings.set("headless", "true");
    std::vector<Host*> started, ended;
    std::shared_ptr<Sprite> piece;
    GameRunner::Game game{"test",
                          [&](Stage& stage) {
                              started.push_back(Host::current());
                              piece = make<Sprite>();
                              stage.addChild(piece);
                          },
                          [&] {
                              ended.push_back(Host::current());
                              // A fade on the way out, as a screen's clean-up starts one.
                              Tween::to(piece.get(), 0.3, TweenVars().set("alpha", 0));
                          }};
    {
        GameRunner::Started first = GameRunner::start(settings, game);
        ASSERT_TRUE(first.host) << first.error;
        first = GameRunner::start(settings, game);  // the first game ends as the second takes its place
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0], started[0]);
    }
    ASSERT_EQ(started.size(), 2u);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], started[1]);
    EXPECT_EQ(Host::current(), nullptr) << "both hosts are gone";
}
