#include <gtest/gtest.h>

#include "app/Global.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/ColorTransform.h"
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

TEST_F(GlobalTest, Coordinates) {
    Global::vResolution = 1;
    Global::vScreenDelta = Global::Size{0, 0};
    Global::v169e = false;
    rt::Point c = Global::getCoord(320, 480);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    c = Global::getCoord(640, 960);
    EXPECT_EQ(c.x, 320 / 1.15);
    EXPECT_EQ(c.y, 480 / 1.15);
    c = Global::getCoord(640, 960, false);
    EXPECT_EQ(c.x, 320);
    Global::v169e = true;
    double zoom = 1.25;
    Global::vMatchZoomCoef = &zoom;
    c = Global::getCoord(320, 480);
    EXPECT_EQ(c.x, 25 / 1.25);
    Global::v169e = false;
    Global::vMatchZoomCoef = nullptr;

    auto s = rt::make<rt::Sprite>();
    Global::vScreenDelta = Global::Size{40, 60};
    Global::vResolution = 2;
    Global::adjustPos(*s, -1, 1);
    EXPECT_EQ(s->x(), -20);
    EXPECT_EQ(s->y(), 30);
    Global::vScreenDelta.reset();
    Global::vResolution = 1;
}

TEST_F(GlobalTest, ConvertPoint) {
    auto root = rt::make<rt::Sprite>();
    auto a = rt::make<rt::Sprite>();
    auto b = rt::make<rt::Sprite>();
    a->setX(10);
    b->setY(5);
    root->addChild(a);
    root->addChild(b);
    rt::Point p = Global::ConvertPoint(1, 1, a.get(), b.get());
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, -4);
    p = Global::ConvertPoint(1, 1, a.get(), nullptr);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(GlobalTest, Tint) {
    auto s = rt::make<rt::Sprite>();
    Global::setTint(*s, 0xFF0000, 0.5);
    rt::ColorTransform ct = s->colorTransform();
    EXPECT_EQ(ct.redMultiplier, 0.5);
    EXPECT_EQ(ct.greenMultiplier, 0.5);
    EXPECT_EQ(ct.alphaMultiplier, 1);
    EXPECT_EQ(ct.redOffset, 128);
    EXPECT_EQ(ct.greenOffset, 0);
    Global::setTint(*s, 0x5E930D, 0);
    ct = s->colorTransform();
    EXPECT_EQ(ct.redMultiplier, 1);
    EXPECT_EQ(ct.redOffset, 0);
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
