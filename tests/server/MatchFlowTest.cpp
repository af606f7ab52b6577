// Two guests sign in, match, play a whole match over the relay and fetch their rewards.
#include "MatchSteps.h"

#include <gtest/gtest.h>

namespace srvtest {
namespace {

// The rounds run 1 to 6 without a gap, and goals and the end of the game use up a round like
// orders do. Side 1 is credited with both goals, which is why every later check expects seat 1 as
// the winner.
TEST(BackendMatch, TwoGuestsPlayAWholeMatchAndFetchTheSameRewardsTwice) {
    ServerHarness server;
    auto probe = server.connect();
    // The sign-in is sent by hand on a bare connection because its answer is what gets checked.
    // The device must be unknown to this server, or newPlayer would not be true.
    Json signIn = probe->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "UI_PROBE0000001"}});
    EXPECT_EQ(signIn["newPlayer"], true);
    // signIn is not const, so looking up a missing key yields null and fails the check with the
    // key's name instead of stopping the test.
    for (const char* key : {"authToken", "displayName", "userId", "welcomeCard"})
        EXPECT_TRUE(signIn[key].is_string()) << key;
    for (const char* key :
         {"suddendeath", "xpLevels", "upgrade", "speedup", "game_misc", "misc", "cards_availability"}) {
        EXPECT_TRUE(signIn["scriptData"].contains(key)) << key;
    }
    EXPECT_TRUE(signIn["scriptData"]["misc"].contains("version_server"));
    Json details = probe->request({{"@class", ".AccountDetailsRequest"}});
    // A reference into details, which must stay alive and unchanged while sd is read.
    const Json& sd = details["scriptData"];
    EXPECT_TRUE(sd["Now"].is_number());
    // A new account starts where the game's welcome leaves it: level 2, the welcome card held.
    EXPECT_EQ(sd["XP"], Json({{"level", 2}, {"points", 0}}));
    EXPECT_EQ(signIn["welcomeCard"], "BA");
    EXPECT_EQ(details["virtualGoods"]["BA"], 2 + 1) << "the 2 of a starter and the gift";
    EXPECT_EQ(sd["Characters"].size(), 3u);
    // The positions must be 1, 2, 3 in the order the object lists the codes, so a gap, a shared
    // place or another order fails.
    int expected = 1;
    for (auto& [code, piece] : sd["Characters"].items()) EXPECT_EQ(piece["Position"], expected++) << code;
    // The active shirt is stored as a code, and it must be one of the shirts the account owns.
    EXPECT_TRUE(sd["Shirts"].contains(sd["ActiveShirt"].get<std::string>()));
    EXPECT_GT(details["currency1"].get<int>(), 0);
    EXPECT_GT(details["virtualGoods"]["BA"].get<int>(), 0);
    EXPECT_TRUE(details["location"]["country"].is_string());

    // The pair uses two new accounts. The probe never searches for a match, so it cannot be drawn
    // into this one.
    Pair p = matchUp(server, "UI_AAAAAAAAAAAA", "UI_BBBBBBBBBBBB");
    ASSERT_TRUE(p.seat1);
    Json start = startMatch(p);
    ASSERT_TRUE(start.is_object());
    EXPECT_EQ(start["gameId"], p.matchId);
    EXPECT_EQ(start["team1"]["player1"]["force"], 1);
    // The team brings a single BA although the account holds three. This list, not the balance,
    // limits how many can be used in the match.
    EXPECT_EQ(start["team1"]["boosters"], Json::array({"BA"}));
    EXPECT_TRUE(start["suddendeath"].contains("SD_RoundTimer"));
    EXPECT_TRUE(start["hitpoints"].contains("HP_Start"));
    EXPECT_TRUE(start["name1"].is_string() && start["name2"].is_string());

    // Turns: side 1's string, "_", side 2's string, the same text to both.
    EXPECT_EQ(exchange(p, 1, sideOrders(1, 240), sideOrders(2, 240)), sideOrders(1, 240) + "_" + sideOrders(2, 240));
    // A booster: paid for first, then played in the orders.
    Json boost = p.seat2->event("Game_UseBooster", {{"vgCode", "BA"}, {"MatchId", p.matchId}});
    EXPECT_EQ(boost["scriptData"]["RemainingVG"]["Card"], "BA") << boost.dump();
    EXPECT_EQ(boost["scriptData"]["RemainingVG"]["NewBalance"], 2);  // 2 + the welcome card, one used
    // The number after "booster:" counts sides from 0, so side 2 writes 1 here, while the clock
    // counts them from 1. The payment above has to come first, as orders with an unpaid booster
    // are refused.
    std::string withBooster = sideOrders(2, 220, "booster:1:0");
    EXPECT_EQ(exchange(p, 2, sideOrders(1, 221), withBooster), sideOrders(1, 221) + "_" + withBooster);
    // Both sides report the same goal and the text comes back once, not joined with "_" as orders
    // are. Reports that differ end the match with a fatal error, as the next test shows.
    EXPECT_EQ(exchange(p, 3, "goal:1", "goal:1"), "goal:1");
    EXPECT_EQ(exchange(p, 4, sideOrders(1, 200), sideOrders(2, 200)), sideOrders(1, 200) + "_" + sideOrders(2, 200));
    EXPECT_EQ(exchange(p, 5, "goal:1", "goal:1"), "goal:1");
    EXPECT_EQ(exchange(p, 6, "gameover", "gameover"), "gameover");

    Json first = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
    // Asking again must return the stored record, not work out a new one. The account checks
    // further down show that the second fetch added nothing.
    Json again = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
    ASSERT_TRUE(first.contains("scriptData")) << first.dump();
    EXPECT_EQ(first["scriptData"], again["scriptData"]);
    const Json& won = first["scriptData"];
    EXPECT_EQ(won["winnerId"], p.seat1->userId);
    EXPECT_EQ(won["NewTrophies"], 20);
    // Experience within the bar of level 2 (25 points in the default table): 10 for the win.
    EXPECT_EQ(won["NewXP"], Json({{"level", 2}, {"points", 10}}));
    EXPECT_TRUE(won["Injuries"].is_array());
    Json lost = p.seat2->event("Game_GetRewards", {{"MatchId", p.matchId}});
    EXPECT_EQ(lost["scriptData"]["winnerId"], p.seat1->userId);
    EXPECT_EQ(lost["scriptData"]["NewTrophies"], 0);
    // The loser earns experience too, 4 points against the winner's 10, but no trophies and no
    // card.
    EXPECT_EQ(lost["scriptData"]["NewXP"], Json({{"level", 2}, {"points", 4}}));
    EXPECT_FALSE(lost["scriptData"].contains("GivenCard"));
    // Trophies and experience are on the account.
    Json after = p.seat1->request({{"@class", ".AccountDetailsRequest"}});
    // 20 and not 40, although the rewards were fetched twice: the match is credited once.
    EXPECT_EQ(after["scriptData"]["trophies"], 20);
    EXPECT_EQ(after["scriptData"]["XP"], won["NewXP"]);
    // The match is over: a forfeit now only warns.
    Json late = p.seat2->event("Game_Forfeit", {{"MatchId", p.matchId}});
    EXPECT_TRUE(late["scriptData"].contains("warning")) << late.dump();
}

