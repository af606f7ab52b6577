// The controller around the turn: contacts turned into hit points, sounds and impact effects,
// the aiming preview (which never changes the real turn), the sudden-death decision with its
// widened goals and the time bank.
#include <cmath>

#include "app/GAStats.h"
#include "display/bitmapClip.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Action.h"
#include "match/VRN_Aiming.h"
#include "match/VRN_Resolution.h"
#include "match/core/VRN_Compute.h"
#include "match/perso/VRN_Perso_Simple.h"
#include "match/present/MatchFixture.h"

namespace presenttest {
namespace {

struct ControllerTest : MatchTest {
    // Indices follow the line-up: 0 to 2 are side 1, 3 to 5 are side 2 and 6 is the ball.
    match::VRN_Brob& body(int i) { return *game->brobs()[static_cast<size_t>(i)]; }
    // The record of a turn computed on copies of the bodies as they stand.
    std::unique_ptr<match::VRN_Compute> reference(const std::string& joined) {
        // The turn is worked out on clones, so the live bodies keep their positions and hit points
        // and can play the same orders afterwards.
        std::vector<match::BrobPtr> copies;
        for (const auto& b : game->brobs()) copies.push_back(b->clone());
        return std::make_unique<match::VRN_Compute>(game.get(), copies, joined);
    }
    // Flattens a record into one string, so that two turns can be compared in a single check. Each
    // event gives its type, its step and its numeric arguments; arguments of another type are left
    // out.
    static std::string eventsOf(const match::VRN_Compute& c) {
        std::string out;
        for (const auto& e : c.vEvents) {
            out += e.type + "@" + std::to_string(e.step);
            for (const auto& a : e.args)
                if (std::holds_alternative<double>(a.value)) out += "," + std::to_string(std::get<double>(a.value));
            out += " ";
        }
        return out;
    }
};

TEST_F(ControllerTest, ContactsCostHitPointsAndRecordTheirSoundsAndImpacts) {
    startMatch();
    struct Row {
        const char* what;
        int a, b;
        double impulse;
        bool hitPoints, orderPhase;
        std::string events;  // recorded, in order
        int hpLost;          // by each of the two bodies
    };
    // The first row is the full case, and the others change one condition or the pair of bodies.
    // An impulse of 10 between opposite sides costs a hit point, while 5 gives just the soft
    // sound.
    const std::vector<Row> rows = {
        {"opposite sides, strong", 0, 3, 10, true, false, "setHP setHP impact soundImpact", 1},
        {"same side", 0, 1, 10, true, false, "soundImpactSoft", 0},
        {"opposite sides, weak", 0, 3, 5, true, false, "soundImpactSoft", 0},
        {"aiming preview", 0, 3, 10, true, true, "", 0},
        {"hit points off", 0, 3, 10, false, false, "", 0},
        {"a piece on the ball", 6, 2, 10, true, false, "soundImpactSoft soundBall", 0},
    };
    for (const Row& r : rows) {
        // Built before the row's settings are applied. Its own events are cleared further down, so
        // the list holds nothing but what onImpact adds.
        match::VRN_Compute c(game.get(), game->brobs(), "");
        game->setHitPoints(r.hitPoints);
        game->vOrderPhase = r.orderPhase;
        // -1 means no piece has touched the ball yet. A piece left over from an earlier contact
        // could silence the ball sound expected in the last row.
        game->vLastBrobHittingBall = -1;
        // Back to 3 for every row, or the loss from the first row would carry over into the next
        // ones.
        for (const auto& b : game->brobs()) b->setHitPoints(3, 2);
        c.vEvents.clear();
        // The game holds a bare pointer to a local object, so it must be set back to null before c
        // goes out of scope.
        game->vCompute = &c;
        game->onImpact(&body(r.a), &body(r.b), match::DPoint{r.impulse, 0});
        game->vCompute = nullptr;
        std::string got;
        for (const auto& e : c.vEvents) got += (got.empty() ? "" : " ") + e.type;
        EXPECT_EQ(got, r.events) << r.what;
        EXPECT_EQ(body(r.a).vHP, 3 - r.hpLost) << r.what;
        EXPECT_EQ(body(r.b).vHP, 3 - r.hpLost) << r.what;
    }
    game->setHitPoints(true);
    game->vOrderPhase = false;
    // The same piece on the ball twice makes one ball sound; another piece another one.
    match::VRN_Compute c(game.get(), game->brobs(), "");
    c.vEvents.clear();
    game->vCompute = &c;
    game->vLastBrobHittingBall = -1;
    // Piece 2 sounds on its first contact and is silent on the second, as it is still the last one
    // on the ball. Piece 1 then sounds again, which makes two.
    for (int who : {2, 2, 1}) game->onImpact(&body(6), &body(who), match::DPoint{1, 0});
    game->vCompute = nullptr;
    int balls = 0;
    for (const auto& e : c.vEvents) balls += e.type == "soundBall";
    EXPECT_EQ(balls, 2);
}

TEST_F(ControllerTest, ImpactsAreRecordedInATurnShownInThePlaybackAndNothingWhileAiming) {
    startMatch();
    // During a computation: recorded, rounded.
    match::VRN_Compute c(game.get(), game->brobs(), "");
    c.vEvents.clear();
    // While vCompute is set, an impact goes into the record of the turn; with it null and no order
    // phase open, the same call draws the effect.
    game->vCompute = &c;
    game->addImpact(10.4, -20.6, 1);
    game->vCompute = nullptr;
    ASSERT_EQ(c.vEvents.size(), 1u);
    EXPECT_EQ(c.vEvents[0].number("x"), 10);
    // Rounded to the nearest whole number, not cut off: -20.6 becomes -21, where truncation would
    // give -20.
    EXPECT_EQ(c.vEvents[0].number("y"), -21);
    EXPECT_EQ(c.vEvents[0].number("num"), 1);
    // In the playback: lines among the pieces, sparks in the foreground.
    int players = game->layerPlayers->numChildren();
    int fg = game->layerFG->numChildren();
    game->addImpact(10, 20, 2);
    host->step(3);
    EXPECT_GT(game->layerPlayers->numChildren(), players);
    EXPECT_GT(game->layerFG->numChildren(), fg);
    // While the orders are given: nothing.
    openOrders();
    players = game->layerPlayers->numChildren();
    fg = game->layerFG->numChildren();
    // Lets the effect shown above run out before the layers are counted again. A clip leaving
    // during the next steps would otherwise lower the count and could hide a new one.
    host->advance(2000);
    players = game->layerPlayers->numChildren();
    fg = game->layerFG->numChildren();
    game->addImpact(10, 20, 2);
    host->step(3);
    EXPECT_EQ(game->layerFG->numChildren(), fg);
}

TEST_F(ControllerTest, ThePreviewNeverChangesWhatTheRealTurnRecords) {
    startMatch();
    for (const auto& b : game->brobs()) b->setHitPoints(2, 2);
    // Side 1's piece charges side 2's: hit points, impacts and ball sounds in the record.
    const std::string joined = "0,0,-9000_timer,1,240_3,0,9000_timer,2,240";
    // Must run before the preview starts, while the bodies stand at their first places. Orders are
    // written in hundredths, so -9000 is a drag of -90 and sends piece 0 towards piece 3, which
    // comes the other way.
    auto ref = reference(joined);
    openOrders();
    // An arbitrary piece, different from the -1 used for none, so that a preview which resets or
    // overwrites the field is noticed.
    game->vLastBrobHittingBall = 4;
    // The preview works through several order strings while the player drags.
    Global::vAiming = true;
    // Piece 0 stands at y 300, so these are orders of -40, -80 and -90. Each gets a step of its
    // own, which gives three different order strings, and the last equals the piece's order in
    // joined.
    for (double y : {-40.0, -80.0, -90.0}) {
        game->showArrow(body(0), match::DPoint{0, 300 + y}, true);
        host->step(1);
    }
    // This copy keeps the controls alive after sendOrders drops the game's own pointer, so vAiming
    // can still be read below.
    auto action = game->vAction;
    ASSERT_NE(action->vAiming, nullptr);
    EXPECT_EQ(action->vAiming->vComputations, 3) << "one for each new order";
    for (const auto& b : game->brobs()) EXPECT_EQ(b->vHP, 2) << "the preview cost a hit point";
    EXPECT_EQ(game->vLastBrobHittingBall, 4);
    // Unchanged orders and clock: no new computation.
    int made = action->vAiming->vComputations;
    // compute remembers the orders and clock it last worked on, so repeated calls with nothing
    // changed cost no simulation.
    action->vAiming->compute();
    action->vAiming->compute();
    EXPECT_EQ(action->vAiming->vComputations, made);
    game->sendOrders();
    EXPECT_EQ(action->vAiming, nullptr) << "the preview goes with the controls";
    int result = -1;
    game->startResolution(joined, [&result](int r) { result = r; });
    // Held here so that the record can be compared before the playback begins.
    auto res = game->vResolution;
    EXPECT_EQ(eventsOf(*res->vCompute), eventsOf(*ref));
    ASSERT_TRUE(stepUntil([&] { return result >= 0; }, 400));
    // The playback must leave the bodies exactly on the last frame of the reference, ball
    // included. The comparison has no tolerance, since the same orders from the same places must
    // give the same numbers.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(body(static_cast<int>(i)).vPos.x, ref->vMovie.back().pos[i].x);
        EXPECT_EQ(body(static_cast<int>(i)).vPos.y, ref->vMovie.back().pos[i].y);
    }
}

TEST_F(ControllerTest, PreviewBandsAndMarkers) {
    startMatch(2);
    // Set before the preview is made and computed, because it is the state before the turn that
    // decides whether a body gets a band.
    body(4).isKilled = true;
    auto aiming = rt::make<match::VRN_Aiming>(game.get());
    aiming->computeOrders("3,0,9000_timer,2,240");
    ASSERT_EQ(aiming->vLine1.size(), 7u);
    EXPECT_FALSE(aiming->vLine1[4]->visible()) << "a body out before the turn has no band";
    EXPECT_TRUE(aiming->vLine1[3]->visible());
    // Seen from side 2 the bands start under the bodies as displayed.
    EXPECT_EQ(aiming->vLastPos[3].x, -body(3).vPos.x);
    EXPECT_EQ(aiming->vLastPos[3].y, -body(3).vPos.y);
    EXPECT_EQ(aiming->getLineColor(2), 0x3333FFu);
    EXPECT_EQ(aiming->getLineColor(1), 0xFF3300u);
    EXPECT_EQ(aiming->getLineColor(3), 0xFFFFFFu);
    // Three children for each of the seven bodies. The one already out is counted too: its band is
    // hidden, not removed.
    EXPECT_EQ(aiming->numChildren(), 14 + 7);
}

TEST_F(ControllerTest, SuddenDeathDecidesAtTheTurnStartOrWidensTheGoals) {
    startMatch();
    game->vSuddenDeath = true;
    game->vSuddenDeathBothTeam = true;
    // Level: each turn start widens the goals one step, the graphics follow.
    const int widths[] = {231, 282, 333, 384, 436, 436};
    // The widths grow by about 51 a round, from 231 to 436, and stay there: the sixth round starts
    // at the limit. It still counts as a redraw, hence the 6 below.
    int flats = game->field().vFlatDraws;
    for (int w : widths) {
        // -1 stands for no answer yet, which is what stepUntil waits on. 0 means level and play
        // goes on; 1 or 2 names the winning side.
        int decided = -1;
        game->nextRound([&decided](int d) { decided = d; });
        ASSERT_TRUE(stepUntil([&] { return decided >= 0; }));
        EXPECT_EQ(decided, 0);
        EXPECT_EQ(game->field().vGoalWidth, w);
    }
    EXPECT_EQ(game->field().vGrafGoalTop->currentFrame(), 7);
    EXPECT_EQ(game->field().vFlatDraws, flats + 6) << "the still pitch is drawn again for each widening";
    EXPECT_EQ(sound->count("onSuddenDeathStarted"), 1);
    // A lead decides at once, without an order phase.
    game->vGoals[0] = 1;
    int decided = -1;
    // No stepping is needed here, as the callback runs inside nextRound when a side leads. vGoals
    // is indexed by side minus one, so 1 to 0 gives side 1 and, after the next change, 1 to 2
    // gives side 2.
    game->nextRound([&decided](int d) { decided = d; });
    EXPECT_EQ(decided, 1);
    EXPECT_EQ(game->vAction, nullptr);
    game->vGoals[1] = 2;
    game->nextRound([&decided](int d) { decided = d; });
    EXPECT_EQ(decided, 2);
    // A reused match gets its first goals back.
    game->field().initDimensions();
    EXPECT_EQ(game->field().vGrafGoalTop->currentFrame(), 1);
}

TEST_F(ControllerTest, TimeBankStopsTheMatchOnlyPastItsSeconds) {
    struct Row {
        double away1, away2;
        bool withSession;
        bool stopped;
    };
    // The bank holds 30 seconds. Exactly 30000 ms away is still allowed and one more is not, and
    // absences add up: twice 20000 makes 40000 and stops the match.
    const Row rows[] = {
        {30000, 0, false, false}, {30001, 0, false, true}, {20000, 20000, false, true}, {30001, 0, true, true}};
    for (const Row& r : rows) {
        // Bound before the match starts, so that the match runs with the session from its first
        // moment.
        if (r.withSession) bindOnline();
        startMatch();
        game->startTimebank(30);
        for (double away : {r.away1, r.away2}) {
            // 0 marks a row with a single absence.
            if (away == 0) continue;
            game->onTimebankDeactivate();
            host->skip(away);
            game->onTimebankReactivate();
        }
        if (r.withSession) {
            // With a session, running out shows as one disconnect, and that is checked in place of
            // vRunning.
            EXPECT_EQ(static_cast<Online&>(*Global::vServer).disconnects, 1);
        } else {
            EXPECT_EQ(!game->vRunning, r.stopped) << r.away1 << " " << r.away2;
        }
        // The match is taken down after each row. The next one starts with a full bank, so the
        // absences of different rows don't add up.
        game->destroy();
        root->layerMenu->removeChild(game.get());
        game.reset();
    }
    // A bot match has no bank.
    startMatch();
    // startTimebank was not called for this match, so even 100 seconds away must leave it running.
    game->onTimebankDeactivate();
    host->skip(100000);
    game->onTimebankReactivate();
    EXPECT_TRUE(game->vRunning);
}

// What analytics receives.
struct RecordingAnalytics : rt::Analytics {
    // Events and exceptions share one list. Comparing the whole list therefore also shows that
    // nothing else was reported.
    std::vector<std::string> lines;
    void screenView(const std::string&) override {}
    void event(const std::string& c, const std::string& a, const std::string& l, double v) override {
        // The value comes as a double; the cast prints 1234 without decimals.
        lines.push_back(c + "|" + a + "|" + l + "|" + std::to_string(static_cast<long long>(v)));
    }
    void exception(const std::string& d, bool) override { lines.push_back("error " + d); }
};

TEST_F(ControllerTest, ATimeBankUsedUpIsReportedAsItsOwnEventWithTheUserId) {
    struct Row {
        const char* user;
        const char* line;
    };
    // The value is the number the id's leading digits spell, kept as a 32-bit int keeps it.
    const Row rows[] = {{"1234abc", "TimeBank|Timeout|UserId|1234"},
                        {"ab12", "TimeBank|Timeout|UserId|0"},
                        {"", "TimeBank|Timeout|UserId|0"},
                        {"4294967297x", "TimeBank|Timeout|UserId|1"}};
    // An id without leading digits gives 0. The last row's 4294967297 is 2^32 + 1, which wraps to
    // 1 in 32 bits.
    for (const Row& r : rows) {
        // Shared with GAStats, so the lines can be read here after the stats object has used it.
        auto analytics = std::make_shared<RecordingAnalytics>();
        Global::vStats = std::make_shared<GAStats>("UA-test", analytics);
        FakeMatchOnline& net = bindOnline();
        net.user = r.user;
        startMatch();
        game->startTimebank(30);
        game->onTimebankDeactivate();
        // One second past the bank of 30, so the timeout is reported on the return.
        host->skip(31000);
        game->onTimebankReactivate();
        EXPECT_EQ(analytics->lines, std::vector<std::string>{r.line}) << r.user;
        EXPECT_TRUE(errors.empty()) << "no error report beside the event";
        game->destroy();
        root->layerMenu->removeChild(game.get());
        game.reset();
    }
}

TEST_F(ControllerTest, TheRollingBallStaysFiniteAtAnyTextureScale) {
    startMatch();
    auto* ball = dynamic_cast<match::VRN_Perso_Simple*>(body(6).vPerso.get());
    ASSERT_NE(ball, nullptr);
    auto texture = rt::make<rt::Sprite>();
    // The ball's drawing code looks the texture up by this name, so it has to be set for the
    // rolling to act on this sprite.
    texture->setName("mcTexture");
    ball->vGrafClip->addChild(texture);
    // The scale of 0 is the hard case: a division by it would give infinity or NaN, which would
    // then stay in the texture's position.
    for (double scale : {1.0, 0.0}) {
        texture->setScaleX(scale);
        texture->setScaleY(scale);
        for (int i = 1; i <= 20; ++i) {
            // A steady diagonal move, so that the ball has a distance to roll in every pass. The
            // body is placed and refreshed first, and the field's refresh comes after it.
            body(6).setPos(i * 13.7, -i * 9.1);
            body(6).refresh();
            game->field().refreshSpecific();
            ASSERT_TRUE(std::isfinite(texture->x()) && std::isfinite(texture->y())) << scale;
        }
    }
}

TEST_F(ControllerTest, GetBrobAndTheLocalPiecesInEveryMode) {
    startMatch();
    // Team 3 is the ball, with position 0; teams 1 and 2 are the two sides.
    EXPECT_EQ(game->getBrob(3, 0).get(), &body(6));
    EXPECT_EQ(game->getBrob(1, 4), nullptr);
    // An ASSERT, because back() on an empty list is undefined. A failed lookup gives null and
    // leaves a message here.
    ASSERT_FALSE(game->vErrors.empty());
    EXPECT_EQ(game->vErrors.back(), "VRN_Main.getBrob not found pTeam=1 pPosition=4");
    // In this mode both sides are played locally. Piece 5 belongs to side 2, so its untouched
    // order 5,0,0 appears in what is sent.
    game->activateDemoSolo(true);
    openOrders();
    game->sendOrders();
    EXPECT_NE(orders.find("5,0,0"), std::string::npos) << "demo solo: both sides' pieces";
    // The same match changes mode, and activateBrobs runs before the next order phase opens, so
    // that the orders sent are those of the new mode.
    game->initChallenge();
    game->activateBrobs();
    openOrders();
    game->sendOrders();
    EXPECT_EQ(orders.find("5,0,0"), std::string::npos) << "a challenge: the local side only";
}

}  // namespace
}  // namespace presenttest
