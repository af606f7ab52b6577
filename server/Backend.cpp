#include "server/Backend.h"

#include "server/AddressKey.h"
#include "server/Crypto.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace srv {
namespace {

constexpr int64_t TOKEN_LIFETIME_MS = 24LL * 3600 * 1000;
constexpr int64_t RETRY_INTERVAL_MS = 500;
// The longest a connection's reading is held after a refusal (with the smallest rates the
// allowance would take longer to refill).
constexpr int64_t MAX_HOLD_MS = 10000;

}  // namespace

Backend::Backend(Storage& storage, GameConfig config, BackendOptions options, Transport& transport, Clock clock,
                 Clock steady)
    : vStorage(storage),
      vConfig(std::move(config)),
      vOptions(std::move(options)),
      vTransport(transport),
      vClock(std::move(clock)),
      vSteady(steady ? std::move(steady) : vClock),
      // An hour's allowance of new accounts per address, refilled over the hour.
      vCreation(std::max(1, vOptions.accountsPerAddressPerHour) / 3600.0,
                std::max(1, vOptions.accountsPerAddressPerHour)),
      vAllowance(vOptions.requestsPerSecond, vOptions.requestBurst),
      vUnsignedAllowance(vOptions.unsignedRequestsPerSecond, vOptions.unsignedRequestBurst),
      vAddressAllowance(vOptions.addressKbPerSecond, vOptions.addressKbBurst) {
    addRequest(".LogEventRequest", [this](Call& c) { return logEvent(c); });
}

Backend::~Backend() = default;

void Backend::log(const std::string& text, bool error) const {
    if (vOptions.quiet && !error) return;
    std::cerr << "brobs-backend: " << text << std::endl;
}

void Backend::addRequest(const std::string& requestClass, Handler handler, bool needsUser) {
    vRequests[requestClass] = Entry{std::move(handler), needsUser};
}

void Backend::addEvent(const std::string& eventKey, Handler handler) { vEvents[eventKey] = std::move(handler); }

std::string Backend::responseClassFor(const std::string& requestClass) {
    if (requestClass == ".DeviceAuthenticationRequest" || requestClass == ".FacebookConnectRequest" ||
        requestClass == ".AuthenticationRequest") {
        return ".AuthenticationResponse";
    }
    if (requestClass == ".SocialLeaderboardDataRequest") return ".LeaderboardDataResponse";
    const std::string suffix = "Request";
    if (requestClass.size() > suffix.size() &&
        requestClass.compare(requestClass.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return requestClass.substr(0, requestClass.size() - suffix.size()) + "Response";
    }
    return ".ErrorResponse";
}

bool Backend::nestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
            }
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '{' || ch == '[') {
            if (++depth > maxDepth) return false;
        } else if (ch == '}' || ch == ']') {
            --depth;
        }
    }
    return true;
}

void Backend::send(ConnId conn, const Json& message, bool droppable) {
    vTransport.send(conn, message.dump(-1, ' ', false, Json::error_handler_t::replace), droppable);
}

void Backend::onOpen(ConnId conn, std::string_view apiKey, const std::string& address) {
    Conn& c = vConns[conn];
    vUnsigned.insert(conn);
    c.openedAt = steadyNow();
    c.address = addressKey(address);
    c.addressLimited = !(vOptions.exemptLoopback && isLoopback(address));
    if (!Crypto::equalsConstantTime(apiKey, vOptions.apiKey)) {
        send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"apiKey", "INVALID"}}}});
        c.closing = true;
        vTransport.close(conn);
        return;
    }
    c.nonce = Crypto::randomToken(16);
    send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"nonce", c.nonce}});
}

std::string Backend::connectionKey(ConnId conn) {
    // User ids are plain ids: a key starting with '#' is never one.
    return "#" + std::to_string(conn);
}

std::string Backend::allowanceKey(ConnId conn, const Conn& c) {
    return c.userId.empty() ? connectionKey(conn) : c.userId;
}

