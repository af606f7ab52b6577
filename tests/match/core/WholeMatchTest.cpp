// A whole local match with no display: a scripted side-1 player against the bot, from the
// kick-off until a side has two goals (at most 200 turns). The sequence of joined order
// strings and results is a golden record, and its hash is the same on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "Golden.h"
#include "TestMatch.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Bot.h"
#include "match/core/VRN_Compute.h"

using match::DPoint;

namespace {

// The scripted player: each turn one piece in turn shoots at the ball at full length; the
// others shoot at it at 80 % when they are behind it, else fall back towards their goal.
void scriptedAim(match::MatchContext& ctx, int turn) {
    const auto& list = ctx.brobs();
    const DPoint ball = list[6]->vPos;
    for (int i = 0; i < 3; ++i) {
        auto& b = *list[i];
        if (!b.canPlay()) continue;
        if ((turn + i) % 3 == 0) {
            b.aimAt(ball);
        } else if (ball.y + 20 < b.vPos.y) {
            b.aimAt(ball);
            b.setArrowCoef(0.8);
        } else {
            b.aimAt(DPoint{ball.x * 0.5, 500});
            b.setArrowCoef(0.5);
        }
    }
}

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string playMatch() {
    matchtest::TestMatch m(matchtest::teamDesc(3, 1, 2, 2, 1), matchtest::teamDesc(2, 2, 2, 1, 1));
    match::MatchContext& ctx = m.ctx;
    match::VRN_Bot bot(1);
    std::ostringstream out;
    for (int turn = 1; turn <= 200; ++turn) {
        int decided = ctx.nextRound();
        if (decided != 0) {
            out << turn << " sudden death " << decided << "\n";
            break;
        }
        ctx.openOrderPhase();
        scriptedAim(ctx, turn);
        std::string player = ctx.buildOrders(240 - 10 * turn);
        ctx.closeOrderPhase();
        std::string joined = match::OrderString::join(player, bot.getOrders(ctx, player));
        ctx.saveInstantReplay(joined);
        ctx.terrain().readTimeouts(joined);
        match::VRN_Compute c(&ctx, ctx.brobs(), joined);
        c.applyToBodies(ctx.brobs());
        int result = c.getResult();
        out << turn << " " << joined << " -> " << result;
        for (const auto& b : ctx.brobs())
            out << " " << matchtest::hundredths(b->vPos.x) << "," << matchtest::hundredths(b->vPos.y);
        out << "\n";
        if (ctx.afterTurn(result)) {
            if (ctx.vGoals[0] >= 2 || ctx.vGoals[1] >= 2) break;
            ctx.restartRound();
        }
    }
    out << "score " << ctx.vGoals[0] << "-" << ctx.vGoals[1] << "\n";
    return out.str();
}

TEST(WholeMatch, ScriptedPlayerAgainstBot) {
    std::string first = playMatch();
    std::string second = playMatch();
    EXPECT_EQ(fnv1a(first), fnv1a(second));
    matchtest::expectGolden("whole_match", first);
    EXPECT_NE(first.find("score "), std::string::npos);
}

}  // namespace
