#pragma once
// Matchmaking and the relay of online matches: one state machine per match id, rewards at
// the end (kept in memory until they are written), leavers, forfeits, boosters and quick
// chat.
#include "server/Backend.h"
#include "server/Match.h"
#include "server/Matchmaker.h"
#include "server/Rewards.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace srv {

class MatchService {
public:
    explicit MatchService(Backend& backend, Rewards::Roll roll = Rewards::roll);
    std::size_t liveMatches() const { return vMatches.size(); }
    std::size_t searches() const { return vMatchmaker.size(); }
    std::size_t chatSenders() const { return vChat.size(); }

    static constexpr double CHAT_BURST = 4;

private:
    struct Result {
        MatchRecord record;
        std::map<std::string, Json> rewards;  // user id -> reward record
    };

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
    // The side `leaverSeat` has left for good (a drop judged after its grace, a check that
    // found it silent). Before the start the match ends without a result and the other
    // side is told so; once started the other side wins unless the tally has decided, or
    // nobody wins when both sides are gone.
    void leave(Match& match, int leaverSeat);
    // Records the result (winner 1 or 2) and both players' rewards; the match stays live
    // when the game-over exchange is still to come.
    void record(Match& match, int winnerSeat, bool decidedOnly = false);
    // Ends a decided match whose game-over exchange is not coming: both sides get their game
    // over (the result is recorded already).
    void closeDecided(Match& match);
    // Ends the match without a result. A match that started is stored so; one that never did
    // leaves nothing in storage, and is remembered a while for its players' closing requests.
    void abort(Match& match);
    // What storage holds of the match as it is now.
    MatchRecord recordOf(const Match& match) const;
    // Stores the state of a match that has started.
    void save(const Match& match);
    void release(const std::string& matchId);
    void pushInfo(const std::string& userId, const std::string& info, const Json& args = Json());
    void pushOrders(const Match& match, const std::string& text);
    // A reward record, from the results not yet written or from storage.
    std::optional<Json> rewardOf(const std::string& matchId, const std::string& userId);
    // The record of a match of `userId`'s: its result not yet written, the stored one, or the
    // player's last match that ended before it started.
    std::optional<MatchRecord> recordOf(const std::string& matchId, const std::string& userId);

    Backend& vBackend;
    Rewards::Roll vRoll;
    Matchmaker vMatchmaker;
    std::unordered_map<std::string, std::unique_ptr<Match>> vMatches;  // live matches by id
    std::unordered_map<std::string, std::string> vUserMatch;           // user id -> live match id
    std::unordered_map<std::string, Result> vResults;                  // results not yet written
    RateLimit vChat;                                                   // chat allowance by sender
    // Matches the tick looks at: not started yet, decided, or with a side that dropped (a
    // started match where both sides play needs nothing from the clock).
    std::unordered_set<std::string> vWatched;
    // Each player's last match that ended before it started (user id -> its record), kept
    // for UNSTARTED_KEPT_MS after it ended: nothing of it is stored.
    std::unordered_map<std::string, MatchRecord> vUnstarted;
    static constexpr int64_t UNSTARTED_KEPT_MS = 10 * 60 * 1000;
};

}  // namespace srv
