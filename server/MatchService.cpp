/*
 * Carries a match from the search to its rewards on top of the backend. Requests arrive in the
 * handlers, which locate the match with find(), let Match judge the step and push the outcome to
 * the participants; tick() handles what no request triggers, such as search timeouts, drops and
 * stalled matches. vMatches owns the matches and vUserMatch points participants at their current
 * one; release() removes both entries. Endings go through abort() without a result or record()
 * with one, and vResults and vUnstarted keep answers available afterwards. References to a Match
 * die with release(), so ids are copied beforehand.
 */
#include "server/MatchService.h"

#include "server/Crypto.h"

#include <algorithm>
#include <cmath>

namespace srv {
namespace {

// Accepts what plainId() accepts up to 32 characters, except that a colon is refused.
bool plainGroup(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

// Also the answer to a user who has no seat in the match, because find() returns null in both
// cases; the reply does not tell whether the id exists.
Reply unknownMatch() { return Reply::fail({{"match", "UNKNOWN"}}); }

// The codes of the pieces of a side's team, as the match recorded it when the side got ready.
std::vector<std::string> lineupOf(const Match::Side& side) {
    std::vector<std::string> codes;
    for (int i = 1; i <= 3; ++i) {
        auto player = side.team.find("player" + std::to_string(i));
        if (player != side.team.end() && player->is_object()) codes.push_back(player->value("code", ""));
    }
    return codes;
}

// The closing record of a match that ended without a result: nothing changed.
Json noResult(const Account* a, const std::string& winnerId) {
    // Without an account the values fall back to level 1 and zeros, so the record has the same
    // members either way.
    return {{"winnerId", winnerId},
            {"NewTrophies", a ? a->trophies : 0},
            {"NewXP", {{"level", a ? a->level : 1}, {"points", a ? a->xp : 0}}},
            {"Injuries", Json::array()}};
}

const char* const NOT_STARTED_MESSAGE = "The match could not start: your opponent left.";

}  // namespace

MatchService::MatchService(Backend& backend, Rewards::Roll roll)
    : vBackend(backend),
      vRoll(std::move(roll)),
      vMatchmaker(backend.config().skillWindow, backend.config().skillWindowPerSecond,
                  backend.options().matchmakingTimeoutMs),
      vChat(backend.options().chatPerSecond, CHAT_BURST) {
    vBackend.addRequest(".MatchmakingRequest", [this](Call& c) { return matchmaking(c); });
    vBackend.addEvent("Game_Create", [this](Call& c) { return create(c); });
    vBackend.addEvent("Game_PlayerReady", [this](Call& c) { return ready(c); });
    vBackend.addEvent("Game_Orders", [this](Call& c) { return orders(c); });
    vBackend.addEvent("Game_CheckLeaver", [this](Call& c) { return checkLeaver(c); });
    vBackend.addEvent("Game_Forfeit", [this](Call& c) { return forfeit(c); });
    vBackend.addEvent("Game_GetRewards", [this](Call& c) { return rewards(c); });
    vBackend.addEvent("Game_UseBooster", [this](Call& c) { return useBooster(c); });
    vBackend.addEvent("Game_Chat", [this](Call& c) { return chat(c); });
    vBackend.onUserGone([this](const std::string& user) { userGone(user); });
    vBackend.onEachTick([this] { tick(); });
}

void MatchService::pushInfo(const std::string& userId, const std::string& info, const Json& args) {
    Json data = {{"ServerInfo", info}};
    if (!args.is_null()) data["Args"] = args;
    vBackend.pushScript(userId, data);
}

void MatchService::pushOrders(const Match& m, const std::string& text) {
    Json args = {{"orders", text}};
    pushInfo(m.side(1).userId, "onOrders", args);
    pushInfo(m.side(2).userId, "onOrders", args);
}

Match* MatchService::find(const Call& call, int& seat) {
    seat = 0;
    auto it = vMatches.find(textOf(call.msg, "MatchId"));
    if (it == vMatches.end()) return nullptr;
    // seat is 0 whenever null is returned. Only matches still in vMatches are found; ended ones
    // need rewardOf() or the stored record.
    seat = it->second->seatOf(call.userId);
    return seat ? it->second.get() : nullptr;
}

MatchRecord MatchService::recordOf(const Match& m) const {
    MatchRecord r;
    r.matchId = m.id();
    r.player1 = m.side(1).userId;
    r.player2 = m.side(2).userId;
    r.state = Match::stateName(m.state());
    r.score1 = m.score(1);
    r.score2 = m.score(2);
    r.winner = m.winner() ? m.side(m.winner()).userId : "";
    r.created = m.createdAt();
    // A decided match is still live() while its game over is awaited, but its result stands, so it
    // gets an end time; 0 marks a match that is still open.
    r.finished = m.live() && m.state() != Match::State::Decided ? 0 : vBackend.now();
    return r;
}

void MatchService::save(const Match& m) {
    MatchRecord r = recordOf(m);
    // The record is captured by value, because the match may be released before the write runs.
    vBackend.persist("state of match " + r.matchId, [r](Storage& db) { db.saveMatch(r); });
}

void MatchService::release(const std::string& matchId) {
    auto it = vMatches.find(matchId);
    if (it == vMatches.end()) return;
    for (int s = 1; s <= 2; ++s) {
        const std::string& user = it->second->side(s).userId;
        auto um = vUserMatch.find(user);
        // A user is unlinked only if the entry still names this match, so releasing an old match
        // cannot cut the link or free the line-up of a newer one.
        if (um != vUserMatch.end() && um->second == matchId) {
            vUserMatch.erase(um);
            vBackend.releaseLineup(user);
        }
    }
    // This destroys the Match; any reference or pointer to it that a caller holds is dead from
    // here on.
    vMatches.erase(it);
}

std::optional<Json> MatchService::rewardOf(const std::string& matchId, const std::string& userId) {
    // A fresh result sits in vResults until the callback that record() gives to persist() erases
    // it, so memory is asked first and storage answers for the older ones.
    auto r = vResults.find(matchId);
    if (r != vResults.end()) {
        auto it = r->second.rewards.find(userId);
        if (it != r->second.rewards.end()) return it->second;
    }
    return vBackend.storage().loadReward(matchId, userId);
}

std::optional<MatchRecord> MatchService::recordOf(const std::string& matchId, const std::string& userId) {
    auto r = vResults.find(matchId);
    // Goes from results in memory to unstarted matches to the database. Results and stored rows
    // are found by match id alone, so callers must compare player1 and player2 themselves.
    if (r != vResults.end()) return r->second.record;
    auto u = vUnstarted.find(userId);
    if (u != vUnstarted.end() && u->second.matchId == matchId) return u->second;
    return vBackend.storage().loadMatch(matchId);
}

Reply MatchService::matchmaking(Call& call) {
    std::string action = textOf(call.msg, "action");
    if (action == "cancel") {
        if (!vMatchmaker.remove(call.userId)) return Reply::fail({{"match", "NOT_SEARCHING"}});
        return Reply();
    }
    if (!action.empty()) return Reply::fail({{"action", "INVALID"}});
    Search s;
    s.userId = call.userId;
    s.shortCode = textOf(call.msg, "matchShortCode");
    s.group = textOf(call.msg, "matchGroup");
    // Each check that can refuse the search comes before the current match is left, so a rejected
    // request does not cost the player a running match.
    const auto& codes = vBackend.config().matchShortCodes;
    if (std::find(codes.begin(), codes.end(), s.shortCode) == codes.end()) {
        return Reply::fail({{"matchShortCode", "INVALID"}});
    }
    if (!plainGroup(s.group)) return Reply::fail({{"matchGroup", "INVALID"}});
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    vBackend.settle(*a);
    if (!a->teamReady()) return Reply::fail({{"team", "NOT_READY"}});
    // The skill is the player's trophy count, which the server knows itself.
    s.skill = a->trophies;
    s.since = vBackend.now();
    // Searching again while in a match leaves that match.
    auto um = vUserMatch.find(call.userId);
    if (um != vUserMatch.end()) {
        Match& m = *vMatches.at(um->second);
        leave(m, m.seatOf(call.userId));
    }
    Reply r;
    // Without a pair the reply is empty, and tick() pairs or times out the search later. The two
    // searches are copied because the lambda outlives this scope.
    if (auto pair = vMatchmaker.add(s)) {
        Search first = pair->first, second = pair->second;
        r.after.push_back([this, first, second] { start(first, second); });
    }
    return r;
}

void MatchService::start(const Search& a, const Search& b) {
    Account* accA = vBackend.account(a.userId);
    Account* accB = vBackend.account(b.userId);
    if (!accA || !accB || !vBackend.online(a.userId) || !vBackend.online(b.userId)) return;
    auto m = std::make_unique<Match>(Crypto::randomToken(12), a.shortCode, a.group, a.userId, accA->displayName,
                                     b.userId, accB->displayName, vBackend.config().goalsToWin,
                                     vBackend.config().matchSeconds, vBackend.now());
    Match& match = *m;
    vMatches[match.id()] = std::move(m);
    // Watched from birth, so that tick() can end a match nobody creates; once it runs with both
    // sides present, tick() takes it off the list.
    vWatched.insert(match.id());
    vUserMatch[a.userId] = match.id();
    vUserMatch[b.userId] = match.id();
    Json participants = Json::array();
    // Listed in seat order, not in the order of the arguments: create() later expects Player1 and
    // Player2 in this order.
    for (int s = 1; s <= 2; ++s) {
        participants.push_back({{"id", match.side(s).userId}, {"displayName", match.side(s).name}});
    }
    Json msg = {{"@class", ".MatchFoundMessage"},
                {"matchId", match.id()},
                {"matchShortCode", match.shortCode()},
                {"matchGroup", match.group()},
                {"participants", participants}};
    vBackend.push(match.side(1).userId, msg);
    vBackend.push(match.side(2).userId, msg);
}

Reply MatchService::create(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m) return unknownMatch();
    if (seat != 1) return Reply::fail({{"match", "NOT_SEAT_1"}});
    if (m->state() != Match::State::Found) return Reply::fail({{"match", "ALREADY_CREATED"}});
    if (textOf(call.msg, "Player1") != m->side(1).userId || textOf(call.msg, "Player2") != m->side(2).userId) {
        return Reply::fail({{"match", "WRONG_PLAYERS"}});
    }
    if (m->side(2).goneAt != 0) {
        // The other player dropped out after the match was found: the game is not created (a
        // drop is final, so it could never start), and the creator is told so.
        abort(*m);
        return Reply::data({{"success", false}});
    }
    m->create(vBackend.now());
    Reply r = Reply::data({{"success", true}});
    std::string u1 = m->side(1).userId, u2 = m->side(2).userId;
    r.after.push_back([this, u1, u2] {
        pushInfo(u1, "onSeatChange", {{"seat", 1}});
        pushInfo(u2, "onSeatChange", {{"seat", 2}});
    });
    return r;
}

Reply MatchService::ready(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m) return unknownMatch();
    if (m->state() == Match::State::Found) return Reply::fail({{"match", "NOT_CREATED"}});
    if (m->state() != Match::State::Created) return Reply::fail({{"match", "ALREADY_STARTED"}});
    // A repeated ready gets an empty reply and changes nothing: the recorded team stays, and
    // readySince keeps the time checkLeaver() measures from.
    if (m->side(seat).ready) return Reply();
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    vBackend.settle(*a);
    // The team comes from the account, whatever the request's TeamDesc says.
    Json team = a->teamDesc(vBackend.config());
    if (team.is_null()) return Reply::fail({{"team", "INCOMPLETE"}});
    if (!a->teamReady()) return Reply::fail({{"team", "NOT_READY"}});
    bool started = m->setReady(seat, team, vBackend.now());
    // The pieces of this team play the match: they stay as they are until it ends.
    vBackend.holdLineup(call.userId, lineupOf(m->side(seat)));
    // The first side to get ready stops here and learns of the start through onGameStart; the
    // second side's request sends it to both.
    if (!started) return Reply();
    save(*m);
    Json args = {{"gameId", m->id()},
                 {"team1", m->side(1).team},
                 {"team2", m->side(2).team},
                 {"name1", m->side(1).name},
                 {"name2", m->side(2).name},
                 {"suddendeath", vBackend.config().suddenDeath()},
                 {"hitpoints", vBackend.config().hitPoints()}};
    std::string u1 = m->side(1).userId, u2 = m->side(2).userId;
    Reply r;
    r.after.push_back([this, u1, u2, args] {
        pushInfo(u1, "onGameStart", args);
        pushInfo(u2, "onGameStart", args);
    });
    return r;
}