// One match is carried through all the refusals, so each of them must leave it playable. The order
// matters: the create from seat 2 and the stranger's chats come before the start, the unpaid
// booster before the paid one.
TEST(BackendMatch, RefusesWhatAClientMayNotDoAndKeepsServingTheOthers) {
    ServerHarness server;
    Pair p = matchUp(server, "UI_CCCCCCCCCCCC", "UI_DDDDDDDDDDDD");
    ASSERT_TRUE(p.seat1);
    // Game_Create from seat 2.
    Json bySeat2 = p.seat2->event(
        "Game_Create",
        {{"Player1", p.seat1->userId}, {"Player2", p.seat2->userId}, {"Terrain", "Foot2"}, {"MatchId", p.matchId}});
    // Only the refusal is checked here; that it did no harm shows when startMatch succeeds below.
    EXPECT_TRUE(bySeat2.contains("error"));
    // A chat without a match, and a booster before the match runs.
    auto loner = server.guest("UI_LONER0000001");
    EXPECT_TRUE(loner->event("Game_Chat", {{"msgCode", 3}, {"opponentId", p.seat1->userId}, {"MatchId", ""}})
                    .contains("error"));
    // The match and the opponent are real this time, but the sender has no seat in that match, so
    // knowing its id is not enough.
    EXPECT_TRUE(loner->event("Game_Chat", {{"msgCode", 3}, {"opponentId", p.seat1->userId}, {"MatchId", p.matchId}})
                    .contains("error"));
    ASSERT_TRUE(startMatch(p).is_object());

    struct Case {
        const char* name;
        std::string orders;
    };
    // Parts are joined by "_": "0,10,10" is piece 0 with two whole numbers, "timer,1,200" the
    // clock of side 1. Piece 3 is the other side's, as each side has three pieces. "1e5" is
    // refused although it could be read as a number in another notation.
    const Case refused[] = {
        {"other side's piece", "3,10,10_timer,1,200"},
        {"clock of the other side", "0,10,10_timer,2,200"},
        {"no clock", "0,10,10_1,0,0"},
        {"piece twice", "0,10,10_0,10,10_timer,1,200"},
        {"not a number", "0,1e5,10_timer,1,200"},
        {"booster not paid", "0,10,10_timer,1,200_extra,booster:0:0"},
        {"booster of the other side", "0,10,10_timer,1,200_extra,booster:1:0"},
        {"bad goal", "goal:7"},
    };
    for (const Case& c : refused) {
        // All are sent for round 1, the round that is due, so it is the text that gets refused and
        // not the round.
        Json r = p.seat1->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", 1}, {"Orders", c.orders}});
        EXPECT_TRUE(r.contains("error")) << c.name;
    }
    // These orders are valid, but round 1 has not been played yet, so a side cannot run ahead.
    EXPECT_TRUE(p.seat1->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", 2}, {"Orders", sideOrders(1, 240)}})
                    .contains("error"));
    // A booster not held: a code that is no booster, then more than the team brought.
    EXPECT_TRUE(p.seat1->event("Game_UseBooster", {{"vgCode", "AF"}, {"MatchId", p.matchId}}).contains("error"));
    // This must stay after the refused orders: once BA is paid for, "booster:0:0" would no longer
    // be an unpaid booster.
    EXPECT_FALSE(p.seat1->event("Game_UseBooster", {{"vgCode", "BA"}, {"MatchId", p.matchId}}).contains("error"));
    // The account still holds two BA (3 less the one just used), so this refusal comes from the
    // single BA the team brought.
    EXPECT_TRUE(p.seat1->event("Game_UseBooster", {{"vgCode", "BA"}, {"MatchId", p.matchId}}).contains("error"));

    // Quick chat reaches the opponent only.
    EXPECT_FALSE(p.seat1->event("Game_Chat", {{"msgCode", 4}, {"opponentId", loner->userId}, {"MatchId", p.matchId}})
                     .contains("error"));
    // The chat named the loner as its opponent, yet it must arrive at seat 2: the receiver follows
    // from the match, not from the field the client filled in.
    auto chat = p.seat2->waitFor([](const Json& j) { return j.contains("data") && j["data"].contains("chatMsg"); });
    ASSERT_TRUE(chat);
    EXPECT_EQ((*chat)["data"]["senderId"], p.seat1->userId);
    EXPECT_EQ((*chat)["data"]["chatMsg"], 4);
    EXPECT_FALSE(
        loner->receives([](const Json& j) { return j.contains("data") && j["data"].contains("chatMsg"); }, 300ms));

    // A valid turn still goes through after the refusals; then the goals disagree.
    exchange(p, 1, sideOrders(1, 239), sideOrders(2, 239));
    // The two answers are not looked at, because the disagreement only shows once both reports are
    // in and is then pushed to both sides.
    p.seat1->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", 2}, {"Orders", "goal:1"}});
    p.seat2->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", 2}, {"Orders", "goal:2"}});
    EXPECT_TRUE(p.seat1->waitInfo("onFatalError"));
    EXPECT_TRUE(p.seat2->waitInfo("onFatalError"));
    Json rewards = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
    EXPECT_EQ(rewards["error"]["match"], "NO_RESULT");
    // Leaving a match that ended without a result changes nothing but closes it.
    Json left = p.seat2->event("Game_Forfeit", {{"MatchId", p.matchId}});
    // An empty winnerId stands for no winner, so neither side gains from a match that broke off.
    EXPECT_EQ(left["scriptData"]["winnerId"], "") << left.dump();
    EXPECT_EQ(left["scriptData"]["NewTrophies"], 0);
    // The server still serves everybody.
    EXPECT_FALSE(loner->request({{"@class", ".AccountDetailsRequest"}}).contains("error"));
}

