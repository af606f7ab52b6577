#pragma once
// The golden scenarios: each sets up a field, computes a turn (or, for the whole match, plays
// a scripted player against the bot) and gives the record's text, which must equal its file in
// tests/fixtures/match/. Shared by the golden tests and by the golden runner, which checks
// them without a test framework on other compilers and architectures.
#include <memory>
#include <string>
#include <vector>

#include "TestMatch.h"
#include "match/core/VRN_Compute.h"

namespace matchtest {

// A computed turn and the match it was computed on.
struct GoldenTurn {
    std::unique_ptr<TestMatch> match;
    std::unique_ptr<match::VRN_Compute> turn;
};

GoldenTurn kickOffAllSix();
GoldenTurn goalTurn();
GoldenTurn pieceEliminated();
GoldenTurn bothSidesEmptied();
GoldenTurn wallContacts();
GoldenTurn strongAgainstWeak();
GoldenTurn hitPoints();
GoldenTurn suddenDeathGoal();
GoldenTurn boosterExtra();
GoldenTurn killAndGoalLastStep();
GoldenTurn noHitPoints();
// A turn that passes through an exact halfway case of the hundredths rounding: it changes
// when the core's multiply-adds are fused.
GoldenTurn halfwayRounding();
// The same turn from three orders of its items (canonical, sides swapped, timers first and
// the items interleaved); the texts of the three records.
std::vector<std::string> anyOrderRecords();

// A whole local match, kick-off to two goals: a line per turn (joined orders, result,
// positions) and the score.
std::string playMatch();

struct Scenario {
    const char* name;  // the fixture's file name, without ".txt"
    std::string (*record)();
};
const std::vector<Scenario>& goldenScenarios();

}  // namespace matchtest
