// A whole match against the bot through the full presentation: scripted mouse drags give
// side 1's orders and the launch button sends them, the bot plays side 2, every turn plays back
// frame by frame, until a side has two goals. The same scripted match run on the core alone
// gives the same joined order strings, results and positions: the presentation never changes
// the simulation. Pictures taken while aiming, during a playback and after a goal go to the
// build folder (screenshots/match/).
#include <cmath>
#include <sstream>

#include "match/Foot2Graf.h"
#include "match/VRN_Interface.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Bot.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Team.h"
#include "match/present/MatchFixture.h"

namespace presenttest {
namespace {

constexpr int BOT_LEVEL = 1;
constexpr double BOT_SHOOT = 0.9;
constexpr int TURN_LIMIT = 80;

// One scripted drag: from the piece as displayed to that point plus the drag vector.
struct ScriptedDrag {
    int id;
    rt::Point from, to;
};

struct Turn {
    std::vector<ScriptedDrag> drags;
    std::string joined;
    int result = 0;
    std::string positions;
};

std::string positionsOf(const std::vector<match::BrobPtr>& list) {
    std::ostringstream out;
    for (const auto& b : list)
        out << static_cast<long long>(std::floor(b->vPos.x * 100 + 0.5)) << ","
            << static_cast<long long>(std::floor(b->vPos.y * 100 + 0.5)) << (b->isKilled ? "k " : " ");
    return out.str();
}

// The drag vector of side 1's piece i on a turn: shoot the ball from behind it, else fall
// back towards the own goal; kept short enough to stay on the screen.
match::DPoint aim(const match::VRN_Brob& b, const match::DPoint& ball, int turn, int i) {
    double dx = ball.x - b.vPos.x, dy = ball.y - b.vPos.y;
    if ((turn + i) % 3 != 0 && !(ball.y + 20 < b.vPos.y)) {
        dx = ball.x * 0.5 - b.vPos.x;
        dy = 300 - b.vPos.y;
        double len = std::sqrt(dx * dx + dy * dy);
        if (len > 60) {
            dx = dx / len * 60;
            dy = dy / len * 60;
        }
        return {dx, dy};
    }
    double len = std::sqrt(dx * dx + dy * dy);
    double want = (turn + i) % 3 == 0 ? 180 : 110;
    if (len > 0) {
        dx = dx / len * want;
        dy = dy / len * want;
    }
    return {dx, dy};
}

struct WholeMatchTest : MatchTest {
    std::vector<Turn> turns;
    int goals[2] = {0, 0};

    bool underHud(rt::Point p) const {
        for (int i = 0; i < game->layerInterface->numChildren(); ++i) {
            auto child = game->layerInterface->getChildAt(i);
            if (child != game->vInterface && child->visible() && child->hitTestPoint(p.x, p.y, false)) return true;
        }
        return false;
    }

    // Presses the launch button; with no piece of the side able to play there is none, and the
    // orders go by themselves.
    void pressLaunch() {
        if (!game->vInterface->vButtonLaunch) return;
        auto gauge = game->layerInterface->getChildByName("mcButtonLaunch");
        ASSERT_NE(gauge, nullptr) << "the launch button is not on the HUD layer";
        rt::Point p = gauge->localToGlobal(rt::Point(-62, 0));
        press(p);
        host->step(1);
        release(p);
        host->step(1);
    }

