/*
 * Checks how a team is built from its JSON description and how the bot turns a field into orders.
 * The team tests parse good, odd and broken descriptions and look at the resulting pieces and
 * boosters. The bot tests place a piece and the ball, call getOrders() and compare either the
 * returned text or the arrow it leaves on the piece. The bot plays side 2, the bodies 3 to 5,
 * which defends the end at negative y.
 */
#include <gtest/gtest.h>

#include "TestMatch.h"
#include "match/core/VRN_Bot.h"
#include "match/core/VRN_Team.h"

using match::DPoint;
using match::VRN_Team;

namespace {

TEST(VRN_Team, ReadsADescription) {
    VRN_Team t;
    // The forces 3, 0 and 10 go to one player apiece, while speed 5 and vitality 7 are shared by
    // all three. Force 10 then shows as a mass of 1.7 and speed 5 as an input of 1.25.
    std::string desc = matchtest::teamDesc(3, 0, 10, 5, 7);
    ASSERT_TRUE(t.parseTeam(2, desc));
    EXPECT_EQ(t.vDesc, desc);
    EXPECT_EQ(t.vShirtCode, "S1");
    ASSERT_EQ(t.vBoosters.size(), 2u);
    EXPECT_EQ(t.vBoosters[1].type, "BB");
    EXPECT_EQ(t.vBoosters[1].used, 0);
    ASSERT_EQ(t.vBrobs.size(), 3u);
    EXPECT_EQ(t.vBrobs[0]->vTeam, 2);
    EXPECT_EQ(t.vBrobs[0]->vAttributeForce, 3);
    EXPECT_EQ(t.vBrobs[2]->vCoefMass, 1.7);
    EXPECT_EQ(t.vBrobs[1]->vCoefInput, 1.25);
    // Positions count from 1, list indexes from 0.
    EXPECT_EQ(t.vBrobs[2]->vPosition, 3);
    EXPECT_EQ(t.vBrobs[2]->vName, "P3");
    EXPECT_EQ(t.vBrobs[2]->vCharCode, "C3");
    EXPECT_EQ(t.vBrobs[2]->vShirtCode, "S1");
}

TEST(VRN_Team, AttributesAreKeptInRange) {
    struct Case {
        const char* value;
        // Values are pasted in as raw JSON. Results stay within 0 to 100: fractions are cut,
        // numeric strings are read, and what is no number gives 0. 1e300 fits no int, so it has to
        // be limited before it is converted.
        int attribute;
    } cases[] = {{"-5", 0},      {"1e300", 100}, {"250", 100}, {"\"12\"", 12},
                 {"\"abc\"", 0}, {"7.9", 7},     {"null", 0},  {"[1]", 0}};
    for (const auto& c : cases) {
        std::string p =
            std::string("{\"force\":") + c.value + ",\"speed\":" + c.value + ",\"vitality\":" + c.value + "}";
        std::string desc = "{\"shirt\":\"S\",\"player1\":" + p + ",\"player2\":{},\"player3\":{}}";
        VRN_Team t;
        ASSERT_TRUE(t.parseTeam(1, desc)) << c.value;
        EXPECT_EQ(t.vBrobs[0]->vAttributeForce, c.attribute) << c.value;
        EXPECT_EQ(t.vBrobs[0]->vAttributeVitality, c.attribute) << c.value;
        // Whatever the description says, the mass doesn't drop below 1 and a piece can still be
        // given an arrow.
        EXPECT_GE(t.vBrobs[0]->vCoefMass, 1) << c.value;
        EXPECT_GT(t.vBrobs[0]->getArrowMax(), 0) << c.value;
    }
}

TEST(VRN_Team, RefusesWhatItCannotRead) {
    // A list is valid JSON but no team. The next two lack a usable third player, and the last
    // lacks its closing brace.
    const char* bad[] = {"",
                         "not json",
                         "[1,2,3]",
                         "{\"player1\":{},\"player2\":{}}",
                         "{\"player1\":{},\"player2\":{},\"player3\":5}",
                         "{\"player1\":{},\"player2\":{},\"player3\":{}"};
    for (const char* d : bad) {
        VRN_Team t;
        std::string why;
        EXPECT_FALSE(t.parseTeam(1, d, &why)) << d;
        EXPECT_FALSE(why.empty());
        // A refusal leaves no half-built team, even when the first two players were readable.
        EXPECT_TRUE(t.vBrobs.empty());
        EXPECT_EQ(VRN_Team::fromDescription(1, d), nullptr);
    }
    VRN_Team t;
    // Boosters and shirt are optional, unlike the three players.
    EXPECT_TRUE(t.parseTeam(1, "{\"player1\":{},\"player2\":{},\"player3\":{},\"boosters\":null}"));
    EXPECT_TRUE(t.vBoosters.empty());
}

TEST(VRN_Team, BoostersKeepTheirIndexes) {
    // Order strings name boosters by index: an entry that is no code stays in its place,
    // unusable, so "BB" is still booster 2.
    VRN_Team t;
    ASSERT_TRUE(t.parseTeam(1, R"({"player1":{},"player2":{},"player3":{},"boosters":["BA",7,"BB",null]})"));
    ASSERT_EQ(t.vBoosters.size(), 4u);
    EXPECT_EQ(t.vBoosters[2].type, "BB");
    EXPECT_TRUE(t.vBoosters[2].usable);
    EXPECT_EQ(t.vBoosters[2].used, 0);
    for (std::size_t i : {1u, 3u}) {
        EXPECT_FALSE(t.vBoosters[i].usable) << i;
        EXPECT_EQ(t.vBoosters[i].type, "") << i;
        // An entry that can't be used also counts as already used.
        EXPECT_EQ(t.vBoosters[i].used, 1) << i;
    }
}

TEST(VRN_Bot, AlwaysWritesItsThreePieces) {
    matchtest::TestMatch m;
    match::VRN_Bot bot(1);
    // An eliminated piece still gets its item, with a zero arrow, so the indexes 3, 4 and 5 are
    // all present.
    m.body(4).isKilled = true;
    std::string s = bot.getOrders(m.ctx, "ignored");
    EXPECT_EQ(s.substr(0, 2), "3,");
    EXPECT_NE(s.find("_4,0,0_5,"), std::string::npos);
    EXPECT_EQ(s.find("timer"), std::string::npos);
}

TEST(VRN_Bot, ShootsOrFallsBack) {
    struct Case {
        double pieceY;
        DPoint ball;
        DPoint order;
    } cases[] = {
        // Piece at (0, -50), ball at (30, 100): towards the ball (length 152.97 > 90, so
        // limited to 90 first), then times 0.7.
        {-50, {30, 100}, {0, 0}},
        // Piece at (0, 200): towards (-30, -500), limited to 90, times 0.6.
        {200, {30, 100}, {0, 0}},
        // Exactly 20 above the ball falls back; 20.01 above shoots.
        {80, {0, 100}, {0, -54}},
        {79.99, {0, 100}, {0, 20.01 * 0.7}},
    };
    for (const auto& c : cases) {
        matchtest::TestMatch m;
        match::VRN_Bot bot(1);
        auto& p = m.body(3);
        p.vPos = DPoint{0, c.pieceY};
        m.body(6).vPos = c.ball;
        bot.getOrders(m.ctx, "");
        // The bot shoots only when the ball is more than 20 ahead in y; at exactly 80 against 100
        // the strict comparison sends the piece back.
        DPoint target = c.ball.y - 20 > c.pieceY ? c.ball : DPoint{-c.ball.x, -500};
        double coef = c.ball.y - 20 > c.pieceY ? 0.7 : 0.6;
        DPoint v{target.x - p.vPos.x, target.y - p.vPos.y};
        if (v.length() > 90) v.normalize(90);
        // The sequence matters: limit to 90, round to hundredths, then scale. In the first case
        // (30, 150) becomes (17.65, 88.25) and then (12.355, 61.775); rounding last would give
        // 12.36 for x.
        v.x = std::floor(v.x * 100 + 0.5) / 100 * coef;
        v.y = std::floor(v.y * 100 + 0.5) / 100 * coef;
        EXPECT_EQ(p.vArrowOrder, v) << c.pieceY;
        // A y of 0 in the table means that the case has no literal value to compare.
        if (c.order.y != 0) {
            EXPECT_EQ(p.vArrowOrder.y, c.order.y) << c.pieceY;
        }
    }
}

TEST(VRN_Bot, DevelopmentBuildLeavesArrows) {
    matchtest::TestMatch m;
    auto dev = matchtest::devSwitch(true);
    match::VRN_Bot bot(1);
    // With the switch on the bot leaves the arrows as they are, and in a fresh match they are
    // zero.
    EXPECT_EQ(bot.getOrders(m.ctx, ""), "3,0,0_4,0,0_5,0,0");
}

}  // namespace
