// The frame command language: how texts are stored, taken apart and run on bitmap clips
// and puppet children.
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "display/FrameCommands.h"
#include "display/bitmapClip.h"
#include "util/Strings.h"

using displaytest::DisplayTest;
using torvik::bitmapClip;
using torvik::FrameCommands;

namespace {

TEST(FrameCommands, Normalises) {
    struct Case {
        const char* text;
        bool puppet;
        const char* commands;
        const char* once;
    };
    const Case cases[] = {
        {"play(); mcA.gotoAndPlay('walk')", true, "play();mcA.gotoAndPlay(\"walk\");", ""},
        {"play(); mcA.gotoAndPlay('walk')", false, "play();", ""},
        {"stop();;nextFrame()once;", true, "stop();", "nextFrame();"},
        {"stop();;nextFrame()once;", false, "stop();", ""},
        {"  ", true, "", ""},
    };
    for (const auto& c : cases) {
        auto n = FrameCommands::normalise(c.text, c.puppet);
        EXPECT_EQ(n.commands, c.commands) << c.text;
        EXPECT_EQ(n.once, c.once) << c.text;
    }
}

TEST(FrameCommands, TakesCommandsApart) {
    struct Case {
        const char* command;
        std::vector<std::string> path;
        const char* action;
        const char* argument;
    };
    const Case cases[] = {
        {"GOTOANDSTOP(3)", {}, "gotoandstop", "3"},
        {"mcA.mcB.gotoAndPlay(\"wave\")", {"mcA", "mcB"}, "gotoandplay", "\"wave\""},
        {"stop", {}, "sto", ""},  // without parentheses the last character goes
        {"play(", {}, "play", ""},
    };
    for (const auto& c : cases) {
        auto p = FrameCommands::parse(c.command);
        EXPECT_EQ(p.path, c.path) << c.command;
        EXPECT_EQ(p.action, c.action) << c.command;
        EXPECT_EQ(p.argument, c.argument) << c.command;
    }
    EXPECT_EQ(strings::splitNonEmpty("a();;b();", ';'), (std::vector<std::string>{"a()", "b()"}));

    auto full = FrameCommands::parseRandom("[\"1,10\",\"11,20\"],3,1,2");
    EXPECT_EQ(full.ranges, (std::vector<std::string>{"1,10", "11,20"}));
    EXPECT_EQ(full.times, "3");
    EXPECT_EQ(full.waitMin, 1);
    EXPECT_EQ(full.waitMax, 2);
    auto bare = FrameCommands::parseRandom("[\"1,10\",\"11,20\"]");
    EXPECT_EQ(bare.ranges.size(), 2u);
    EXPECT_EQ(bare.times, "loop");
    EXPECT_EQ(bare.waitMin, 0);
    EXPECT_EQ(bare.waitMax, 1);
}

struct CommandsTest : DisplayTest {
    void SetUp() override {
        DisplayTest::SetUp();
        body = convert("Body", 0, true);
        walker = convert("Walker");
    }
    std::shared_ptr<torvik::mcToBitmapMk2> body, walker;
};

TEST_F(CommandsTest, RunOnThePuppetAndItsChildren) {
    auto c = rt::make<bitmapClip>(body);
    auto arm = c->part("mcArm");
    ASSERT_TRUE(arm);
    c->gotoAnims("play();mcArm.gotoAndPlay(\"wave\");");
    EXPECT_TRUE(c->vLoop);
    EXPECT_TRUE(arm->vLoop);
    EXPECT_EQ(arm->currentFrame(), 3);
    // Action names in any case; a number is a frame for gotoAndStop, a label for gotoAndPlay.
    c->gotoAnims("GOTOANDSTOP(3);");
    EXPECT_FALSE(c->vLoop);
    EXPECT_EQ(c->currentFrame(), 3);
    c->gotoAnims("gotoAndPlay(2);");
    EXPECT_FALSE(c->vLoop);
    EXPECT_EQ(c->currentFrame(), 3);
    // Without parentheses both stop.
    c->play();
    c->gotoAnims("play;");
    EXPECT_FALSE(c->vLoop);
    // A missing child ends the run after the commands before it.
    c->gotoAnims("play();mcNothing.play();stop();");
    EXPECT_TRUE(c->vLoop);
    // A random sequence with its count and waits.
    c->gotoAnims("gotoAndPlayRandom([\"1,2\",\"3,4\"],3,1,2);");
    EXPECT_EQ(c->vAnimTab.size(), 2u);
    EXPECT_EQ(c->vNBTimes, 3);
    EXPECT_EQ(c->vWaitMin, 1);
    EXPECT_EQ(c->vWaitMax, 2);
}

TEST_F(CommandsTest, OnceCommandsRunOnceUntilReArmed) {
    // Body's frame 2 advances the leg once.
    auto c = rt::make<bitmapClip>(body);
    auto leg = c->part("mcLeg");
    ASSERT_TRUE(leg);
    c->play();
    host.step(12);  // three times round the four frames
    EXPECT_EQ(leg->currentFrame(), 2);
    c->play();  // re-arms
    host.step(4);
    EXPECT_EQ(leg->currentFrame(), 3);
}

TEST_F(CommandsTest, PathsDoNothingOnAPlainClip) {
    auto c = rt::make<bitmapClip>(walker);
    c->gotoAnims("play();mcArm.stop();stop();");
    EXPECT_TRUE(c->vLoop);
}

}  // namespace
