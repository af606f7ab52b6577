#pragma once
// The rules of one relayed match. Seat 1 is the participant whose id sorts first. The match
// is created by seat 1, starts when both sides are ready, and then pairs the two sides'
// exchanges by number: turn orders are joined, goals must agree, and the server keeps the
// score itself. Once its own tally has decided the match (two goals, or the sudden-death
// leader at the game over) the result stands whatever a side sends afterwards; when the
// sides disagree before that, the side whose text contradicts the tally loses, and when
// the server cannot tell who is right the match ends without a result.
#include "server/Json.h"
#include "server/OrderRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace srv {

class Match {
public:
    // Decided: the result is recorded; the sides' game-over exchange is still awaited.
    enum class State { Found, Created, Started, Decided, Finished, Aborted };

    struct Side {
        std::string userId;
        std::string name;
        bool ready = false;
        Json team;
        std::vector<std::string> boosters;
        std::vector<bool> boosterUsed;
        int boostersPaid = 0;
        bool timedOut = false;
        int lastSeconds = 0;             // the clock item of the side's last orders
        std::array<long, 3> maxOrder{};  // longest order vector of each piece, hundredths
        std::optional<std::string> pending;
        int64_t readySince = 0;
        int64_t goneAt = 0;  // when the side dropped out; 0 while it is there
    };

    struct Outcome {
        enum class Kind { Rejected, Waiting, Orders, Goal, GameOver, Fatal } kind = Kind::Rejected;
        std::string text;  // what both sides receive, or the reason of a refusal or fatal error
        // GameOver: the winner; Goal: the winner when this goal decided the match (0 else).
        int winner = 0;
    };

    Match(std::string id, std::string shortCode, std::string group, const std::string& userA, const std::string& nameA,
          const std::string& userB, const std::string& nameB, int goalsToWin, int matchSeconds, int64_t nowMs);

    const std::string& id() const { return vId; }
    State state() const { return vState; }
    int seatOf(const std::string& userId) const;
    Side& side(int seat) { return vSides[static_cast<std::size_t>(seat - 1)]; }
    const Side& side(int seat) const { return vSides[static_cast<std::size_t>(seat - 1)]; }
    int score(int seat) const { return vScore[static_cast<std::size_t>(seat - 1)]; }
    int round() const { return vRound; }
    int64_t createdAt() const { return vCreatedAt; }
    int64_t waitingSince() const { return vWaitingSince; }
    // 1 or 2 once the result is recorded, 0 otherwise.
    int winner() const { return vWinner; }
    const std::string& shortCode() const { return vShortCode; }
    const std::string& group() const { return vGroup; }
    bool started() const { return vState == State::Started || vState == State::Decided; }

    void create(int64_t nowMs);
    // Records a side as ready with the team built by the server; true when both are ready
    // and the match has started.
    bool setReady(int seat, const Json& team, int64_t nowMs);
    Outcome submit(int seat, long round, const std::string& text, int64_t nowMs);
    // Who wins when side `leaverSeat` leaves now: the recorded or announced result when
    // the tally has decided, otherwise the other side.
    int winnerIfLeaves(int leaverSeat) const;
    // The result is recorded (1 or 2); the game-over exchange may still follow.
    void decide(int winnerSeat);
    void finish(int winnerSeat);
    void abort() { vState = State::Aborted; }
    bool live() const { return vState != State::Finished && vState != State::Aborted; }
    // Whether the side may pay for one more booster of this code in this match.
    bool boosterAvailable(int seat, const std::string& code) const;

    static const char* stateName(State s);

private:
    Outcome fatal(const std::string& why);
    Outcome gameOver(int winnerSeat);
    Outcome resolve(const std::string& a, const std::string& b);
    // Both clocks ran out and the scores differ: the leader wins at the game over.
    int suddenDeathLeader() const;
    SideLimits limitsOf(int seat) const;

    std::string vId;
    std::string vShortCode;
    std::string vGroup;
    std::array<Side, 2> vSides;
    std::array<int, 2> vScore{0, 0};
    State vState = State::Found;
    int vRound = 1;
    int vWinner = 0;
    bool vTurnSinceGoal = false;
    int vGoalsToWin;
    int64_t vCreatedAt;
    int64_t vWaitingSince = 0;
};

}  // namespace srv
