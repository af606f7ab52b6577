/*
 * Turns a named backend message into a typed MatchEvent. The name selects the kind, and only the
 * fields belonging to that kind are filled; the others keep their defaults, and an unmatched name
 * leaves the kind Unknown. The small readers absorb missing or mistyped values, so each branch can
 * read its arguments without checks.
 */
#include "online/MatchEvent.h"

#include <memory>

namespace {

using backend::Json;

// The pointer refers into the given object and lasts only as long as that object does; a key
// holding JSON null still yields a pointer.
const Json* member(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

std::string stringAt(const Json& o, const char* key) {
    const Json* v = member(o, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// A number sent as a number or as its decimal text (a seat comes both ways); 0 otherwise.
int intAt(const Json& o, const char* key) {
    const Json* v = member(o, key);
    if (!v) return 0;
    if (v->is_number()) return v->get<int>();
    if (!v->is_string()) return 0;
    try {
        // Leading digits are enough: "12abc" gives 12, while text without a number or beyond the
        // range of int throws and ends as 0.
        return std::stoi(v->get<std::string>());
    } catch (...) {
        return 0;
    }
}

}  // namespace

MatchEvent MatchEvent::decode(const std::string& name, const backend::JsonPtr& args) {
    // Static, so that the reference below stays valid when the arguments are null or not an
    // object.
    static const Json none = Json::object();
    const Json& a = args && args->is_object() ? *args : none;
    MatchEvent e;
    e.name = name;
    e.args = args;
    if (name == "Trace") {
        e.kind = Kind::Trace;
        e.text = stringAt(a, "trace");
    } else if (name == "MatchFound") {
        e.kind = Kind::MatchFound;
    } else if (name == "MatchNotFound") {
        e.kind = Kind::MatchNotFound;
    } else if (name == "onSeatChange") {
        e.kind = Kind::SeatChange;
        e.seat = intAt(a, "seat");
    } else if (name == "onOpponentLeft") {
        e.kind = Kind::OpponentLeft;
    } else if (name == "onGameStart") {
        e.kind = Kind::GameStart;
        e.game.gameId = stringAt(a, "gameId");
        const Json* t1 = member(a, "team1");
        const Json* t2 = member(a, "team2");
        // The team is kept as JSON text whatever its type; "{}" stands in only when the key is
        // absent.
        e.game.team1 = t1 ? t1->dump() : "{}";
        e.game.team2 = t2 ? t2->dump() : "{}";
        e.game.name1 = stringAt(a, "name1");
        e.game.name2 = stringAt(a, "name2");
        // Copied without a type check; an absent key leaves the optional empty.
        if (const Json* sd = member(a, "suddendeath")) e.game.suddenDeath = *sd;
        if (const Json* hp = member(a, "hitpoints")) e.game.hitPoints = *hp;
    } else if (name == "onOrders") {
        e.kind = Kind::Orders;
        e.text = stringAt(a, "orders");
    } else if (name == "onFatalError") {
        e.kind = Kind::FatalError;
        e.text = stringAt(a, "message");
    } else if (name == "ChatMsg") {
        e.kind = Kind::Chat;
        e.sender = stringAt(a, "senderId");
        e.chatLine = intAt(a, "chatMsg");
    } else if (name == "onError:Match creation failed") {
        e.kind = Kind::CreationFailed;
    }
    return e;
}
