// The registry's shared functions: traces and logs, error reports, coordinates, tints, and
// the text helpers every caller uses to fill and show texts safely.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/ColorTransform.h"

namespace {

struct GlobalTest : apptest::AppTest {
    std::shared_ptr<apptest::FakeAnalytics> analytics = std::make_shared<apptest::FakeAnalytics>();
    // Keeps only the error lines and cuts their six-character "error " prefix, so tests compare
    // the bare message.
    std::vector<std::string> reported() const {
        std::vector<std::string> out;
        for (const auto& l : analytics->lines)
            if (l.rfind("error ", 0) == 0) out.push_back(l.substr(6));
        return out;
    }
    void SetUp() override {
        AppTest::SetUp();
        Global::vStats = std::make_shared<GAStats>("id", analytics);
    }
};

TEST_F(GlobalTest, TraceLines) {
    // A line holding "header" in lower case is replaced as a whole; the match minds the case, so
    // "Header" passes through.
    EXPECT_EQ(Global::traceLine("a header b"), "'Header'>trace muted");
    EXPECT_EQ(Global::traceLine("a Header b"), "a Header b");
    EXPECT_EQ(Global::traceLine(std::string(5000, 'x')).size(), 3000u);
    std::string accents;
    // The limit counts characters, not bytes: 3001 two-byte letters are cut to 3000, which is 6000
    // bytes, and no letter is split.
    for (int i = 0; i < 3001; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(Global::traceLine(accents).size(), 6000u);
}

TEST_F(GlobalTest, LogTrace) {
    Global::addLogTrace("off");
    EXPECT_EQ(Global::vLogTrace, "");
    Global::vLogInfo = true;
    Global::addLogTrace("on");
    // Eight characters of clock time, a space, the two letters of "on" and a line break make 12.
    ASSERT_EQ(Global::vLogTrace.size(), 8u + 1 + 2 + 1);
    EXPECT_EQ(Global::vLogTrace.substr(8), " on\n");
    EXPECT_EQ(Global::vLogTrace[2], ':');
}

TEST_F(GlobalTest, ErrorReports) {
    EXPECT_EQ(Global::onError("T"), "T");
    // A server without a link still adds the id mark, but an empty one; with no server at all the
    // text stays bare. What onError returns is also what reaches the analytics.
    Global::vServer = std::make_shared<Online>();
    Global::vServerLink = nullptr;
    EXPECT_EQ(Global::onError("T"), "[id:] T");
    Global::vServerUserId = [] { return std::string("u42"); };
    EXPECT_EQ(Global::onError("T", true), "[id:u42]  [FATAL] T");
    EXPECT_EQ(reported(), (std::vector<std::string>{"T", "[id:] T", "[id:u42]  [FATAL] T"}));
}

TEST_F(GlobalTest, Coordinates) {
    Global::vResolution = 1;
    Global::vScreenDelta = Global::Size{0, 0};
    Global::v169e = false;
    // The centre of the 640 by 960 design area is the origin. The corner (640, 960) lies (320,
    // 480) from it, divided by the zoom of 1.15 unless the third argument is false.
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
    // With v169e set, 25 is added to x before the division, so the centre gives 25 / 1.25 = 20.
    EXPECT_EQ(c.x, 25 / 1.25);
    Global::v169e = false;
    // The pointer refers to a local variable, so it must be cleared before the test returns.
    Global::vMatchZoomCoef = nullptr;

    auto s = rt::make<rt::Sprite>();
    Global::vScreenDelta = Global::Size{40, 60};
    Global::vResolution = 2;
    // The shift is the direction times the screen delta divided by the resolution: -1 * 40 / 2 =
    // -20 and 1 * 60 / 2 = 30.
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
    // The point goes up to the shared parent and down again: (1, 1) in a is (11, 1) in root, and b
    // starts 5 lower, so y becomes -4.
    rt::Point p = Global::ConvertPoint(1, 1, a.get(), b.get());
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, -4);
    // A null target leaves the point as it was and reports one error.
    p = Global::ConvertPoint(1, 1, a.get(), nullptr);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(reported().size(), 1u);
}

TEST_F(GlobalTest, Tint) {
    auto s = rt::make<rt::Sprite>();
    // The strength is taken off the multipliers and added as colour: 1 - 0.5 = 0.5, and 255 * 0.5
    // = 127.5 rounds to 128. Alpha stays untouched. Strength 0 gives the neutral transform,
    // whatever the colour.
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

TEST_F(GlobalTest, ErrorsWithoutAnalyticsOrSession) {
    // onError must still return its text with no analytics to report to, and getText gives an
    // empty string while there is no language table.
    Global::vStats.reset();
    Global::vServer = std::make_shared<Online>();
    Global::vServerLink = nullptr;
    EXPECT_EQ(Global::onError("T"), "[id:] T");
    EXPECT_EQ(Global::getText("txtCantConnect"), "");
}

TEST_F(GlobalTest, FillText) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> values;
        std::string expected;
    };
    // Each mark is filled once, at its first place, and inserted values are not searched again:
    // "#1" becomes "#2" and stays so. A plain "#" skips the one in "#1". Values are escaped for
    // HTML text, the surrounding text is not.
    const Case cases[] = {
        {"Level #!", {{"#", "7"}}, "Level 7!"},
        {"# and #", {{"#", "1"}}, "1 and #"},
        {"#1 vs #2", {{"#1", "#2"}, {"#2", "Bob"}}, "#2 vs Bob"},
        {"#2 then #1", {{"#1", "a"}, {"#2", "b"}}, "b then a"},
        {"#1 #", {{"#", "x"}}, "#1 x"},
        {"Hi #", {{"#", "<b>&"}}, "Hi &lt;b&gt;&amp;"},
        {"no marks", {{"#", "v"}}, "no marks"},
        {"Buy # for \xC2\xB5 gold?",
         {{"\xC2\xB5", "#9"}, {"#", "'Shirt \xC2\xB5'"}},
         "Buy &apos;Shirt \xC2\xB5&apos; for #9 gold?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Global::fillText(c.text, c.values), c.expected) << c.text;
    EXPECT_EQ(Global::fillText("Hi #", {{"#", "<b>"}}, false), "Hi <b>");
}

TEST_F(GlobalTest, SecretsNeverLeaveThroughTheLog) {
    Global::addSecret("guest-7f3a9c");
    std::string log = "12:00:01 login id guest-7f3a9c ok\n12:00:02 {\"authToken\":\"eyJabc.def\"} token=XYZ&x=1\n";
    // Two kinds of secret go: the registered guest id, wherever it stands, and the values of
    // authToken and token, which nobody registered. The cut after "token=" ends at the "&", so x=1
    // survives.
    std::string clean = Global::withoutSecrets(log);
    for (const char* secret : {"guest-7f3a9c", "eyJabc.def", "XYZ"}) EXPECT_EQ(clean.find(secret), std::string::npos);
    EXPECT_NE(clean.find("login id *** ok"), std::string::npos);
    EXPECT_NE(clean.find("x=1"), std::string::npos);
}

TEST_F(GlobalTest, Defaults) {
    EXPECT_EQ(Global::SO_ID, "VX_SO_1_0_0");
    // The language list test counts on these ten entries, the current language among them.
    EXPECT_EQ(Global::vLangOpen.size(), 10u);
    EXPECT_EQ(Global::vLangOpen[4], "ja");
    EXPECT_EQ(Global::vSize.x, 640);
    EXPECT_TRUE(Global::vHitPoints);
    EXPECT_EQ(Global::vPersoTab[Global::vPersoType], "VRN_Perso_Puppet");
    EXPECT_TRUE(Global::vNewXP.isNull());
}

}  // namespace
