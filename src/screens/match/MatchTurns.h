#pragma once
// The turn loop's steps as the match screens name them, forwarded to the screen's turn driver
// (made with the screen's match controller). A screen adds only what differs: its TurnScreen
// hooks, and a step of its own where it does more than the driver.
#include <memory>
#include <string>

#include "match/TurnDriver.h"

class MatchTurns : public match::TurnScreen {
public:
    std::unique_ptr<match::TurnDriver> vDriver;

    void restartRound(bool play = true) { vDriver->restartRound(play); }
    void nextRound() { vDriver->nextRound(); }
    void askOrders(int winner = 0) { vDriver->askOrders(winner); }
    void onOrdersPlayed(const std::string& orders) { vDriver->onOrdersPlayed(orders); }
    void afterResolution(int result) { vDriver->afterResolution(result); }
};