Reply MatchService::orders(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m) return unknownMatch();
    std::optional<int64_t> round = integerOf(call.msg, "Round");
    auto given = call.msg.find("Orders");
    if (!round) return Reply::fail({{"Round", "INVALID"}});
    if (given == call.msg.end() || !given->is_string()) return Reply::fail({{"Orders", "INVALID"}});
    // The clamp keeps a huge number from wrapping into a valid one where long has 32 bits:
    // 4294967297 would become 1, but arrives as 1000000. Rounds count from 1, so -1 cannot match.
    long exchange = static_cast<long>(std::clamp<int64_t>(*round, -1, 1000000));
    Match::Outcome out = m->submit(seat, exchange, given->get<std::string>(), vBackend.now());
    using K = Match::Outcome::Kind;
    std::string id = m->id();
    Reply r;
    switch (out.kind) {
        case K::Rejected:
            return Reply::fail({{"Orders", out.text}});
        case K::Waiting:
            break;
        case K::Orders:
            r.after.push_back([this, id, text = out.text] {
                // The match is looked up again by id, because it may have been released before
                // this runs.
                if (auto it = vMatches.find(id); it != vMatches.end()) pushOrders(*it->second, text);
            });
            break;
        case K::Goal:
            // A deciding goal records the result at once: nothing sent afterwards undoes it.
            if (out.winner) {
                // The match stays in vMatches as Decided; it goes when the next pair of exchanges
                // is complete, a side leaves or tick() finds it overdue.
                record(*m, out.winner, true);
            } else {
                save(*m);
            }
            r.after.push_back([this, id, text = out.text] {
                if (auto it = vMatches.find(id); it != vMatches.end()) pushOrders(*it->second, text);
            });
            break;
        case K::GameOver: {
            // release() destroys *m, and the push needs both user ids afterwards, so it works on a
            // copy.
            Match copy = *m;
            // A decided match was recorded at its deciding goal; recording it again would grant
            // the rewards twice.
            if (m->state() != Match::State::Decided) record(*m, out.winner);
            release(id);
            r.after.push_back([this, copy] { pushOrders(copy, "gameover"); });
            break;
        }
        case K::Fatal: {
            vBackend.log("match " + id + " ended without a result: " + out.text);
            std::string u1 = m->side(1).userId, u2 = m->side(2).userId;
            abort(*m);
            Json args = {{"message", out.text}};
            r.after.push_back([this, u1, u2, args] {
                pushInfo(u1, "onFatalError", args);
                pushInfo(u2, "onFatalError", args);
            });
            break;
        }
    }
    return r;
}

