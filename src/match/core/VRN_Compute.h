#pragma once
// One turn computed at once on copies of the bodies: the orders become forces, then at most
// 150 fixed steps of contacts, walls, integration and the goal test, each stored as a frame.
// The record is the only result; the displayed bodies are never moved by the computation.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "match/core/MatchEvent.h"
#include "match/core/VRN_Brob.h"

namespace match {

class MatchContext;

struct MatchFrame {
    std::vector<DPoint> pos;
    std::vector<double> orientation;
    std::vector<DPoint> compress;  // (angle, ratio)
    std::vector<MatchEvent> events;
};

struct MatchState {
    std::vector<DPoint> pos;
    std::vector<double> orientation;
    std::vector<DPoint> compress;
};

class VRN_Compute {
public:
    static constexpr int vStepDamp = 105;
    static constexpr int vStepTotal = 150;
    static constexpr double vStepDt = 0.004;

    int vStep = 0;
    int vReadEventStepDone = -1;
    MatchContext* vGame = nullptr;
    std::vector<BrobPtr> vBrobs;
    std::vector<MatchFrame> vMovie;
    std::vector<MatchEvent> vEventsLastStep;
    // The order items refused by the reader or by the bodies they name, in string order.
    std::vector<std::string> vRefused;

    VRN_Compute(MatchContext* game, const std::vector<BrobPtr>& bodies, std::string_view orders);
    VRN_Compute(const VRN_Compute&) = delete;
    VRN_Compute& operator=(const VRN_Compute&) = delete;

    void parseOrders(std::string_view orders);
    void computeRun();
    void nextStep();
    void checkCollisions();
    void saveStep();
    MatchState getPosAtPercentTime(double p) const;
    void initResolution() { vReadEventStepDone = -1; }
    void saveEvent(const std::string& type, std::vector<EventArg> args);
    void saveEventWinner(int w);
    std::vector<MatchEvent> getEvents(double p);

    // The result of the turn: the "winner" of the last frame, 0 when it ran its full length.
    int getResult() const;
    // Brings the displayed bodies to where the turn leaves them: the last frame's positions
    // exactly (also after a goal), its facings for bodies still in play, and the hit points
    // and eliminations of the events. Both devices then start the next turn from the same
    // state, whatever their display's timing.
    void applyToBodies(const std::vector<BrobPtr>& bodies) const;
};

}  // namespace match
