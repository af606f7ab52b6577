/*
 * Answers leaderboard and public-profile requests: the constructor registers handlers with the
 * backend, and each handler checks its message, reads storage or an account, and shapes a JSON
 * reply. Board codes go through scopeOf first, so ranked lists and own entries accept the same
 * codes. They differ on an unknown one: a list request fails, while an entries request leaves that
 * code out. The registered lambdas capture this, so the object must outlive, at the same address,
 * any call the backend makes to them.
 */
#include "server/BoardService.h"

#include <algorithm>

namespace srv {

BoardService::BoardService(Backend& backend) : vBackend(backend) {
    vBackend.addRequest(".LeaderboardDataRequest", [this](Call& c) { return board(c, false); });
    vBackend.addRequest(".SocialLeaderboardDataRequest", [this](Call& c) { return board(c, true); });
    vBackend.addRequest(".LeaderboardsEntriesRequest", [this](Call& c) { return entries(c); });
    vBackend.addEvent("User_GetInfos", [this](Call& c) { return profile(c); });
}

std::optional<BoardScope> BoardService::scopeOf(const std::string& code) const {
    if (code == WORLD) return BoardScope{};
    std::string prefix = COUNTRY_PREFIX;
    // Searching backwards from position 0 can only match at the start, so
    // "TrophiesPerCountry.country.FR" leaves "FR" as the country.
    if (code.rfind(prefix, 0) == 0) {
        std::string country = code.substr(prefix.size());
        if (!plainId(country, 8)) return std::nullopt;
        return BoardScope{country, false};
    }
    return std::nullopt;
}

Json BoardService::row(const BoardRow& r) {
    return {{"rank", r.rank},         {"userId", r.userId}, {"userName", r.displayName},
            {"trophies", r.trophies}, {"XP", r.level},      {"country", r.country}};
}

Reply BoardService::board(Call& call, bool social) {
    std::string code = textOf(call.msg, "leaderboardShortCode");
    std::optional<BoardScope> scope = scopeOf(code);
    if (!scope) return Reply::fail({{"leaderboardShortCode", "INVALID"}});
    // The clamp runs on 64 bits before the cast, so a huge count cannot wrap: with a maximum of
    // 100, 5000 becomes 100 and -3 becomes 1.
    int count = static_cast<int>(
        std::clamp<int64_t>(integerOf(call.msg, "entryCount").value_or(50), 1, vBackend.config().boardMaxEntries));
    Json data = Json::array();
    if (social) {
        // Friends are the players the local social provider knows; a player without a
        // social identity has none.
        Account* a = vBackend.account(call.userId);
        if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
        scope->socialOnly = true;
        // Without a scope the query is skipped, and the reply still succeeds with an empty data
        // array.
        if (a->socialId.empty()) scope.reset();
    }
    if (scope) {
        for (const BoardRow& r : vBackend.storage().board(*scope, count)) data.push_back(row(r));
    }
    Reply r;
    r.fields = {{"leaderboardShortCode", code}, {"data", data}};
    return r;
}

Reply BoardService::entries(Call& call) {
    auto boards = call.msg.find("leaderboards");
    if (boards == call.msg.end() || !boards->is_array() || boards->size() > MAX_BOARDS_PER_REQUEST)
        return Reply::fail({{"leaderboards", "INVALID"}});
    // Checking every element first lets get_ref below run without throwing.
    for (const Request& code : *boards) {
        if (!code.is_string()) return Reply::fail({{"leaderboards", "INVALID"}});
    }
    Reply r;
    Json results = Json::object();
    for (const Request& named : *boards) {
        const std::string& code = named.get_ref<const std::string&>();
        if (results.contains(code)) continue;  // a board named twice is answered once
        std::optional<BoardScope> scope = scopeOf(code);
        if (!scope) continue;
        Json list = Json::array();
        // A known board without an entry for the caller still gets an empty array.
        if (auto own = vBackend.storage().boardEntry(*scope, call.userId)) list.push_back(row(*own));
        results[code] = list;
        r.fields[code] = list;
    }
    r.fields["results"] = results;
    return r;
}

Reply BoardService::profile(Call& call) {
    std::string uid = textOf(call.msg, "uid");
    if (!plainId(uid, 64)) return Reply::fail({{"uid", "INVALID"}});
    std::optional<Account> other = vBackend.peekAccount(uid);
    if (!other) return Reply::fail({{"uid", "UNKNOWN"}});
    return Reply::data(other->profile());
}

}  // namespace srv