void MatchService::leave(Match& m, int leaverSeat) {
    // Every branch below ends in release(), so the ids are taken first, and neither this method
    // nor its caller may touch m afterwards.
    std::string id = m.id();
    std::string other = m.side(3 - leaverSeat).userId;
    bool otherGone = m.side(3 - leaverSeat).goneAt != 0;
    switch (m.state()) {
        case Match::State::Found:
            // The other side is still on the matchmaking screen, which searches again.
            abort(m);
            pushInfo(other, "onOpponentLeft");
            return;
        case Match::State::Created:
            // The other side waits on the match screen: it is told the match cannot start.
            abort(m);
            pushInfo(other, "onFatalError", {{"message", NOT_STARTED_MESSAGE}});
            return;
        case Match::State::Decided:
            // The result is recorded; the side still there gets its game over.
            closeDecided(m);
            return;
        case Match::State::Started: {
            // goneAt is set at the moment of the drop, not at the end of the grace: if seat 2
            // drops while seat 1's grace is still running, judging seat 1 ends the match without a
            // winner.
            if (otherGone) {
                // Both sides dropped: nobody wins.
                abort(m);
                return;
            }
            int winner = m.winnerIfLeaves(leaverSeat);
            record(m, winner);
            release(id);
            // The leaver can be the winner, when it had announced a game over the tally agrees
            // with; the side that stays then gets the game over instead of the news of a
            // departure.
            if (winner == 3 - leaverSeat) {
                pushInfo(other, "onOpponentLeft");
            } else {
                pushInfo(other, "onOrders", {{"orders", "gameover"}});
            }
            return;
        }
        case Match::State::Finished:
        case Match::State::Aborted:
            release(id);
            return;
    }
}

