#pragma once
// Steps of a match between two scripted guests, shared by the match tests.
#include "ServerHarness.h"

namespace srvtest {

// One side's order string: its three pieces, its clock, and optional extra items.
std::string sideOrders(int side, int seconds, const std::string& extra = "");

struct Pair {
    std::unique_ptr<TestClient> seat1;
    std::unique_ptr<TestClient> seat2;
    std::string matchId;
};

bool isMatchFound(const Json& j);
// Two guests search and are matched; seat 1 is the one whose id sorts first.
Pair matchUp(ServerHarness& server, const std::string& deviceA, const std::string& deviceB, int receiveBuffer = 0);
// Creation by seat 1 and readiness of both; returns the game-start arguments of seat 1.
Json startMatch(Pair& p);
// Both sides send their exchange; returns the text both received in onOrders.
std::string exchange(Pair& p, int round, const std::string& text1, const std::string& text2);
// Plays turns and goals until seat `scorer` has two goals; returns the next exchange number.
int playToDecision(Pair& p, int scorer = 1);

}  // namespace srvtest