void Backend::onText(ConnId conn, std::string_view text) {
    auto it = vConns.find(conn);
    if (it == vConns.end() || it->second.closing) return;
    Conn& c = it->second;
    if (!c.authenticated && text.size() > MAX_HANDSHAKE_BYTES) {
        // Before the challenge is answered nothing larger than its answer is read.
        send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"authentication", "TOO_LARGE"}}}});
        c.closing = true;
        vTransport.close(conn);
        return;
    }
    // Every message spends its address's allowance by its size before anything is made of
    // it, whether it is handled or refused for its sender's own allowance (the player's, or
    // the connection's before its sign-in): the connections of one address, however many
    // players they sign in, are read no faster than that allowance refills. A message that
    // finds its address's allowance spent costs it nothing more (that would only put off
    // the turns of the address's connections that wait for it): it is refused and its
    // connection waits for its turn. A message that is refused is answered with an error,
    // not handled, and costs no more than its reading.
    int64_t t = steadyNow();
    double cost = requestCost(text.size());
    std::string key = allowanceKey(conn, c);
    RateLimit& allowance = allowanceOf(c);
    bool addressHeld = !c.addressLimited || vAddressAllowance.holdsOne(c.address, t);
    if (c.addressLimited && addressHeld) vAddressAllowance.charge(c.address, t, cost);
    c.lastCost = cost;
    if (!addressHeld || !allowance.holdsOne(key, t)) {
        refuse(conn, c, text);
        return;
    }
    allowance.take(key, t, cost);
    Request msg;
    if (nestingWithin(text, 32)) msg = Request::parse(text, nullptr, false);
    bool wellFormed = msg.is_object() && (c.authenticated || msg.size() <= MAX_HANDSHAKE_MEMBERS);
    uint64_t writesBefore = vWrites;
    if (!wellFormed) {
        send(conn, {{"@class", ".ErrorResponse"}, {"error", {{"json", "MALFORMED"}}}});
    } else if (c.authenticated) {
        dispatch(conn, c, msg);
    } else {
        handshake(conn, c, msg);
    }
    auto after = vConns.find(conn);
    if (after == vConns.end() || after->second.closing) return;
    // A request that writes to the database costs more, whether it succeeded or not: the
    // writes it asked for are counted once it has been answered. A sign-in that made an
    // account is not (new accounts have limits of their own): the allowance it was taken
    // from is let go with it.
    if (vWrites != writesBefore && vOptions.writeCost > 1 && allowanceKey(conn, after->second) == key)
        allowance.charge(key, steadyNow(), vOptions.writeCost - 1);
    // Once its address has spent its allowance, the connection is not read again until its
    // turn comes, rather than read only to be refused.
    if (int64_t wait = addressTurn(after->second, steadyNow()); wait > 0)
        vTransport.holdReading(conn, std::min(wait, MAX_HOLD_MS));
}

int64_t Backend::addressTurn(const Conn& c, int64_t nowMs) {
    if (!c.addressLimited) return 0;
    int64_t refilled = nowMs + vAddressAllowance.msUntilOne(c.address, nowMs);
    auto it = vAddressTurns.find(c.address);
    if (it != vAddressTurns.end() && it->second > refilled) refilled = it->second;
    if (refilled <= nowMs) return 0;
    // The turn after this one comes once the allowance has refilled for this connection's
    // next message, taken to cost what its last one did. The queue is kept within the
    // longest hold.
    int64_t turn = std::min(refilled, nowMs + MAX_HOLD_MS);
    double msPerKb = 1000.0 / std::max(1e-9, vOptions.addressKbPerSecond);
    vAddressTurns[c.address] = turn + static_cast<int64_t>(std::ceil(c.lastCost * msPerKb));
    return turn - nowMs;
}

void Backend::refuse(ConnId conn, const Conn& c, std::string_view text) {
    Request msg;
    if (text.size() <= MAX_REFUSED_READ_BYTES && nestingWithin(text, 32)) msg = Request::parse(text, nullptr, false);
    if (msg.is_object() && c.authenticated) {
        answer(conn, msg, Reply::fail({{"request", "TOO_FAST"}}));
    } else {
        send(conn, {{"@class", ".ErrorResponse"}, {"error", {{"request", "TOO_FAST"}}}});
    }
    // What the connection sends meanwhile waits in the network's buffers, instead of being
    // read only to be refused, until what refused this message has refilled (its address's
    // allowance: until its turn).
    int64_t t = steadyNow();
    int64_t wait = std::max(allowanceOf(c).msUntilOne(allowanceKey(conn, c), t), addressTurn(c, t));
    if (wait > 0) vTransport.holdReading(conn, std::min(wait, MAX_HOLD_MS));
}