void MatchService::closeDecided(Match& m) {
    // What the game over needs is taken before the match goes.
    std::string id = m.id(), u1 = m.side(1).userId, u2 = m.side(2).userId;
    // Nothing is recorded here: the rewards were granted when the deciding goal came in.
    release(id);
    Json args = {{"orders", "gameover"}};
    pushInfo(u1, "onOrders", args);
    pushInfo(u2, "onOrders", args);
}

void MatchService::abort(Match& m) {
    // Read before m.abort() changes the state, after which started() is false; save() in turn
    // comes after it, so that the row says "aborted".
    bool started = m.started();
    m.abort();
    std::string id = m.id();  // release() ends the match
    if (started) {
        save(m);
    } else {
        // A match that never started leaves no row: searches that end this way, however
        // many, do not grow the database.
        MatchRecord r = recordOf(m);
        // One entry per user, so a later unstarted match replaces the earlier one. forfeit() and
        // rewards() find it through recordOf() until tick() drops it.
        for (const std::string& user : {r.player1, r.player2}) vUnstarted[user] = r;
    }
    release(id);
}

// winnerSeat must be 1 or 2. A match is recorded once: at the deciding goal with decidedOnly, or
// else when it ends, after which the caller releases it.
void MatchService::record(Match& m, int winnerSeat, bool decidedOnly) {
    if (decidedOnly) {
        m.decide(winnerSeat);
        // tick() stopped watching while the match was running normally; it has to watch again to
        // close the match if the last exchange never comes.
        vWatched.insert(m.id());
    } else {
        m.finish(winnerSeat);
    }
    std::string winnerId = m.side(winnerSeat).userId;
    Result result;
    result.record.matchId = m.id();
    result.record.player1 = m.side(1).userId;
    result.record.player2 = m.side(2).userId;
    result.record.state = "finished";
    result.record.score1 = m.score(1);
    result.record.score2 = m.score(2);
    result.record.winner = winnerId;
    result.record.created = m.createdAt();
    result.record.finished = vBackend.now();
    std::vector<std::string> users;
    for (int s = 1; s <= 2; ++s) {
        const std::string& user = m.side(s).userId;
        Account* a = vBackend.account(user);
        if (!a) continue;
        // The rewards change the live accounts at once; they are written with the match.
        // Injuries fall on the pieces that played, whatever the squad looks like now.
        result.rewards[user] = Rewards::grant(*a, s == winnerSeat, winnerId, vBackend.config(), vRoll, vBackend.now(),
                                              lineupOf(m.side(s)));
        users.push_back(user);
        vBackend.releaseLineup(user);
    }
    std::string id = m.id();
    vResults[id] = result;
    vBackend.persist(
        "result of match " + id,
        [this, result, users](Storage& db) {
            db.saveMatch(result.record);
            for (const auto& [user, reward] : result.rewards) db.saveReward(result.record.matchId, user, reward);
            for (const std::string& user : users) {
                // The account is taken from the cache when the write runs, so the row gets its
                // state at that moment and not an older copy.
                if (Account* a = vBackend.cached(user)) db.saveAccount(*a);
            }
        },
        users, [this, id] { vResults.erase(id); });
}