// Each block plays its own pair on the shared server, and the short leaver limit of 0.3 s matters
// to the silent opponent.
TEST(BackendMatch, LeaversForfeitsAndSecondSessionsEndTheMatchForTheOtherSide) {
    ServerHarness server([](srv::ServerSettings& s) { s.leaverTimeoutSec = 0.3; });
    // A dropped connection during a match: the other side is told and wins.
    {
        Pair p = matchUp(server, "UI_EEEEEEEEEEEE", "UI_FFFFFFFFFFFF");
        ASSERT_TRUE(startMatch(p).is_object());
        p.seat2->close();
        // Waiting for this message first makes sure the match has ended before the rewards are
        // asked for.
        EXPECT_TRUE(p.seat1->waitInfo("onOpponentLeft"));
        Json r = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
        EXPECT_EQ(r["scriptData"]["winnerId"], p.seat1->userId) << r.dump();
    }
    // A forfeit: the forfeiting side gets its record at once, the other is told.
    {
        Pair p = matchUp(server, "UI_GGGGGGGGGGGG", "UI_HHHHHHHHHHHH");
        ASSERT_TRUE(startMatch(p).is_object());
        Json r = p.seat1->event("Game_Forfeit", {{"MatchId", p.matchId}});
        EXPECT_EQ(r["scriptData"]["winnerId"], p.seat2->userId) << r.dump();
        EXPECT_TRUE(p.seat2->waitInfo("onOpponentLeft"));
        // A second forfeit gets a warning and not an error, so a client that repeats itself does
        // no harm.
        EXPECT_TRUE(p.seat1->event("Game_Forfeit", {{"MatchId", p.matchId}})["scriptData"].contains("warning"));
    }
    // A silent opponent: the leaver check ends the match once the limit has passed.
    {
        Pair p = matchUp(server, "UI_IIIIIIIIIIII", "UI_JJJJJJJJJJJJ");
        ASSERT_TRUE(startMatch(p).is_object());
        // Seat 1 plays its half of round 1, so that the only turn still missing is seat 2's.
        Json sent =
            p.seat1->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", 1}, {"Orders", sideOrders(1, 240)}});
        EXPECT_FALSE(sent.contains("error")) << sent.dump();
        // Asked well before the 0.3 s are over, the check must not end the match; the 100 ms of
        // silence below confirm it.
        p.seat1->event("Game_CheckLeaver", {{"MatchId", p.matchId}});
        EXPECT_FALSE(p.seat1->receives(
            [](const Json& j) { return j.contains("data") && j["data"].value("ServerInfo", "") == "onOpponentLeft"; },
            100ms));
        // These 400 ms alone exceed the limit of 300 ms, so the next check finds seat 2 overdue.
        std::this_thread::sleep_for(400ms);
        Json checked = p.seat1->event("Game_CheckLeaver", {{"MatchId", p.matchId}});
        EXPECT_FALSE(checked.contains("error")) << checked.dump();
        EXPECT_TRUE(p.seat1->waitInfo("onOpponentLeft"));
    }
    // The same account signs in elsewhere: the first session ends, and so does its match.
    {
        Pair p = matchUp(server, "UI_KKKKKKKKKKKK", "UI_LLLLLLLLLLLL");
        ASSERT_TRUE(startMatch(p).is_object());
        auto again = server.connect();
        // The same device id leads to the same account, and it is this second sign-in that pushes
        // out the first session.
        Json a = again->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", p.seat2->deviceId}});
        EXPECT_EQ(a["userId"], p.seat2->userId);
        EXPECT_TRUE(
            p.seat2->receives([](const Json& j) { return j.value("@class", "") == ".SessionTerminatedMessage"; }, 3s));
        EXPECT_TRUE(p.seat2->waitClosed());
        EXPECT_TRUE(p.seat1->waitInfo("onOpponentLeft"));
    }
}

