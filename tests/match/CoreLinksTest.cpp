// The game links the lockstep core to the shell's registry at start-up: the core's errors
// reach Global::onError and it reads Global's development switch. A match's hit points are its
// own: the game's switch, which screens set, is read when a screen makes its match and never
// again, so what another screen sets later does not change how the match computes its turns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Global.h"
#include "match/CoreLinksToGlobal.h"
#include "match/core/MatchContext.h"

namespace {

TEST(CoreLinks, TheCoreReportsToGlobalAndReadsItsDevelopmentSwitch) {
    match::linkCoreToGlobal();
    std::vector<std::string> reported;
    Global::vStatsError = [&](const std::string& text) { reported.push_back(text); };
    match::MatchContext ctx;
    ctx.getBrob(1, 4);
    Global::vStatsError = nullptr;
    EXPECT_EQ(reported, (std::vector<std::string>{"VRN_Main.getBrob not found pTeam=1 pPosition=4"}));

    bool dev = Global::vDev;
    Global::vDev = true;
    EXPECT_TRUE(ctx.devBuild());
    Global::vDev = dev;
}

TEST(CoreLinks, AMatchKeepsItsOwnHitPoints) {
    match::linkCoreToGlobal();
    bool saved = Global::vHitPoints;
    match::MatchContext ctx;
    EXPECT_TRUE(ctx.hitPoints());
    Global::vHitPoints = false;
    EXPECT_TRUE(ctx.hitPoints()) << "the game's switch does not reach a match that exists";
    ctx.setHitPoints(false);
    Global::vHitPoints = true;
    EXPECT_FALSE(ctx.hitPoints());
    Global::vHitPoints = false;
    ctx.setHitPoints(true);
    EXPECT_FALSE(Global::vHitPoints) << "the match's value is not the game's switch";
    Global::vHitPoints = saved;
}

}  // namespace