Reply MatchService::checkLeaver(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m) return Reply();
    int other = 3 - seat;
    const Match::Side& me = m->side(seat);
    const Match::Side& them = m->side(other);
    int64_t now = vBackend.now();
    int64_t limit = vBackend.options().leaverTimeoutMs;
    bool silent = false;
    // waitingSince is the time of the caller's own exchange here, because submit() sets it and the
    // other side has sent nothing since.
    if (m->started() && me.pending && !them.pending && now - m->waitingSince() > limit) silent = true;
    if (m->state() == Match::State::Created && me.ready && !them.ready && now - me.readySince > limit) silent = true;
    // A side that has dropped is judged by the tick once its grace has passed.
    if (silent && them.goneAt == 0) leave(*m, other);
    return Reply();
}

Reply MatchService::forfeit(Call& call) {
    std::string matchId = textOf(call.msg, "MatchId");
    int seat = 0;
    if (Match* m = find(call, seat)) {
        std::string other = m->side(3 - seat).userId;
        std::string id = m->id();
        Reply r;
        // A running match is recorded as a loss for the caller, without asking winnerIfLeaves().
        if (m->state() == Match::State::Started) {
            // Giving up: the other side wins.
            record(*m, 3 - seat);
            release(id);
            pushInfo(other, "onOpponentLeft");
        } else if (m->state() == Match::State::Decided) {
            // Giving up after the deciding goal changes nothing: the recorded result stands and
            // the caller gets the reward already granted, even as the winner.
            closeDecided(*m);
        } else {
            // Nothing was played: the match ends without a result and nothing changes.
            leave(*m, seat);
            r.scriptData = noResult(vBackend.account(call.userId), other);
            return r;
        }
        if (auto reward = rewardOf(matchId, call.userId)) r.scriptData = *reward;
        return r;
    }
    std::optional<MatchRecord> stored = recordOf(matchId, call.userId);
    if (stored && (stored->player1 == call.userId || stored->player2 == call.userId)) {
        if (stored->state == "finished") return Reply::data({{"warning", "ALREADY_FINISHED"}});
        // A match that ended without a result: nothing changes, but the player gets a
        // record to close the match with.
        return Reply::data(noResult(vBackend.account(call.userId), ""));
    }
    return unknownMatch();
}