void Backend::dispatch(ConnId conn, Conn& c, const Request& msg) {
    std::string requestClass = textOf(msg, "@class");
    auto entry = vRequests.find(requestClass);
    if (entry == vRequests.end()) {
        answer(conn, msg, Reply::fail({{"@class", "UNKNOWN_REQUEST"}}));
        return;
    }
    if (entry->second.needsUser && c.userId.empty()) {
        answer(conn, msg, Reply::fail({{"authentication", "NOTAUTHORIZED"}}));
        return;
    }
    Call call{conn, msg, c.userId};
    Reply reply;
    try {
        reply = entry->second.handler(call);
    } catch (const Storage::Busy&) {
        // Nothing was changed: the client may ask again a moment later.
        reply = Reply::fail({{"server", "BUSY"}});
    } catch (const std::exception& e) {
        log("request " + requestClass + " failed: " + e.what(), true);
        reply = Reply::fail({{"server", "INTERNAL_ERROR"}});
    }
    answer(conn, msg, std::move(reply));
}

void Backend::handshake(ConnId conn, Conn& c, const Request& msg) {
    if (textOf(msg, "@class") != ".AuthenticatedConnectRequest") {
        answer(conn, msg, Reply::fail({{"authentication", "NOT_AUTHENTICATED"}}));
        return;
    }
    std::string hmac = textOf(msg, "hmac");
    std::string expected = Crypto::hmacBase64(vOptions.appSecret, c.nonce);
    if (c.nonce.empty() || hmac.empty() || !Crypto::equalsConstantTime(hmac, expected)) {
        send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"hmac", "INVALID"}}}});
        c.nonce.clear();
        c.closing = true;
        vTransport.close(conn);
        return;
    }
    c.authenticated = true;
    c.nonce.clear();
    // A client that held a session gives its auth token back after a reconnection: the
    // session goes on, unless the player has signed in elsewhere since.
    std::string token = textOf(msg, "authToken");
    if (!token.empty() && token.size() <= 128) {
        auto t = vTokens.find(Crypto::sha256Hex(token));
        if (t != vTokens.end() && t->second.expires > now() && !online(t->second.userId))
            bind(conn, c, t->second.userId);
    }
    send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", Crypto::randomToken(16)}});
    send(conn, {{"@class", ".ScriptMessage"}, {"data", {{"OnConnected", 1}}}});
}

void Backend::answer(ConnId conn, const Request& msg, Reply reply) {
    Json out = {{"@class", responseClassFor(textOf(msg, "@class"))}};
    auto id = msg.find("requestId");
    if (id != msg.end()) out["requestId"] = *id;
    for (auto& [k, v] : reply.fields.items()) out[k] = v;
    if (!reply.scriptData.is_null()) out["scriptData"] = reply.scriptData;
    if (!reply.error.is_null()) out["error"] = reply.error;
    send(conn, out);
    for (auto& f : reply.after) {
        try {
            f();
        } catch (const std::exception& e) {
            log(std::string("follow-up of a request failed: ") + e.what(), true);
        }
    }
}

Reply Backend::logEvent(Call& call) {
    std::string key = textOf(call.msg, "eventKey");
    auto it = vEvents.find(key);
    if (it == vEvents.end()) return Reply::fail({{"eventKey", "UNKNOWN"}});
    return it->second(call);
}

void Backend::onClosed(ConnId conn) {
    auto it = vConns.find(conn);
    if (it == vConns.end()) return;
    std::string user = it->second.userId;
    unbind(conn);
    vConns.erase(conn);
    vUnsigned.erase(conn);
    vUnsignedAllowance.forget(connectionKey(conn));
    if (!user.empty()) userGone(user);
}

void Backend::bind(ConnId conn, Conn& c, const std::string& userId) {
    c.userId = userId;
    c.signedIn = true;
    vUnsigned.erase(conn);
    vOnline[userId] = conn;
    // From now on the player's allowance counts; the connection's own is let go.
    vUnsignedAllowance.forget(connectionKey(conn));
    vTransport.signedIn(conn);
}

