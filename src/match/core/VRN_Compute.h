#pragma once
// One turn computed at once on copies of the bodies: the orders become forces, then at most
// 150 fixed steps of contacts, walls, integration and the goal test, each stored as a frame.
// The record is the only result; the displayed bodies are never moved by the computation.
//
// Storage is taken once per computation (the copies, the frames, the event list); the steps
// themselves allocate nothing: a frame holds its seven bodies' values in place and views its
// events in the computation's single event list, and the playback's reads
// (getPosAtPercentTime, getEvents) return values and views, never new storage.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "match/core/BodyValues.h"
#include "match/core/TurnEvent.h"
#include "match/core/VRN_Brob.h"

namespace match {

class MatchContext;

struct MatchFrame {
    // Made empty and filled by saveStep (a user-provided constructor: a new frame is not
    // zeroed before its members are set).
    MatchFrame() {}

    BodyValues<DPoint> pos;
    BodyValues<Facing> facing;
    BodyValues<DPoint> compress;  // (angle, ratio)
    // The events recorded since the previous frame, in recorded order; a view into the
    // computation's event list, valid while the computation lives.
    std::span<const TurnEvent> events;
    // Where those events lie in the computation's event list.
    std::size_t vEventsFrom = 0;
    std::size_t vEventsTo = 0;

    // The "orientation" of body i: its vCurOrientation - 90, the angle setOrientation takes to
    // restore the facing (computed here for a body a fast step turned).
    double orientation(std::size_t i) const { return facing[i].orientation(); }
};

// The interpolated state at a fraction of the turn (getPosAtPercentTime).
struct MatchState {
    BodyValues<DPoint> pos;
    BodyValues<Facing> facing;
    BodyValues<DPoint> compress;  // (angle, interpolated ratio)

    double orientation(std::size_t i) const { return facing[i].orientation(); }
};

// The storage of turn records that a match lends to its computations: a computation takes it
// when it starts and gives it back when it ends, so the previews of an order phase reuse one
// record's memory instead of asking the heap (and its pages) for it every time. Shared, so
// that a computation may outlive its match.
struct ComputeStorage {
    std::vector<MatchFrame> vMovie;
    std::vector<TurnEvent> vEvents;
};

class VRN_Compute {
public:
    static constexpr int vStepDamp = 105;
    static constexpr int vStepTotal = 150;
    // The duration of one step in seconds; also the time step of a wall contact's damping.
    static constexpr double vStepDt = 0.004;

    int vStep = 0;
    int vReadEventStepDone = -1;
    MatchContext* vGame = nullptr;
    std::vector<BrobPtr> vBrobs;
    std::vector<MatchFrame> vMovie;
    // Every event of the turn in recorded order; the frames view their own part of it.
    std::vector<TurnEvent> vEvents;
    // The order items refused by the reader or by the bodies they name, in string order.
    std::vector<std::string> vRefused;

    VRN_Compute(MatchContext* game, const std::vector<BrobPtr>& bodies, std::string_view orders);
    ~VRN_Compute();
    VRN_Compute(const VRN_Compute&) = delete;
    VRN_Compute& operator=(const VRN_Compute&) = delete;

    void parseOrders(std::string_view orders);
    void computeRun();
    void nextStep();
    void checkCollisions();
    void saveStep();
    MatchState getPosAtPercentTime(double p) const;
    void initResolution() { vReadEventStepDone = -1; }
    void saveEvent(std::string_view type, std::initializer_list<EventArg> args = {});
    void saveEventWinner(int w);
    // The events not yet delivered up to the fraction p, in record order; a view into the
    // event list, valid while the computation lives.
    std::span<const TurnEvent> getEvents(double p);
    // The events recorded since the last stored frame.
    std::span<const TurnEvent> eventsLastStep() const;

    // The result of the turn: the "winner" of the last frame, 0 when it ran its full length.
    int getResult() const;
    // Brings the displayed bodies to where the turn leaves them: the last frame's positions
    // exactly (also after a goal), its facings for bodies still in play, and the hit points
    // and eliminations of the events. Both devices then start the next turn from the same
    // state, whatever their display's timing.
    void applyToBodies(const std::vector<BrobPtr>& bodies) const;

private:
    // The match's record storage, given back at the end.
    std::shared_ptr<ComputeStorage> vStorage;
    // Where the events since the last stored frame begin in vEvents.
    std::size_t vEventsLastFrom = 0;
    // The event storage the frames' views point into.
    const TurnEvent* vEventsLinked = nullptr;
    void linkEvents();
};

}  // namespace match
