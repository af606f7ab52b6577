#include <gtest/gtest.h>

#include "app/Global.h"
#include "runtime/host/HeadlessHost.h"

// The session type is opaque to the registry; any object stands for it here.
class Online {};

namespace {

struct GlobalTest : ::testing::Test {
    std::vector<std::string> reported;
    void SetUp() override {
        Global::vServer.reset();
        Global::vServerUserId = nullptr;
        Global::vStatsError = [this](const std::string& t) { reported.push_back(t); };
    }
    void TearDown() override {
        Global::vServer.reset();
        Global::vServerUserId = nullptr;
        Global::vStatsError = nullptr;
        Global::vLogInfo = false;
        Global::vLogTrace.clear();
    }
};

TEST_F(GlobalTest, TraceLines) {
    EXPECT_EQ(Global::traceLine("a header b"), "'Header'>trace muted");
    EXPECT_EQ(Global::traceLine("a Header b"), "a Header b");
    EXPECT_EQ(Global::traceLine(std::string(5000, 'x')).size(), 3000u);
    std::string accents;
    for (int i = 0; i < 3001; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(Global::traceLine(accents).size(), 6000u);
}

TEST_F(GlobalTest, LogTrace) {
    rt::HeadlessHost host;
    Global::addLogTrace("off");
    EXPECT_EQ(Global::vLogTrace, "");
    Global::vLogInfo = true;
    Global::addLogTrace("on");
    ASSERT_EQ(Global::vLogTrace.size(), 8u + 1 + 2 + 1);
    EXPECT_EQ(Global::vLogTrace.substr(8), " on\n");
    EXPECT_EQ(Global::vLogTrace[2], ':');
}

TEST_F(GlobalTest, ErrorReports) {
    EXPECT_EQ(Global::onError("T"), "T");
    Global::vServer = std::make_shared<Online>();
    EXPECT_EQ(Global::onError("T"), "[id:] T");
    Global::vServerUserId = [] { return std::string("u42"); };
    EXPECT_EQ(Global::onError("T", true), "[id:u42]  [FATAL] T");
    EXPECT_EQ(reported, (std::vector<std::string>{"T", "[id:] T", "[id:u42]  [FATAL] T"}));
}

TEST_F(GlobalTest, Defaults) {
    EXPECT_EQ(Global::SO_ID, "VX_SO_1_0_0");
    EXPECT_EQ(Global::vLangOpen.size(), 10u);
    EXPECT_EQ(Global::vLangOpen[4], "ja");
    EXPECT_EQ(Global::vSize.x, 640);
    EXPECT_TRUE(Global::vHitPoints);
    EXPECT_EQ(Global::vPersoTab[Global::vPersoType], "VRN_Perso_Puppet");
    EXPECT_TRUE(Global::vNewXP.isNull());
}

}  // namespace