void Backend::unbind(ConnId conn) {
    auto it = vConns.find(conn);
    if (it == vConns.end() || it->second.userId.empty()) return;
    auto on = vOnline.find(it->second.userId);
    if (on != vOnline.end() && on->second == conn) vOnline.erase(on);
    it->second.userId.clear();
}

void Backend::userGone(const std::string& userId) {
    for (auto& listener : vGoneListeners) {
        try {
            listener(userId);
        } catch (const std::exception& e) {
            log(std::string("clean-up after a leaving user failed: ") + e.what(), true);
        }
    }
    evictIfIdle(userId);
}

void Backend::evictIfIdle(const std::string& userId) {
    if (!online(userId) && vPinned.count(userId) == 0) vAccounts.erase(userId);
}

std::string Backend::signIn(ConnId conn, const std::string& userId) {
    Conn& c = vConns[conn];
    if (!c.userId.empty() && c.userId != userId) {
        std::string previous = c.userId;
        unbind(conn);
        userGone(previous);
    }
    auto other = vOnline.find(userId);
    if (other != vOnline.end() && other->second != conn) {
        ConnId old = other->second;
        send(old, {{"@class", ".SessionTerminatedMessage"}});
        unbind(old);
        vTransport.close(old);
        c.userId = userId;
        vOnline[userId] = conn;
        userGone(userId);  // the session elsewhere has ended: its search and match end with it
    }
    bind(conn, c, userId);
    // One live token per player: a new sign-in withdraws the previous one.
    auto previous = vUserToken.find(userId);
    if (previous != vUserToken.end()) vTokens.erase(previous->second);
    std::string token = Crypto::randomToken(24);
    std::string hash = Crypto::sha256Hex(token);
    vTokens[hash] = Token{userId, now() + TOKEN_LIFETIME_MS};
    vUserToken[userId] = hash;
    return token;
}

bool Backend::mayCreateAccount(ConnId conn) {
    auto it = vConns.find(conn);
    if (it == vConns.end()) return false;
    Conn& c = it->second;
    if (c.accountsCreated >= vOptions.accountsPerConnection) return false;
    if (!vCreation.take(c.address, steadyNow())) return false;
    ++c.accountsCreated;
    return true;
}

Account* Backend::account(const std::string& userId) {
    auto it = vAccounts.find(userId);
    if (it != vAccounts.end()) return &it->second;
    std::optional<Account> loaded = vStorage.loadAccount(userId);
    if (!loaded) return nullptr;
    Account& a = vAccounts.emplace(userId, std::move(*loaded)).first->second;
    settle(a);
    return &a;
}

std::optional<Account> Backend::peekAccount(const std::string& userId) {
    bool cached = vAccounts.count(userId) > 0;
    Account* a = account(userId);
    if (!a) return std::nullopt;
    Account copy = *a;
    if (!cached) evictIfIdle(userId);
    return copy;
}

Account* Backend::cached(const std::string& userId) {
    auto it = vAccounts.find(userId);
    return it == vAccounts.end() ? nullptr : &it->second;
}

void Backend::forEachOnline(const std::function<void(Account&)>& visit) {
    std::vector<std::string> users;
    users.reserve(vOnline.size());
    for (const auto& [user, conn] : vOnline) users.push_back(user);
    for (const std::string& user : users) {
        if (Account* a = cached(user)) visit(*a);
    }
}

void Backend::holdLineup(const std::string& userId, std::vector<std::string> codes) {
    vLineups[userId] = std::move(codes);
}

bool Backend::inPlay(const std::string& userId, const std::string& pieceCode) const {
    auto it = vLineups.find(userId);
    return it != vLineups.end() && std::find(it->second.begin(), it->second.end(), pieceCode) != it->second.end();
}

Account& Backend::addAccount(Account account) {
    ++vWrites;
    vStorage.insertAccount(account);
    std::string id = account.userId;
    return vAccounts.insert_or_assign(id, std::move(account)).first->second;
}

void Backend::saveAccount(const Account& account) {
    ++vWrites;
    vStorage.saveAccount(account);
}

void Backend::commit(Account& live, Account changed) {
    ++vWrites;
    vStorage.saveAccount(changed);
    live = std::move(changed);
}

bool Backend::runWrite(PendingWrite& w) {
    try {
        Storage::Transaction t(vStorage);
        w.work(vStorage);
        t.commit();
        return true;
    } catch (const std::exception& e) {
        // Said once, then about every half minute while the database keeps refusing.
        if (w.failures++ % 60 == 0) log(w.what + " not written yet (" + e.what() + "); kept to try again", true);
        return false;
    }
}

