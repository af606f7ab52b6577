#pragma once
// A match screen's turn driver (made with the screen's match controller) and the kick-off, the
// screen's way into the turn loop. The other turn steps (nextRound, askOrders, onOrdersPlayed,
// afterResolution) are the screen's TurnScreen steps, which the driver calls; a screen adds
// only what differs: its TurnScreen hooks, and a step of its own where it does more than the
// driver.
#include <memory>

#include "match/TurnDriver.h"

class MatchTurns : public match::TurnScreen {
public:
    std::unique_ptr<match::TurnDriver> vDriver;

    void restartRound(bool play = true) { vDriver->restartRound(play); }
};
