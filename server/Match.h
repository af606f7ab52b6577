#pragma once
// The rules of one relayed match. Seat 1 is the participant whose id sorts first. The match
// is created by seat 1, starts when both sides are ready, and then pairs the two sides'
// exchanges by number: turn orders are joined, goals and the game over must agree, and
// the server keeps the score itself.
#include "server/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace srv {

class Match {
public:
    enum class State { Found, Created, Started, Finished, Aborted };

    struct Side {
        std::string userId;
        std::string name;
        bool ready = false;
        Json team;
        std::vector<std::string> boosters;
        std::vector<bool> boosterUsed;
        int boostersPaid = 0;
        bool timedOut = false;
        std::optional<std::string> pending;
        int64_t readySince = 0;
    };

    struct Outcome {
        enum class Kind { Rejected, Waiting, Orders, Goal, GameOver, Fatal } kind = Kind::Rejected;
        std::string text;  // what both sides receive, or the reason of a refusal or fatal error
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
    // 1 or 2 once a side has won, 0 otherwise.
    int winner() const { return vWinner; }
    const std::string& shortCode() const { return vShortCode; }
    const std::string& group() const { return vGroup; }

    void create() { vState = State::Created; }
    // Records a side as ready with the team built by the server; true when both are ready
    // and the match has started.
    bool setReady(int seat, const Json& team, int64_t nowMs);
    Outcome submit(int seat, long round, const std::string& text, int64_t nowMs);
    // Ends the match with a winner (1 or 2) or without a result (0).
    void finish(int winnerSeat);
    void abort() { vState = State::Aborted; }
    bool live() const { return vState != State::Finished && vState != State::Aborted; }
    // Whether the side may pay for one more booster of this code in this match.
    bool boosterAvailable(int seat, const std::string& code) const;

    static const char* stateName(State s);

private:
    Outcome fatal(const std::string& why);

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
    int vMatchSeconds;
    int64_t vCreatedAt;
    int64_t vWaitingSince = 0;
};

}  // namespace srv
