/*
 * Drives two scripted guests through a match: matchUp signs both in and pairs them, startMatch
 * creates the match and readies both seats, and exchange sends one numbered round, which
 * playToDecision repeats. The Pair owns both clients and carries the match id into the later
 * steps, so matchUp comes first and startMatch before any exchange. Failures are recorded with
 * EXPECT because gtest's ASSERT macros need a function that returns void; a step that misses an
 * awaited message returns an empty value.
 */
#include "MatchSteps.h"

#include <gtest/gtest.h>

namespace srvtest {

std::string sideOrders(int side, int seconds, const std::string& extra) {
    // Side 1 numbers its pieces 0 to 2 and side 2 numbers them 3 to 5. Each piece ends in an
    // underscore, so the timer item can follow directly: side 1 with 230 seconds gives
    // "0,-5,120_1,5,120_2,15,120_timer,1,230".
    int first = (side - 1) * 3;
    std::string s;
    for (int i = 0; i < 3; ++i) s += std::to_string(first + i) + "," + std::to_string(10 * i - 5) + ",120_";
    s += "timer," + std::to_string(side) + "," + std::to_string(seconds);
    if (!extra.empty()) s += "_extra," + extra;
    return s;
}

bool isMatchFound(const Json& j) { return j.value("@class", "") == ".MatchFoundMessage"; }

Pair matchUp(ServerHarness& server, const std::string& deviceA, const std::string& deviceB, int receiveBuffer) {
    auto a = server.guest(deviceA, receiveBuffer);
    auto b = server.guest(deviceB, receiveBuffer);
    Json mm = {{"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"skill", 0}, {"matchGroup", "0v1"}};
    EXPECT_FALSE(a->request(mm).contains("error"));
    EXPECT_FALSE(b->request(mm).contains("error"));
    auto foundA = a->waitFor(isMatchFound);
    auto foundB = b->waitFor(isMatchFound);
    EXPECT_TRUE(foundA && foundB);
    Pair p;
    // Both optionals are dereferenced below, so a missing one ends here with a Pair whose seats
    // are null.
    if (!foundA || !foundB) return p;
    EXPECT_EQ((*foundA)["matchId"], (*foundB)["matchId"]);
    EXPECT_EQ((*foundA)["participants"].size(), 2u);
    p.matchId = (*foundA)["matchId"];
    // Seat 1 is the participant whose id sorts first.
    if (a->userId < b->userId) {
        p.seat1 = std::move(a);
        p.seat2 = std::move(b);
    } else {
        p.seat1 = std::move(b);
        p.seat2 = std::move(a);
    }
    return p;
}

// Both seats must hold clients, since they are dereferenced without a check.
Json startMatch(Pair& p) {
    Json created = p.seat1->event(
        "Game_Create",
        {{"Player1", p.seat1->userId}, {"Player2", p.seat2->userId}, {"Terrain", "Foot2"}, {"MatchId", p.matchId}});
    EXPECT_EQ(created["scriptData"]["success"], true) << created.dump();
    auto seat1 = p.seat1->waitInfo("onSeatChange");
    auto seat2 = p.seat2->waitInfo("onSeatChange");
    EXPECT_TRUE(seat1 && seat2);
    if (!seat1 || !seat2) return Json();
    EXPECT_EQ((*seat1)["data"]["Args"]["seat"], 1);
    EXPECT_EQ((*seat2)["data"]["Args"]["seat"], 2);
    // The team sent by the client is not believed: the server builds it from the account.
    Json fakeTeam = {{"shirt", "SC_015"}, {"player1", {{"code", "PC_001"}, {"force", 10}}}};
    for (auto* c : {p.seat1.get(), p.seat2.get()}) {
        Json r =
            c->event("Game_PlayerReady",
                     {{"SuddendeathVersion", 0}, {"Suddendeath", ""}, {"TeamDesc", fakeTeam}, {"MatchId", p.matchId}});
        EXPECT_FALSE(r.contains("error")) << r.dump();
    }
    auto start1 = p.seat1->waitInfo("onGameStart");
    auto start2 = p.seat2->waitInfo("onGameStart");
    EXPECT_TRUE(start1 && start2);
    if (!start1 || !start2) return Json();
    // The whole messages must match, so the arguments of seat 1 stand for both seats.
    EXPECT_EQ(*start1, *start2);
    return (*start1)["data"]["Args"];
}

std::string exchange(Pair& p, int round, const std::string& text1, const std::string& text2) {
    Json r1 = p.seat1->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", round}, {"Orders", text1}});
    Json r2 = p.seat2->event("Game_Orders", {{"MatchId", p.matchId}, {"Round", round}, {"Orders", text2}});
    EXPECT_FALSE(r1.contains("error")) << r1.dump();
    EXPECT_FALSE(r2.contains("error")) << r2.dump();
    auto o1 = p.seat1->waitInfo("onOrders");
    auto o2 = p.seat2->waitInfo("onOrders");
    EXPECT_TRUE(o1 && o2);
    if (!o1 || !o2) return "";
    EXPECT_EQ((*o1)["data"]["Args"], (*o2)["data"]["Args"]);
    return (*o1)["data"]["Args"]["orders"];
}

int playToDecision(Pair& p, int scorer) {
    const std::string goal = "goal:" + std::to_string(scorer);
    // Orders go out in odd rounds and goals in even ones: rounds 1 to 4 are played and 5 is
    // returned.
    int round = 1;
    for (int n = 0; n < 2; ++n) {
        int seconds = 230 - n;
        // Two order texts are expected back joined by an underscore, seat 1 first, while the
        // identical goal texts come back as one copy.
        EXPECT_EQ(exchange(p, round, sideOrders(1, seconds), sideOrders(2, seconds)),
                  sideOrders(1, seconds) + "_" + sideOrders(2, seconds));
        EXPECT_EQ(exchange(p, round + 1, goal, goal), goal);
        round += 2;
    }
    return round;
}

}  // namespace srvtest