TEST(BackendMatch, AGameWhoseOtherPlayerDroppedOutIsNotCreated) {
    // The 5 s are far longer than the 300 ms slept below, so the create arrives while the dropped
    // player could still come back.
    ServerHarness server([](srv::ServerSettings& s) { s.dropGraceSec = 5; });
    Pair p = matchUp(server, "UI_NNNNNNNNNNNN", "UI_OOOOOOOOOOOO");
    ASSERT_TRUE(p.seat1);
    p.seat2->drop();
    std::this_thread::sleep_for(300ms);  // the server sees the socket close
    Json create = {
        {"Player1", p.seat1->userId}, {"Player2", p.seat2->userId}, {"Terrain", "Foot2"}, {"MatchId", p.matchId}};
    Json created = p.seat1->event("Game_Create", create);
    EXPECT_FALSE(created.contains("error")) << created.dump();
    // The request itself is valid, so the answer is no error but a success of false, which the
    // client has to read.
    EXPECT_EQ(created["scriptData"]["success"], false) << created.dump();
    EXPECT_FALSE(p.seat1->receives(
        [](const Json& j) { return j.contains("data") && j["data"].value("ServerInfo", "") == "onSeatChange"; },
        300ms));
    // The match is gone; its player may search again at once.
    EXPECT_EQ(p.seat1->event("Game_Create", create)["error"]["match"], "UNKNOWN");
    Json mm = {{"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"skill", 0}, {"matchGroup", "0v1"}};
    EXPECT_FALSE(p.seat1->request(mm).contains("error"));
}

TEST(BackendMatch, SearchTimesOutAndCanBeCancelled) {
    ServerHarness server([](srv::ServerSettings& s) { s.matchmakingTimeoutSec = 0.5; });
    auto a = server.guest("UI_MMMMMMMMMMMM");
    Json mm = {{"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"skill", 0}, {"matchGroup", "0v1"}};
    EXPECT_FALSE(a->request(mm).contains("error"));
    // The search request was answered at once; its failure comes later as a message of its own,
    // after about 0.5 s.
    EXPECT_TRUE(a->receives([](const Json& j) { return j.value("@class", "") == ".MatchNotFoundMessage"; }, 3s));
    Json cancel = {{"@class", ".MatchmakingRequest"},
                   {"action", "cancel"},
                   {"matchShortCode", "Match_STD"},
                   {"matchGroup", "0v1"}};
    EXPECT_TRUE(a->request(cancel).contains("error"));  // nothing to cancel any more
    // A search that ran out does not block a new one, and a cancel is accepted while that new
    // search runs.
    EXPECT_FALSE(a->request(mm).contains("error"));
    EXPECT_FALSE(a->request(cancel).contains("error"));
    auto b = server.guest("UI_NNNNNNNNNNNN");
    EXPECT_FALSE(b->request(mm).contains("error"));
    // The 300 ms stay below the search limit of 0.5 s, so b is still searching all the while, and
    // a cancelled search left behind would have been paired with it.
    EXPECT_FALSE(a->receives([](const Json& j) { return j.value("@class", "") == ".MatchFoundMessage"; }, 300ms));
    // A copy of a request that was accepted, with one field changed, sent while a has no search
    // running: the refusal can only come from the group.
    Json badGroup = mm;
    badGroup["matchGroup"] = "'; DROP TABLE accounts; --";
    EXPECT_TRUE(a->request(badGroup).contains("error"));
    Json badCode = mm;
    badCode["matchShortCode"] = "Match_XXL";
    EXPECT_TRUE(a->request(badCode).contains("error"));
}

}  // namespace
}  // namespace srvtest
