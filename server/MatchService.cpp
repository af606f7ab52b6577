#include "server/MatchService.h"

#include "server/Crypto.h"
#include "server/Rewards.h"

#include <algorithm>
#include <cmath>

namespace srv {
namespace {

std::string text(const Json& msg, const char* key) {
    auto it = msg.find(key);
    return it != msg.end() && it->is_string() ? it->get<std::string>() : "";
}

bool plainGroup(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

Reply unknownMatch() { return Reply::fail({{"match", "UNKNOWN"}}); }

}  // namespace

MatchService::MatchService(Backend& backend)
    : vBackend(backend),
      vMatchmaker(backend.config().skillWindow, backend.config().skillWindowPerSecond,
                  backend.options().matchmakingTimeoutMs) {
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

Match* MatchService::find(const Call& call, int& seat) {
    seat = 0;
    auto it = vMatches.find(text(call.msg, "MatchId"));
    if (it == vMatches.end()) return nullptr;
    seat = it->second->seatOf(call.userId);
    return seat ? it->second.get() : nullptr;
}

void MatchService::save(const Match& m) {
    MatchRecord r;
    r.matchId = m.id();
    r.player1 = m.side(1).userId;
    r.player2 = m.side(2).userId;
    r.state = Match::stateName(m.state());
    r.score1 = m.score(1);
    r.score2 = m.score(2);
    r.winner = m.state() == Match::State::Finished && m.winner() ? m.side(m.winner()).userId : "";
    r.created = m.createdAt();
    r.finished = m.live() ? 0 : vBackend.now();
    vBackend.storage().saveMatch(r);
}

void MatchService::release(const std::string& matchId) {
    auto it = vMatches.find(matchId);
    if (it == vMatches.end()) return;
    for (int s = 1; s <= 2; ++s) {
        auto um = vUserMatch.find(it->second->side(s).userId);
        if (um != vUserMatch.end() && um->second == matchId) vUserMatch.erase(um);
    }
    vMatches.erase(it);
}

Reply MatchService::matchmaking(Call& call) {
    std::string action = text(call.msg, "action");
    if (action == "cancel") {
        if (!vMatchmaker.remove(call.userId)) return Reply::fail({{"match", "NOT_SEARCHING"}});
        return Reply();
    }
    if (!action.empty()) return Reply::fail({{"action", "INVALID"}});
    Search s;
    s.userId = call.userId;
    s.shortCode = text(call.msg, "matchShortCode");
    s.group = text(call.msg, "matchGroup");
    const auto& codes = vBackend.config().matchShortCodes;
    if (std::find(codes.begin(), codes.end(), s.shortCode) == codes.end()) {
        return Reply::fail({{"matchShortCode", "INVALID"}});
    }
    if (!plainGroup(s.group)) return Reply::fail({{"matchGroup", "INVALID"}});
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    if (!a->teamComplete()) return Reply::fail({{"team", "INCOMPLETE"}});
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
    vUserMatch[a.userId] = match.id();
    vUserMatch[b.userId] = match.id();
    save(match);
    Json participants = Json::array();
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
    if (text(call.msg, "Player1") != m->side(1).userId || text(call.msg, "Player2") != m->side(2).userId) {
        return Reply::fail({{"match", "WRONG_PLAYERS"}});
    }
    m->create();
    save(*m);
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
    if (m->side(seat).ready) return Reply();
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    // The team comes from the account, whatever the request's TeamDesc says.
    Json team = a->teamDesc(vBackend.config());
    if (team.is_null()) return Reply::fail({{"team", "INCOMPLETE"}});
    for (int pos = 1; pos <= 3; ++pos) {
        if (a->atPosition(pos)->status != "active") return Reply::fail({{"team", "NOT_READY"}});
    }
    if (!m->setReady(seat, team, vBackend.now())) return Reply();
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
    auto round = call.msg.find("Round");
    auto given = call.msg.find("Orders");
    if (round == call.msg.end() || !round->is_number_integer()) return Reply::fail({{"Round", "INVALID"}});
    if (given == call.msg.end() || !given->is_string()) return Reply::fail({{"Orders", "INVALID"}});
    Match::Outcome out = m->submit(seat, round->get<long>(), given->get<std::string>(), vBackend.now());
    using K = Match::Outcome::Kind;
    std::string u1 = m->side(1).userId, u2 = m->side(2).userId;
    Reply r;
    switch (out.kind) {
        case K::Rejected:
            return Reply::fail({{"Orders", out.text}});
        case K::Waiting:
            break;
        case K::Goal:
            save(*m);
            [[fallthrough]];
        case K::Orders:
        case K::GameOver: {
            if (out.kind == K::GameOver) finish(*m, m->winner());
            Json args = {{"orders", out.text}};
            r.after.push_back([this, u1, u2, args] {
                pushInfo(u1, "onOrders", args);
                pushInfo(u2, "onOrders", args);
            });
            break;
        }
        case K::Fatal: {
            vBackend.log("match " + m->id() + " ended: " + out.text);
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
    std::string other = m.side(3 - leaverSeat).userId;
    if (m.state() == Match::State::Started) {
        finish(m, 3 - leaverSeat);
    } else {
        abort(m);
    }
    pushInfo(other, "onOpponentLeft");
}

void MatchService::abort(Match& m) {
    m.abort();
    std::string id = m.id();
    save(m);
    release(id);
}

void MatchService::finish(Match& m, int winnerSeat) {
    m.finish(winnerSeat);
    std::string winnerId = m.side(winnerSeat).userId;
    Account* accounts[2] = {vBackend.account(m.side(1).userId), vBackend.account(m.side(2).userId)};
    Account updated[2];
    Json records[2];
    for (int i = 0; i < 2; ++i) {
        if (!accounts[i]) continue;
        updated[i] = *accounts[i];
        records[i] = Rewards::grant(updated[i], i + 1 == winnerSeat, winnerId, vBackend.config(), Rewards::roll());
    }
    Storage& db = vBackend.storage();
    std::string id = m.id();
    db.begin();
    try {
        save(m);
        for (int i = 0; i < 2; ++i) {
            if (!accounts[i]) continue;
            db.saveAccount(updated[i]);
            db.saveReward(id, updated[i].userId, records[i]);
        }
        db.commit();
    } catch (...) {
        db.rollback();
        release(id);
        throw;
    }
    for (int i = 0; i < 2; ++i) {
        if (accounts[i]) *accounts[i] = updated[i];
    }
    release(id);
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
    bool gone = !vBackend.online(them.userId);
    if (m->state() == Match::State::Started && me.pending && !them.pending && now - m->waitingSince() > limit)
        gone = true;
    if (m->state() == Match::State::Created && me.ready && !them.ready && now - me.readySince > limit) gone = true;
    if (gone) leave(*m, other);
    return Reply();
}

Reply MatchService::forfeit(Call& call) {
    std::string matchId = text(call.msg, "MatchId");
    int seat = 0;
    if (Match* m = find(call, seat)) {
        std::string other = m->side(3 - seat).userId;
        Reply r;
        if (m->state() == Match::State::Started) {
            finish(*m, 3 - seat);
            if (auto record = vBackend.storage().loadReward(matchId, call.userId)) r.scriptData = *record;
        } else {
            // Nothing was played: the match ends without a result and nothing changes.
            abort(*m);
            Account* a = vBackend.account(call.userId);
            r.scriptData = {{"winnerId", other},
                            {"NewTrophies", a ? a->trophies : 0},
                            {"NewXP", {{"level", a ? a->level : 1}, {"points", a ? a->xp : 0}}},
                            {"Injuries", Json::array()}};
        }
        pushInfo(other, "onOpponentLeft");
        return r;
    }
    std::optional<MatchRecord> stored = vBackend.storage().loadMatch(matchId);
    if (stored && (stored->player1 == call.userId || stored->player2 == call.userId)) {
        if (stored->state == "finished") return Reply::data({{"warning", "ALREADY_FINISHED"}});
        // A match that ended without a result: nothing changes, but the player gets a
        // record to close the match with.
        Account* a = vBackend.account(call.userId);
        return Reply::data({{"winnerId", ""},
                            {"NewTrophies", a ? a->trophies : 0},
                            {"NewXP", {{"level", a ? a->level : 1}, {"points", a ? a->xp : 0}}},
                            {"Injuries", Json::array()}});
    }
    return unknownMatch();
}

Reply MatchService::rewards(Call& call) {
    std::string matchId = text(call.msg, "MatchId");
    if (matchId.empty()) return unknownMatch();
    if (auto record = vBackend.storage().loadReward(matchId, call.userId)) return Reply::data(*record);
    int seat = 0;
    if (find(call, seat)) return Reply::fail({{"match", "NOT_FINISHED"}});
    std::optional<MatchRecord> stored = vBackend.storage().loadMatch(matchId);
    if (stored && (stored->player1 == call.userId || stored->player2 == call.userId)) {
        return Reply::fail({{"match", "NO_RESULT"}});
    }
    return unknownMatch();
}

Reply MatchService::useBooster(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m || m->state() != Match::State::Started) return Reply::fail({{"match", "NOT_RUNNING"}});
    std::string code = text(call.msg, "vgCode");
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    if (!vBackend.config().isBooster(code) || !m->boosterAvailable(seat, code) || a->goodCount(code) < 1) {
        return Reply::fail({{"vgCode", "NOT_HELD"}});
    }
    Account changed = *a;
    changed.goods[code] -= 1;
    vBackend.saveAccount(changed);
    *a = changed;
    m->side(seat).boostersPaid += 1;
    return Reply::data({{"RemainingVG", {{"Card", code}, {"NewBalance", a->goods[code]}}}});
}

Reply MatchService::chat(Call& call) {
    int seat = 0;
    Match* m = find(call, seat);
    if (!m) return Reply::fail({{"match", "NO_MATCH"}});
    auto code = call.msg.find("msgCode");
    long value = 0;
    if (code != call.msg.end() && code->is_number_integer()) {
        value = code->get<long>();
    } else if (code != call.msg.end() && code->is_string()) {
        const std::string& digits = code->get_ref<const std::string&>();
        bool numeric = !digits.empty() && digits.size() <= 3 &&
                       std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (numeric) value = std::stol(digits);
    }
    if (value < 1 || value > 999) return Reply::fail({{"msgCode", "INVALID"}});
    // Only to the other participant of the sender's match, whatever "opponentId" says.
    vBackend.pushScript(m->side(3 - seat).userId, {{"chatMsg", value}, {"senderId", call.userId}});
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
    leave(*it->second, it->second->seatOf(userId));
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
    std::vector<Match*> stale;
    for (auto& [id, m] : vMatches) {
        if (m->state() == Match::State::Found && now - m->createdAt() > vBackend.options().createTimeoutMs) {
            stale.push_back(m.get());
        }
    }
    for (Match* m : stale) abort(*m);
}

}  // namespace srv