Reply MatchService::rewards(Call& call) {
    std::string matchId = textOf(call.msg, "MatchId");
    if (matchId.empty()) return unknownMatch();
    // Asked before the live match, so a decided match already gives its rewards while the game
    // over is still awaited.
    if (auto record = rewardOf(matchId, call.userId)) return Reply::data(*record);
    int seat = 0;
    if (find(call, seat)) return Reply::fail({{"match", "NOT_FINISHED"}});
    std::optional<MatchRecord> stored = recordOf(matchId, call.userId);
    if (stored && (stored->player1 == call.userId || stored->player2 == call.userId)) {
        return Reply::fail({{"match", "NO_RESULT"}});
    }
    return unknownMatch();
}

Reply MatchService::useBooster(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m || m->state() != Match::State::Started) return Reply::fail({{"match", "NOT_RUNNING"}});
    std::string code = textOf(call.msg, "vgCode");
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    if (!vBackend.config().isBooster(code) || !m->boosterAvailable(seat, code) || a->goodCount(code) < 1) {
        return Reply::fail({{"vgCode", "NOT_HELD"}});
    }
    // The change is made on a copy and handed to commit(); the paid count goes up only afterwards,
    // so an exception there leaves the match's count as it was.
    Account changed = *a;
    changed.addGood(code, -1);
    vBackend.commit(*a, std::move(changed));
    m->side(seat).boostersPaid += 1;
    return Reply::data({{"RemainingVG", {{"Card", code}, {"NewBalance", a->goodCount(code)}}}});
}

Reply MatchService::chat(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m) return Reply::fail({{"match", "NO_MATCH"}});
    auto code = call.msg.find("msgCode");
    // 0 stands for no usable code and fails the range test below, as do the ends of the clamp, -1
    // and 1000.
    long value = 0;
    if (code != call.msg.end() && code->is_number_integer()) {
        value = static_cast<long>(std::clamp<int64_t>(code->get<int64_t>(), -1, 1000));
    } else if (code != call.msg.end() && code->is_string()) {
        const std::string& digits = code->get_ref<const std::string&>();
        // At most three digits, so std::stol cannot overflow; "007" passes as 7, while "-5" and
        // "1000" leave value at 0.
        bool numeric = !digits.empty() && digits.size() <= 3 &&
                       std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (numeric) value = std::stol(digits);
    }
    if (value < 1 || value > 999) return Reply::fail({{"msgCode", "INVALID"}});
    // A few messages a second; the rest are dropped, so that a sender cannot bury the
    // other side under its chat.
    if (!vChat.take(call.userId, vBackend.now())) return Reply::fail({{"msgCode", "TOO_FAST"}});
    // Only to the other participant of the sender's match, whatever "opponentId" says.
    vBackend.pushScript(m->side(3 - seat).userId, {{"chatMsg", value}, {"senderId", call.userId}}, true);
    return Reply();
}

