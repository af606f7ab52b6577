// The game links the lockstep core to the shell's registry at start-up: the core's errors
// reach Global::onError, and its switches are Global's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Global.h"
#include "match/CoreLinksToGlobal.h"
#include "match/core/MatchContext.h"

namespace {

TEST(CoreLinks, TheCoreReportsToGlobalAndReadsItsSwitches) {
    match::linkCoreToGlobal();
    std::vector<std::string> reported;
    Global::vStatsError = [&](const std::string& text) { reported.push_back(text); };
    match::MatchContext ctx;
    ctx.getBrob(1, 4);
    Global::vStatsError = nullptr;
    EXPECT_EQ(reported, (std::vector<std::string>{"VRN_Main.getBrob not found pTeam=1 pPosition=4"}));

    bool saved = Global::vHitPoints;
    Global::vHitPoints = false;
    EXPECT_FALSE(ctx.hitPoints());
    ctx.setHitPoints(true);
    EXPECT_TRUE(Global::vHitPoints);
    Global::vHitPoints = saved;
    bool dev = Global::vDev;
    Global::vDev = true;
    EXPECT_TRUE(ctx.devBuild());
    Global::vDev = dev;
}

}  // namespace
