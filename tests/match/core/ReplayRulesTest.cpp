/*
 * Checks that a turn's record is written, read back and refused when damaged, and that server
 * values land in the rules or leave the defaults alone. A record is text joined by the section
 * sign: orders, two team descriptions, the round and, when bodies are given, a list of index, x, y
 * and killed flag, with coordinates in hundredths. The rules tests feed JSON to the parsers and
 * then hand the result to a match. The hooks and the development switch are shared through
 * CoreLinks, so a test that sets one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "TestMatch.h"
#include "match/core/CoreLinks.h"
#include "match/core/InstantReplay.h"
#include "match/core/VRN_Rules.h"

using match::InstantReplay;
using match::VRN_Rules;

namespace {

// The section sign as its two UTF-8 bytes; it separates the fields of a record.
const std::string S = "\xC2\xA7";

TEST(InstantReplay, WritesAndReadsARecord) {
    matchtest::TestMatch m;
    m.body(6).isKilled = true;
    m.body(0).setPos(1.25, -3.5);
    m.ctx.vNbRound = 4;
    m.ctx.saveInstantReplay("0,1,2_timer,1,5");
    const std::string& text = m.ctx.getInstantReplayDesc();
    std::vector<std::string> f = InstantReplay::split(text);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], "0,1,2_timer,1,5");
    EXPECT_EQ(f[3], "4");
    // The body list comes from the live bodies, not from the orders: 1.25 is written as 125, and
    // the final 1 of item 6 is its killed flag. The other pieces still stand on their kick-off
    // spots.
    EXPECT_EQ(f[4],
              "0,125,-350,0_1,-6000,33000,0_2,6000,33000,0_3,0,-30000,0_4,6000,-33000,0_5,-6000,-33000,0_6,0,0,1");
    InstantReplay::Record r;
    std::string error;
    ASSERT_TRUE(InstantReplay::parse(text, r, error)) << error;
    EXPECT_EQ(r.nbRound, 4);
    ASSERT_EQ(r.bodies.size(), 7u);
    EXPECT_EQ(r.bodies[0].x, 1.25);
    EXPECT_TRUE(r.bodies[6].killed);
    // A body far beyond the pitch (a fast eliminated piece) still reads back.
    m.body(5).setPos(-12000.25, 0);
    m.ctx.saveInstantReplay("");
    ASSERT_TRUE(InstantReplay::parse(m.ctx.getInstantReplayDesc(), r, error)) << error;
    EXPECT_EQ(r.bodies[5].x, -12000.25);
}

TEST(InstantReplay, SectionSignInANameSurvives) {
    std::string desc = "{\"player1\":{\"name\":\"A" + S + "B\"},\"player2\":{},\"player3\":{}}";
    std::string text = InstantReplay::write("", desc, desc, 0, {});
    // With no bodies the fifth field is left out, hence 4. If the sign in the names were written
    // as its plain bytes, the two descriptions would add a cut apiece and give 6.
    EXPECT_EQ(InstantReplay::split(text).size(), 4u);
    InstantReplay::Record r;
    std::string error;
    ASSERT_TRUE(InstantReplay::parse(text, r, error)) << error;
    auto team = match::VRN_Team::fromDescription(1, r.team1);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->vBrobs[0]->vName, "A" + S + "B");
}

TEST(InstantReplay, MalformedRecordsAreRefused) {
    std::string team = matchtest::teamDesc();
    // A valid record to compare with: the orders may be empty and the list may name just some of
    // the bodies, here 0 and 6.
    std::string ok = "" + S + team + S + team + S + "3" + S + "0,100,-200,0_6,0,0,1";
    InstantReplay::Record r;
    std::string error;
    ASSERT_TRUE(InstantReplay::parse(ok, r, error)) << error;
    // In order: nothing, too few fields, too many, a team that is no JSON, a negative round,
    // trailing text after the round, a body without its flag, a flag of 5, a coordinate of
    // 10000001 and an empty body list. The last differs from a record that ends at the round,
    // which is valid.
    const std::string bad[] = {"",
                               "x" + S + "y",
                               S + team + S + team + S + "3" + S + "a" + S + "b",
                               S + "nojson" + S + team + S + "3",
                               S + team + S + team + S + "-1",
                               S + team + S + team + S + "3x",
                               S + team + S + team + S + "3" + S + "0,1,2",
                               S + team + S + team + S + "3" + S + "0,1,2,5",
                               S + team + S + team + S + "3" + S + "0,10000001,2,0",
                               S + team + S + team + S + "3" + S + ""};
    for (const auto& text : bad) {
        // Cleared for each text, so that a message left by the previous one can't satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(InstantReplay::parse(text, r, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(InstantReplay, ParsedIntoTheTab) {
    matchtest::TestMatch m;
    // The tab takes the fields as they are split, with no check that they form a record; the empty
    // middle one keeps its place.
    m.ctx.parseInstantReplay("a" + S + S + "c");
    EXPECT_EQ(m.ctx.vInstantReplayTab, (std::vector<std::string>{"a", "", "c"}));
    m.ctx.saveInstantReplay("0,1,2_timer,1,5");
    m.ctx.parseInstantReplay(m.ctx.getInstantReplayDesc());
    ASSERT_EQ(m.ctx.vInstantReplayTab.size(), 5u);
    EXPECT_EQ(m.ctx.vInstantReplayTab[0], "0,1,2_timer,1,5");
}

TEST(VRN_Rules, ServerValues) {
    VRN_Rules rules;
    auto sd = nlohmann::json::parse(R"({"SD_Round": 10, "SD_Seconds": 600, "SD_WidthInc": 40, "SD_RoundTimer": 20})");
    rules.parseDataSuddenDeath(&sd);
    EXPECT_EQ(rules.vSuddenDeathRound, 10);
    EXPECT_EQ(rules.vSuddenDeathSeconds, 600);
    EXPECT_EQ(rules.vSuddenDeathInc, 40);
    EXPECT_EQ(rules.vTimerDuration, 20);
    {
        // The switch stays on only as long as this object lives, so it needs a name: a temporary
        // would restore it before the parse. While it is on, the timer is 500 whatever the server
        // sent.
        auto dev = matchtest::devSwitch(true);
        rules.parseDataSuddenDeath(&sd);
        EXPECT_EQ(rules.vTimerDuration, 500);
    }
    // Numbers may arrive as JSON strings: "12" is read as 12.
    auto misc = nlohmann::json::parse(
        R"({"timeout_leaver_client": "12", "resolution_show_orders": 0.4, "resolution_show_moves": 1.5})");
    rules.parseGameMisc(&misc);
    EXPECT_EQ(rules.vTimeoutLeaver, 12);
    EXPECT_EQ(rules.vResolutionShowOrders, 0.4);
    EXPECT_EQ(rules.vResolutionShowMoves, 1.5);
    auto hp = nlohmann::json::parse(R"({"HP_Start": 3, "HP_Regen": "4"})");
    rules.parseDataHitPoints(&hp);
    // The getters don't return the parsed numbers alone: for an argument of 3, a start of 3 and a
    // regeneration of 4 both give 5.
    EXPECT_EQ(rules.getHitPointsMax(3), 5);
    EXPECT_EQ(rules.getHitPointsRegen(3), 5);
    // A match plays by the rules it copied when its settings arrived: later changes to the
    // game's rules reach only the matches that copy them afterwards.
    matchtest::TestMatch m;
    m.ctx.setRules(rules);
    rules.vSuddenDeathInc = 100;
    m.field().updateSuddenDeath();
    // 220 is the normal width of 180 plus the copied step of 40; the later step of 100 would have
    // given 280.
    EXPECT_EQ(m.field().vGoalWidth, 220);
}

TEST(VRN_Rules, MissingValuesKeepTheirs) {
    VRN_Rules rules;
    std::vector<std::string> traces;
    // The hook refers to a local vector, so it must be cleared before the test returns.
    match::CoreLinks::current().trace = [&](std::string_view t) { traces.emplace_back(t); };
    auto empty = nlohmann::json::object();
    rules.parseDataSuddenDeath(&empty);
    rules.parseDataHitPoints(&empty);
    auto misc = nlohmann::json::parse(R"({"timeout_leaver_client": "soon", "resolution_show_orders": null})");
    rules.parseGameMisc(&misc);
    EXPECT_EQ(rules.vSuddenDeathInc, 51);
    EXPECT_EQ(rules.vTimerDuration, 15);
    EXPECT_EQ(rules.vHitPoints_Start, 2);
    EXPECT_EQ(rules.vTimeoutLeaver, 10);
    EXPECT_EQ(rules.vResolutionShowOrders, 0.5);
    EXPECT_EQ(rules.vResolutionShowMoves, 2.0);
    rules.parseDataSuddenDeath(nullptr);
    rules.parseGameMisc(nullptr);
    rules.parseDataHitPoints(nullptr);
    // Only the three null calls leave a trace, in call order; empty objects and unreadable values
    // such as "soon" keep the defaults silently.
    EXPECT_EQ(traces, (std::vector<std::string>{"parseDataSuddenDeath o=null", "parseGameMisc o=null",
                                                "parseDataHitPoints o=null"}));
    match::CoreLinks::current().trace = nullptr;
}

TEST(CoreLinks, ErrorsReachTheGame) {
    std::vector<std::string> reported;
    match::CoreLinks::current().onError = [&](std::string_view t, bool fatal) {
        reported.push_back(std::string(fatal ? "fatal " : "") + std::string(t));
    };
    {
        matchtest::TestMatch m;
        m.ctx.getBrob(2, 9);
    }
    match::CoreLinks::current().onError = nullptr;
    // No "fatal " in front: a piece that isn't found is reported as an error the game can go on
    // from.
    EXPECT_EQ(reported, (std::vector<std::string>{"VRN_Main.getBrob not found pTeam=2 pPosition=9"}));
}

}  // namespace