void MatchService::userGone(const std::string& userId) {
    vMatchmaker.remove(userId);
    auto um = vUserMatch.find(userId);
    if (um == vUserMatch.end()) return;
    auto it = vMatches.find(um->second);
    if (it == vMatches.end()) {
        vUserMatch.erase(um);
        return;
    }
    // The drop is judged after a grace, so that two drops at once leave no winner.
    Match::Side& side = it->second->side(it->second->seatOf(userId));
    // The first drop time is kept, so a repeated notice does not extend the grace.
    if (side.goneAt == 0) side.goneAt = vBackend.now();
    // A running match is normally unwatched, so without this tick() would not see the drop.
    vWatched.insert(it->first);
}

void MatchService::tick() {
    int64_t now = vBackend.now();
    Matchmaker::TickResult t = vMatchmaker.tick(now);
    for (auto& [a, b] : t.pairs) start(a, b);
    for (const Search& s : t.timedOut) {
        vBackend.push(s.userId, {{"@class", ".MatchNotFoundMessage"},
                                 {"matchShortCode", s.shortCode},
                                 {"matchGroup", s.group},
                                 {"participants", Json::array()}});
    }
    const BackendOptions& o = vBackend.options();
    // Only collected here and ended after the loop, since ending a match destroys the object and
    // the key that the loop body is still reading.
    std::vector<std::pair<std::string, int>> leavers;  // match id, seat
    std::vector<std::string> stale;
    for (auto w = vWatched.begin(); w != vWatched.end();) {
        auto found = vMatches.find(*w);
        if (found == vMatches.end()) {
            w = vWatched.erase(w);
            continue;
        }
        const std::string& id = found->first;
        Match* m = found->second.get();
        // A running match with both sides present needs no tick. userGone() or record() puts it
        // back, so the list stays short however many matches run.
        if (m->state() == Match::State::Started && !m->side(1).goneAt && !m->side(2).goneAt) {
            w = vWatched.erase(w);
            continue;
        }
        ++w;
        for (int s = 1; s <= 2; ++s) {
            int64_t gone = m->side(s).goneAt;
            // Both seats can be listed for one match; the first leave() removes it and the lookup
            // for the second finds nothing.
            if (gone != 0 && now - gone >= o.dropGraceMs) leavers.emplace_back(id, s);
        }
        // Measured from createdAt, because waitingSince is still 0 until create() sets it and
        // would make a new match look overdue.
        bool unCreated = m->state() == Match::State::Found && now - m->createdAt() > o.createTimeoutMs;
        bool unReady = m->state() == Match::State::Created && now - m->waitingSince() > o.leaverTimeoutMs;
        bool unClosed = m->state() == Match::State::Decided && now - m->waitingSince() > o.leaverTimeoutMs;
        if (unCreated || unReady || unClosed) stale.push_back(id);
    }
    for (auto& [id, seat] : leavers) {
        auto it = vMatches.find(id);
        if (it != vMatches.end()) leave(*it->second, seat);
    }
    for (const std::string& id : stale) {
        auto it = vMatches.find(id);
        if (it == vMatches.end()) continue;
        Match& m = *it->second;
        if (m.state() == Match::State::Decided) {
            closeDecided(m);
            continue;
        }
        std::string u1 = m.side(1).userId, u2 = m.side(2).userId;
        bool created = m.state() == Match::State::Created;
        abort(m);
        if (created) {
            // Nobody may wait for ever for a side that never gets ready.
            Json args = {{"message", "The match could not start: a player was not ready in time."}};
            pushInfo(u1, "onFatalError", args);
            pushInfo(u2, "onFatalError", args);
        }
    }
    // Chat allowances that are full again hold nothing worth keeping.
    if (vChat.size() > 256 || (now / 1000) % 30 == 0) vChat.forgetFull(now);
    if ((now / 1000) % 30 == 0) {
        // finished is the time at which abort() ran, so an entry is kept for UNSTARTED_KEPT_MS
        // after the match ended, plus the wait for the next sweep.
        std::erase_if(vUnstarted, [now](const auto& u) { return now - u.second.finished > UNSTARTED_KEPT_MS; });
    }
}

}  // namespace srv
