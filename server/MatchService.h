#pragma once
// Matchmaking and the relay of online matches: one state machine per match id, rewards at
// the end, leavers, forfeits, boosters and quick chat.
#include "server/Backend.h"
#include "server/Match.h"
#include "server/Matchmaker.h"

#include <memory>
#include <unordered_map>

namespace srv {

class MatchService {
public:
    explicit MatchService(Backend& backend);
    std::size_t liveMatches() const { return vMatches.size(); }

private:
    Reply matchmaking(Call& call);
    Reply create(Call& call);
    Reply ready(Call& call);
    Reply orders(Call& call);
    Reply checkLeaver(Call& call);
    Reply forfeit(Call& call);
    Reply rewards(Call& call);
    Reply useBooster(Call& call);
    Reply chat(Call& call);
    void tick();
    void userGone(const std::string& userId);

    // The live match named by the request's MatchId in which the caller plays; null with
    // `seat` 0 otherwise.
    Match* find(const Call& call, int& seat);
    void start(const Search& a, const Search& b);
    // The side `leaverSeat` has gone: the other wins a started match; an unstarted one
    // ends without a result. The other side is told.
    void leave(Match& match, int leaverSeat);
    // Records the result and the reward records of both players in one transaction.
    void finish(Match& match, int winnerSeat);
    void abort(Match& match);
    void save(const Match& match);
    void release(const std::string& matchId);
    void pushInfo(const std::string& userId, const std::string& info, const Json& args = Json());

    Backend& vBackend;
    Matchmaker vMatchmaker;
    std::unordered_map<std::string, std::unique_ptr<Match>> vMatches;  // live matches by id
    std::unordered_map<std::string, std::string> vUserMatch;           // user id -> live match id
};

}  // namespace srv