    void playPresented() {
        match::VRN_Bot bot(BOT_LEVEL);
        bot.vFirstShootCoef = BOT_SHOOT;
        for (int n = 1; n <= TURN_LIMIT; ++n) {
            int decided = -1;
            game->nextRound([&decided](int w) { decided = w; });
            ASSERT_TRUE(stepUntil([&] { return decided >= 0; }));
            ASSERT_EQ(decided, 0) << "no sudden death in this match";
            std::string side1;
            bool launched = false;
            game->askOrders([&](const std::string& o) {
                side1 = o;
                launched = true;
            });
            host->advance(400);  // the launch button has slid in
            Turn turn;
            const auto& list = game->brobs();
            for (int i = 0; i < 3; ++i) {
                const match::VRN_Brob& b = *list[static_cast<size_t>(i)];
                if (!b.canPlay()) continue;
                match::DPoint v = aim(b, list[6]->vPos, n, i);
                rt::Point from = stageOf(b.vPos.x, b.vPos.y);
                rt::Point to(std::round(from.x + v.x * 1.15), std::round(from.y + v.y * 1.15));
                from = rt::Point(std::round(from.x), std::round(from.y));
                // A piece under the HUD (the launch button on the right touchline) is left as
                // it is: a press there belongs to the HUD.
                if (underHud(from) || underHud(to)) continue;
                drag(from, to);
                turn.drags.push_back({i, from, to});
            }
            if (n == 1) {
                EXPECT_TRUE(shoot("match_aiming"));
            }
            pressLaunch();
            ASSERT_TRUE(stepUntil([&] { return launched; }, 50)) << "the launch button sent nothing";
            turn.joined = side1 + "_" + bot.getOrders(*game, side1);
            int result = -1;
            game->startResolution(turn.joined, [&result](int r) { result = r; });
            int frames = 0;
            while (result < 0 && frames < 600) {
                host->step(1);
                ++frames;
                if (n == 1 && frames == 90) {
                    EXPECT_TRUE(shoot("match_playback"));
                }
            }
            ASSERT_GE(result, 0) << "turn " << n << " never ended";
            // At 60 frames a second the turn takes its 0.5 s of arrows and at most 2 s of movement.
            EXPECT_LE(frames, 160) << "turn " << n;
            turn.result = result;
            turn.positions = positionsOf(game->brobs());
            turns.push_back(turn);
            if (result == 1 || result == 2) {
                goals[result - 1] += 1;
                if (goals[0] + goals[1] == 1) {
                    EXPECT_TRUE(shoot("match_after_goal"));
                }
                if (goals[0] >= 2 || goals[1] >= 2) return;
            }
            if (result != 0) {
                bool kicked = false;
                game->restartRound([&kicked] { kicked = true; });
                ASSERT_TRUE(stepUntil([&] { return kicked; }));
            }
        }
        FAIL() << "no side reached two goals in " << TURN_LIMIT << " turns";
    }

    // The same match on the core alone: the same drags become the same orders through aimAt.
    void playCoreOnly() {
        match::MatchContext ctx;
        ctx.setCurTeam(1);
        ctx.addTeam(1, match::VRN_Team::fromDescription(1, teamDesc("A", 2, 3, 1)));
        ctx.addTeam(2, match::VRN_Team::fromDescription(2, teamDesc("B", 1, 2, 2)));
        ctx.prepareTeams();
        ctx.restartRound();
        ctx.runDelayedCalls();
        match::VRN_Bot bot(BOT_LEVEL);
        bot.vFirstShootCoef = BOT_SHOOT;
        for (size_t n = 0; n < turns.size(); ++n) {
            SCOPED_TRACE("turn " + std::to_string(n + 1));
            ASSERT_EQ(ctx.nextRound(), 0);
            ctx.runDelayedCalls();
            ctx.openOrderPhase();
            for (const ScriptedDrag& d : turns[n].drags) {
                match::VRN_Brob& b = *ctx.brobs()[static_cast<size_t>(d.id)];
                rt::Point p = Global::getCoord(d.to.x, d.to.y, true);
                rt::Point anchor = Global::getCoord(d.from.x, d.from.y, true);
                b.aimAt(match::DPoint{b.vPos.x + (p.x - anchor.x), b.vPos.y + (p.y - anchor.y)});
            }
            // The seconds left are the presentation's clock, carried in the side's timer item.
            const std::string& shown = turns[n].joined;
            auto timer = shown.find("timer,1,");
            int seconds = std::stoi(shown.substr(timer + 8));
            std::string side1 = ctx.buildOrders(seconds);
            ctx.closeOrderPhase();
            std::string joined = side1 + "_" + bot.getOrders(ctx, side1);
            EXPECT_EQ(joined, turns[n].joined);
            ctx.saveInstantReplay(joined);
            ctx.terrain().readTimeouts(joined);
            match::VRN_Compute c(&ctx, ctx.brobs(), joined);
            c.applyToBodies(ctx.brobs());
            int result = c.getResult();
            EXPECT_EQ(result, turns[n].result);
            EXPECT_EQ(positionsOf(ctx.brobs()), turns[n].positions);
            if (ctx.afterTurn(result)) {
                ctx.restartRound();
                ctx.runDelayedCalls();
            }
        }
    }
};

TEST_F(WholeMatchTest, PresentedMatchAgainstTheBotEqualsTheCoreOnlyMatch) {
    startMatch(1, teamDesc("A", 2, 3, 1), teamDesc("B", 1, 2, 2));
    game->vInterface->hideCharInfoButton();
    game->vInterface->hideTimer();
    game->vInterface->addQuit([] {});
    playPresented();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(goals[0] == 2 || goals[1] == 2);
    EXPECT_EQ(game->vInterface->vScore1, goals[0]);
    EXPECT_EQ(game->vInterface->vScore2, goals[1]);
    EXPECT_GE(sound->count("onButton"), static_cast<int>(turns.size()));
    playCoreOnly();
}

}  // namespace
}  // namespace presenttest