void Backend::persist(const std::string& what, std::function<void(Storage&)> work, std::vector<std::string> pin,
                      std::function<void()> done) {
    ++vWrites;
    PendingWrite w{what, std::move(work), std::move(pin), std::move(done)};
    // Writes keep their order: while older ones wait, a new one waits behind them.
    if (vPending.empty() && runWrite(w)) {
        if (w.done) w.done();
        return;
    }
    for (const std::string& user : w.pin) ++vPinned[user];
    vPending.push_back(std::move(w));
    vNextRetry = steadyNow() + RETRY_INTERVAL_MS;
}

void Backend::retryWrites() {
    while (!vPending.empty()) {
        PendingWrite& w = vPending.front();
        if (!runWrite(w)) return;
        PendingWrite done = std::move(w);
        vPending.pop_front();
        log(done.what + " written");
        for (const std::string& user : done.pin) {
            auto p = vPinned.find(user);
            if (p != vPinned.end() && --p->second <= 0) vPinned.erase(p);
            evictIfIdle(user);
        }
        if (done.done) done.done();
    }
}

void Backend::flushPendingWrites() {
    retryWrites();
    if (!vPending.empty()) log(std::to_string(vPending.size()) + " write(s) could not be made and are lost", true);
}

void Backend::push(const std::string& userId, const Json& message, bool droppable) {
    auto it = vOnline.find(userId);
    if (it != vOnline.end()) send(it->second, message, droppable);
}

void Backend::pushScript(const std::string& userId, const Json& data, bool droppable) {
    push(userId, {{"@class", ".ScriptMessage"}, {"data", data}}, droppable);
}

void Backend::onTick() {
    int64_t t = steadyNow();
    // Only connections that have not signed in yet have a deadline.
    std::vector<ConnId> late;
    for (ConnId id : vUnsigned) {
        auto it = vConns.find(id);
        if (it == vConns.end()) continue;
        const Conn& c = it->second;
        if (c.closing) continue;
        bool noChallenge = !c.authenticated && t - c.openedAt > vOptions.handshakeTimeoutMs;
        bool noSignIn = !c.signedIn && t - c.openedAt > vOptions.signInTimeoutMs;
        if (noChallenge || noSignIn) late.push_back(id);
    }
    for (ConnId id : late) {
        vConns[id].closing = true;  // the transport reports the end
        vTransport.abort(id);
    }
    if (!vPending.empty() && t >= vNextRetry) {
        retryWrites();
        vNextRetry = t + RETRY_INTERVAL_MS;
    }
    // Forget what no longer limits anybody: full allowances and expired tokens.
    for (RateLimit* limit : {&vAllowance, &vUnsignedAllowance, &vAddressAllowance})
        if (limit->size() > 4096 || (t / 1000) % 10 == 0) limit->forgetFull(t);
    if (vAddressTurns.size() > 4096 || (t / 1000) % 10 == 0)
        std::erase_if(vAddressTurns, [t](const auto& turn) { return turn.second <= t; });
    if (vCreation.size() > 1024 || (t / 1000) % 60 == 0) {
        vCreation.forgetFull(t);
        int64_t n = now();
        for (auto it = vTokens.begin(); it != vTokens.end();) {
            if (it->second.expires > n) {
                ++it;
                continue;
            }
            vUserToken.erase(it->second.userId);
            it = vTokens.erase(it);
        }
    }
    for (auto& listener : vTickListeners) {
        try {
            listener();
        } catch (const std::exception& e) {
            log(std::string("timer work failed: ") + e.what(), true);
        }
    }
}

BackendStats Backend::stats() const {
    BackendStats s;
    s.connections = vConns.size();
    s.onlineUsers = vOnline.size();
    s.cachedAccounts = vAccounts.size();
    s.pendingWrites = vPending.size();
    s.addressBuckets = vCreation.size() + vAddressAllowance.size() + vAddressTurns.size();
    s.sessionTokens = vTokens.size();
    s.requestAllowances = vAllowance.size() + vUnsignedAllowance.size();
    s.heldLineups = vLineups.size();
    return s;
}

}  // namespace srv
