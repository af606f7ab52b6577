/*
 * Sets up fixed match situations, computes a turn from an order string and turns the outcome into
 * text that can be compared with a stored record. The single-turn scenarios share one path: a
 * fresh TestMatch, bodies moved where needed, then compute(), whose result text() writes out.
 * playMatch() instead carries one match through many turns, feeding the computed positions back
 * into it. goldenScenarios() ties a name to a function for each record. Positions, orders and the
 * sequence of calls all shape the text, so changing one can change the record.
 */
#include "Scenarios.h"

#include <sstream>

#include "GoldenRecord.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Bot.h"

using match::DPoint;
using match::VRN_Compute;

namespace matchtest {

namespace {

// The computation is given the address of the match's context. The match lives on the heap, so
// handing over its owner afterwards doesn't move it and that address stays valid; a match held by
// value would leave it dangling.
GoldenTurn compute(std::unique_ptr<TestMatch> m, const std::string& orders) {
    GoldenTurn g;
    g.turn = std::make_unique<VRN_Compute>(&m->ctx, m->ctx.brobs(), orders);
    g.match = std::move(m);
    return g;
}

std::string text(const GoldenTurn& g) { return recordText(*g.turn); }

// Items are index, x, y in hundredths, so 0,0,-9000 is an arrow of (0, -90). Side 1 starts at
// positive y and shoots towards negative y, side 2 the other way.
const char* const KICK_OFF_ORDERS =
    "0,0,-9000_1,4000,-6000_2,-3000,-8000_timer,1,240_3,0,9000_4,-5000,7000_5,2000,8500_timer,2,240";

}  // namespace

GoldenTurn kickOffAllSix() { return compute(std::make_unique<TestMatch>(), KICK_OFF_ORDERS); }

GoldenTurn noHitPoints() {
    // The bot match is played with hit points off: its contacts make no sound of their own.
    return compute(std::make_unique<TestMatch>(teamDesc(), teamDesc(), false), KICK_OFF_ORDERS);
}

GoldenTurn goalTurn() {
    auto m = std::make_unique<TestMatch>();
    m->body(0).setPos(0, -300);
    // Piece 3 has its kick-off spot at (0, -300), exactly where piece 0 was just put, so it must
    // be moved out of the shot's path.
    m->body(3).setPos(-150, -200);
    m->body(6).setPos(0, -330);
    return compute(std::move(m), "0,0,-9000_timer,1,200");
}

GoldenTurn pieceEliminated() {
    auto m = std::make_unique<TestMatch>();
    m->body(3).setPos(0, -340);
    return compute(std::move(m), "3,0,-9000_timer,2,100");
}

GoldenTurn bothSidesEmptied() {
    auto m = std::make_unique<TestMatch>();
    // In list order: side 1, side 2, then the ball. The pieces line up at x = -60, 0 and 60,
    // within half the goal's width of 180, and are all shot outwards.
    m->place({{-60, 340}, {0, 340}, {60, 340}, {-60, -340}, {0, -340}, {60, -340}, {0, 0}});
    return compute(std::move(m), "0,0,9000_1,0,9000_2,0,9000_timer,1,50_3,0,-9000_4,0,-9000_5,0,-9000_timer,2,50");
}

GoldenTurn wallContacts() {
    auto m = std::make_unique<TestMatch>();
    m->body(0).setPos(-150, 0);
    m->body(4).setPos(150, -100);
    // The two arrows point at opposite side walls, with some y in both so that the contacts are
    // oblique.
    return compute(std::move(m), "0,-9000,-3000_timer,1,200_4,9000,2000_timer,2,200");
}

GoldenTurn strongAgainstWeak() {
    // The sides differ only in the force of piece 0. Both pieces start 60 from the centre with
    // arrows of 90, so any asymmetry in the contact comes from that force; the ball is taken off
    // the centre, where it would stand between them.
    auto m = std::make_unique<TestMatch>(teamDesc(10, 0, 0), teamDesc(0, 0, 0));
    m->body(0).setPos(0, 60);
    m->body(3).setPos(0, -60);
    m->body(6).setPos(150, 0);
    return compute(std::move(m), "0,0,-9000_timer,1,200_3,0,9000_timer,2,200");
}

GoldenTurn hitPoints() {
    auto m = std::make_unique<TestMatch>();
    m->body(0).setPos(40, 0);
    m->body(3).setPos(-40, 0);
    m->body(3).setHitPoints(1, 3);
    m->body(6).setPos(150, 150);
    return compute(std::move(m), "0,-9000,0_timer,1,200_3,5000,0_timer,2,200");
}

GoldenTurn suddenDeathGoal() {
    // Both sides reported no time left: the next turn widens the goals to 231, and a ball that
    // the normal goal's line would push back goes in.
    std::string orders = "0,0,-9000_timer,1,0_3,0,0_timer,2,0";
    auto m = std::make_unique<TestMatch>();
    // The time-outs must be read before nextRound(), which widens the goals on finding both marks.
    m->field().readTimeouts(orders);
    m->ctx.nextRound();
    m->body(0).setPos(100, -300);
    m->body(3).setPos(-150, -200);
    // At x = 100 the ball is outside half the normal width (180 / 2 = 90) but inside half the
    // widened one (231 / 2 = 115.5).
    m->body(6).setPos(100, -330);
    return compute(std::move(m), orders);
}

GoldenTurn boosterExtra() {
    // The second side has no timer item, as in orders written by the bot, and the extra stands
    // between the two sides' pieces.
    return compute(std::make_unique<TestMatch>(), "0,1000,-2000_timer,1,100_extra,booster:0:2_3,0,0_4,0,0_5,0,0");
}

GoldenTurn killAndGoalLastStep() {
    auto m = std::make_unique<TestMatch>();
    // The two events run in separate lanes: piece 0 drives the ball along x = 0 towards negative
    // y, while piece 1 runs along x = -60 towards positive y. The remaining pieces stand clear of
    // both.
    m->place({{0, -258}, {-60, 202}, {150, 300}, {-150, -200}, {-150, -100}, {-150, 0}, {0, -286}});
    return compute(std::move(m), "0,0,-1850_1,0,3320_timer,1,10");
}

GoldenTurn halfwayRounding() {
    // One piece alone from the centre spot: in step 11 its position passes through the exact
    // halfway case 3.71 + 88.75 * 0.004 = 4.065, which the rounded operations take down to
    // 4.06 and a fused multiply-add up to 4.07.
    auto m = std::make_unique<TestMatch>();
    // The ball leaves the centre and the other pieces stay at 300 or more from the row y = 0,
    // since a contact would change the sums described above.
    m->place({{0, 0}, {-60, 330}, {60, 330}, {0, -300}, {60, -330}, {-60, -330}, {150, 150}});
    return compute(std::move(m), "0,606,0_timer,1,5");
}

std::vector<std::string> anyOrderRecords() {
    const char* variants[] = {
        "0,2000,-9000_1,4000,-6000_2,-3000,-8000_timer,1,0_extra,booster:0:1_3,0,9000_4,-5000,7000_5,2000,8500_"
        "timer,2,12",
        "3,0,9000_4,-5000,7000_5,2000,8500_timer,2,12_0,2000,-9000_1,4000,-6000_2,-3000,-8000_timer,1,0_extra,"
        "booster:0:1",
        "timer,2,12_timer,1,0_extra,booster:0:1_5,2000,8500_2,-3000,-8000_4,-5000,7000_1,4000,-6000_3,0,9000_0,2000,"
        "-9000",
    };
    std::vector<std::string> records;
    // A new match for each variant, so that nothing a turn changes in its match can carry over
    // into the next record.
    for (const char* orders : variants) records.push_back(text(compute(std::make_unique<TestMatch>(), orders)));
    return records;
}

namespace {

// The scripted player of the whole match: each turn one piece in turn shoots at the ball at
// full length; the others shoot at it at 80 % when they are behind it, else fall back
// towards their goal.
void scriptedAim(match::MatchContext& ctx, int turn) {
    const auto& list = ctx.brobs();
    const DPoint ball = list[6]->vPos;
    for (std::size_t i = 0; i < 3; ++i) {
        auto& b = *list[i];
        if (!b.canPlay()) continue;
        // Turn 1 picks piece 2, turn 2 piece 1, turn 3 piece 0, and so on round.
        if ((turn + static_cast<int>(i)) % 3 == 0) {
            b.aimAt(ball);
        } else if (ball.y + 20 < b.vPos.y) {
            b.aimAt(ball);
            b.setArrowCoef(0.8);
        } else {
            // The target lies behind side 1's own end, on half the ball's x, so the piece stays
            // between ball and goal.
            b.aimAt(DPoint{ball.x * 0.5, 500});
            b.setArrowCoef(0.5);
        }
    }
}

}  // namespace

std::string playMatch() {
    TestMatch m(teamDesc(3, 1, 2, 2, 1), teamDesc(2, 2, 2, 1, 1));
    match::MatchContext& ctx = m.ctx;
    match::VRN_Bot bot(1);
    std::ostringstream out;
    for (int turn = 1; turn <= 200; ++turn) {
        // Nonzero means that sudden death has decided the match, so no further turn is played.
        int decided = ctx.nextRound();
        if (decided != 0) {
            out << turn << " sudden death " << decided << "\n";
            break;
        }
        ctx.openOrderPhase();
        scriptedAim(ctx, turn);
        // The seconds fall by 10 a turn: 230 on turn 1, 0 on turn 24. Below that buildOrders()
        // writes 0, so side 1 is out of time from then on.
        std::string player = ctx.buildOrders(240 - 10 * turn);
        ctx.closeOrderPhase();
        std::string joined = match::OrderString::join(player, bot.getOrders(ctx, player));
        // Saved before the turn is applied, so the record holds the positions the turn starts
        // from.
        ctx.saveInstantReplay(joined);
        ctx.terrain().readTimeouts(joined);
        match::VRN_Compute c(&ctx, ctx.brobs(), joined);
        // The computation works on copies; without this step the line below would print the old
        // positions and the next turn would start from them.
        c.applyToBodies(ctx.brobs());
        int result = c.getResult();
        out << turn << " " << joined << " -> " << result;
        for (const auto& b : ctx.brobs()) out << " " << hundredths(b->vPos.x) << "," << hundredths(b->vPos.y);
        out << "\n";
        if (ctx.afterTurn(result)) {
            // Checked before the restart, so the match stops at the second goal of either side.
            // The limit of 200 turns ends it otherwise, and the score is written in either case.
            if (ctx.vGoals[0] >= 2 || ctx.vGoals[1] >= 2) break;
            ctx.restartRound();
        }
    }
    out << "score " << ctx.vGoals[0] << "-" << ctx.vGoals[1] << "\n";
    return out.str();
}

const std::vector<Scenario>& goldenScenarios() {
    // Built on the first call and kept, so the returned reference stays valid. The lambdas capture
    // nothing, which lets them convert to the plain function pointers a Scenario holds.
    static const std::vector<Scenario> scenarios = {
        {"kickoff_all_six", [] { return text(kickOffAllSix()); }},
        {"goal", [] { return text(goalTurn()); }},
        {"piece_eliminated", [] { return text(pieceEliminated()); }},
        {"both_emptied", [] { return text(bothSidesEmptied()); }},
        {"wall_contacts", [] { return text(wallContacts()); }},
        {"strong_vs_weak", [] { return text(strongAgainstWeak()); }},
        {"hit_points", [] { return text(hitPoints()); }},
        {"sudden_death_goal", [] { return text(suddenDeathGoal()); }},
        {"booster", [] { return text(boosterExtra()); }},
        {"kill_and_goal_last_step", [] { return text(killAndGoalLastStep()); }},
        {"no_hit_points", [] { return text(noHitPoints()); }},
        {"halfway_rounding", [] { return text(halfwayRounding()); }},
        {"any_order",
         [] {
             // One record when every order of the items gives the same; otherwise all of
             // them, which no fixture holds.
             std::vector<std::string> r = anyOrderRecords();
             for (const std::string& other : r)
                 if (other != r[0]) return r[0] + "\n---\n" + other;
             return r[0];
         }},
        {"whole_match", playMatch},
    };
    return scenarios;
}

}  // namespace matchtest
