#pragma once
// The protocol core of the backend: connections and their challenge, signed-in users, the
// tables of request classes and event keys, answers and pushed messages, and the writes to
// storage that must not be lost. It knows nothing of sockets: a Transport carries its
// texts. Services (accounts, matches, squads, shop, leaderboards) register their handlers
// in its tables.
#include "server/GameConfig.h"
#include "server/Json.h"
#include "server/RateLimit.h"
#include "server/Storage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace srv {

using ConnId = uint64_t;

class Transport {
public:
    virtual ~Transport() = default;
    // `droppable` frames (quick chat) may be dropped, oldest first, when the connection
    // does not keep up; they never count towards the backlog that closes a connection.
    virtual void send(ConnId conn, std::string text, bool droppable = false) = 0;
    // Closes after the texts already handed to `send` have gone out.
    virtual void close(ConnId conn) = 0;
    // Closes at once, dropping whatever waits to be written.
    virtual void abort(ConnId conn) = 0;
    // The connection has signed a player in (it no longer counts as a newcomer).
    virtual void signedIn(ConnId) {}
    // Reads nothing more of the connection for `ms` milliseconds (what it sends meanwhile
    // waits in the network's buffers).
    virtual void holdReading(ConnId, int64_t /*ms*/) {}
};

struct BackendOptions {
    std::string apiKey;
    std::string appSecret;
    std::string socialSecret;
    bool dev = false;
    bool quiet = false;
    int64_t handshakeTimeoutMs = 10000;  // from the connection to the answered challenge
    int64_t signInTimeoutMs = 120000;    // from the connection to the first sign-in
    int64_t matchmakingTimeoutMs = 30000;
    int64_t leaverTimeoutMs = 30000;
    int64_t createTimeoutMs = 15000;
    // A side that drops out of a match is judged this long after its drop, so that two
    // drops at once end the match without a winner.
    int64_t dropGraceMs = 2000;
    int accountsPerConnection = 3;
    int accountsPerAddressPerHour = 60;
    double chatPerSecond = 2;  // quick-chat messages a sender may relay, with a burst of 4
    // Each player's allowance of requests: `requestBurst` at once, refilled at
    // `requestsPerSecond`; a request costs one for each REQUEST_UNIT_BYTES of its text
    // begun, and one that writes to the database `writeCost - 1` more.
    double requestsPerSecond = 20;
    int requestBurst = 100;
    int writeCost = 4;
    // A connection that has not signed a player in has a small allowance of its own: enough
    // for the challenge's answer and a few sign-ins.
    double unsignedRequestsPerSecond = 1;
    int unsignedRequestBurst = 8;
    // What the connections of one address (its addressKey) may send together, whatever
    // players they sign in: every message they send counts against it by its size, one for
    // each REQUEST_UNIT_BYTES begun, whether it is handled or refused for its sender's own
    // allowance (one that finds this one spent waits for its turn instead); `addressKbBurst`
    // at once, refilled at `addressKbPerSecond`. Loopback addresses are free of it when
    // `exemptLoopback`.
    double addressKbPerSecond = 128;
    int addressKbBurst = 512;
    bool exemptLoopback = false;
};

// One request being handled.
struct Call {
    ConnId conn;
    const Request& msg;
    std::string userId;  // empty before sign-in
};

// What a handler answers: members of the answer, its script data, or an error; `after`
// runs once the answer has been sent (pushes that must follow the answer).
struct Reply {
    Json fields = Json::object();
    Json scriptData;
    Json error;
    std::vector<std::function<void()>> after;
    static Reply fail(Json error) {
        Reply r;
        r.error = std::move(error);
        return r;
    }
    static Reply data(Json scriptData) {
        Reply r;
        r.scriptData = std::move(scriptData);
        return r;
    }
};

// Counts the server keeps of what lives per connection (for the clean-up checks).
struct BackendStats {
    std::size_t connections = 0;
    std::size_t onlineUsers = 0;
    std::size_t cachedAccounts = 0;
    std::size_t pendingWrites = 0;
    std::size_t addressBuckets = 0;
    std::size_t sessionTokens = 0;
    std::size_t requestAllowances = 0;  // players and connections whose request allowance is not full
    std::size_t heldLineups = 0;
};

class Backend {
public:
    using Handler = std::function<Reply(Call&)>;
    using Clock = std::function<int64_t()>;

    // `clock` is the game's clock (milliseconds since the epoch: jobs, matches, rewards);
    // `steady` measures the connection deadlines (the game clock when not given).
    Backend(Storage& storage, GameConfig config, BackendOptions options, Transport& transport, Clock clock,
            Clock steady = {});
    ~Backend();

    // Transport side.
    void onOpen(ConnId conn, std::string_view apiKey, const std::string& address = "");
    void onText(ConnId conn, std::string_view text);
    void onClosed(ConnId conn);
    void onTick();
    // Writes that failed are tried once more (at the end of a run).
    void flushPendingWrites();

    // Handler tables: request classes (".XRequest") and event keys of logged events.
    void addRequest(const std::string& requestClass, Handler handler, bool needsUser = true);
    void addEvent(const std::string& eventKey, Handler handler);
    void onUserGone(std::function<void(const std::string&)> listener) { vGoneListeners.push_back(std::move(listener)); }
    void onEachTick(std::function<void()> listener) { vTickListeners.push_back(std::move(listener)); }
    // Brings an account up to date with the clock (jobs whose time has passed end): run on
    // every account read from storage and before every answer that shows an account.
    void onSettle(std::function<void(Account&)> listener) { vLoadListeners.push_back(std::move(listener)); }
    void settle(Account& account) {
        for (auto& listener : vLoadListeners) listener(account);
    }

    // Services side.
    int64_t now() const { return vClock(); }
    const GameConfig& config() const { return vConfig; }
    const BackendOptions& options() const { return vOptions; }
    Storage& storage() { return vStorage; }
    // The account of a user, loaded on first use and kept while the user is online; null
    // when there is none.
    Account* account(const std::string& userId);
    // An account read for display only (another player's profile): the cached one, or a
    // fresh copy that is not kept.
    std::optional<Account> peekAccount(const std::string& userId);
    // The account when it is in memory; null otherwise (nothing is read).
    Account* cached(const std::string& userId);
    // Every signed-in player's account.
    void forEachOnline(const std::function<void(Account&)>& visit);
    Account& addAccount(Account account);  // stores a new account
    // Stores `changed` and, once it is written, makes it the live account. Throws (and
    // leaves `live` as it was) when the database refuses the write.
    void commit(Account& live, Account changed);
    void saveAccount(const Account& account);
    // Runs `work` in one transaction. When the database refuses it (busy, locked), the
    // work is kept and run again on later ticks until it succeeds; the accounts named in
    // `pin` stay in memory until then. `done` runs once the work is written.
    void persist(const std::string& what, std::function<void(Storage&)> work, std::vector<std::string> pin = {},
                 std::function<void()> done = {});
    bool online(const std::string& userId) const { return vOnline.count(userId) > 0; }
    // The pieces a player has in a match that has not ended (the line-up it started with):
    // training and moves that touch them are refused until it ends.
    void holdLineup(const std::string& userId, std::vector<std::string> codes);
    void releaseLineup(const std::string& userId) { vLineups.erase(userId); }
    bool inPlay(const std::string& userId, const std::string& pieceCode) const;
    // Binds the user to the connection, ending the user's session elsewhere; returns the
    // auth token handed to the client, with which a later connection resumes the session.
    std::string signIn(ConnId conn, const std::string& userId);
    // Whether a new account may be made from this connection now (counts it when so).
    bool mayCreateAccount(ConnId conn);
    void push(const std::string& userId, const Json& message, bool droppable = false);
    void pushScript(const std::string& userId, const Json& data, bool droppable = false);
    void log(const std::string& text, bool error = false) const;
    std::size_t connectionCount() const { return vConns.size(); }
    BackendStats stats() const;

    static std::string responseClassFor(const std::string& requestClass);
    // Rejects texts nested deeper than `maxDepth` before they reach the JSON parser.
    static bool nestingWithin(std::string_view text, int maxDepth);
    // What a message costs of its sender's allowance, from its size alone: one for each
    // REQUEST_UNIT_BYTES begun.
    static double requestCost(std::size_t bytes) {
        return 1 + static_cast<double>(bytes > 0 ? (bytes - 1) / REQUEST_UNIT_BYTES : 0);
    }
    static constexpr std::size_t REQUEST_UNIT_BYTES = 1024;
    // A refused message is read only when it is this small, for the request id of its answer.
    static constexpr std::size_t MAX_REFUSED_READ_BYTES = 1024;
    // Before the challenge is answered only this small object is read.
    static constexpr std::size_t MAX_HANDSHAKE_BYTES = 1024;
    static constexpr std::size_t MAX_HANDSHAKE_MEMBERS = 8;

private:
    struct Conn {
        bool authenticated = false;
        bool signedIn = false;  // has signed in at least once
        std::string nonce;
        std::string userId;
        std::string address;   // its addressKey, by which the limits per address count
        int64_t openedAt = 0;  // steady clock
        int accountsCreated = 0;
        bool closing = false;
        bool addressLimited = true;  // counts against its address's allowance (not exempt)
        double lastCost = 1;         // what its last message cost
    };
    struct Entry {
        Handler handler;
        bool needsUser;
    };
    struct PendingWrite {
        std::string what;
        std::function<void(Storage&)> work;
        std::vector<std::string> pin;
        std::function<void()> done;
        int failures = 0;
    };
    struct Token {
        std::string userId;
        int64_t expires = 0;
    };

    void handshake(ConnId conn, Conn& c, const Request& msg);
    void dispatch(ConnId conn, Conn& c, const Request& msg);
    // The key of the connection's own allowance, which counts before a player is signed in.
    static std::string connectionKey(ConnId conn);
    // The key of the request allowance: the player once signed in, the connection before;
    // and the allowance it is kept in.
    static std::string allowanceKey(ConnId conn, const Conn& c);
    RateLimit& allowanceOf(const Conn& c) { return c.userId.empty() ? vUnsignedAllowance : vAllowance; }
    // Answers a message refused for want of allowance (parsed only when it is small, for its
    // request id), and reads nothing more of the connection until the allowance has refilled.
    void refuse(ConnId conn, const Conn& c, std::string_view text);
    // Milliseconds until the connection may be read again as far as its address is
    // concerned: 0 while the address's allowance holds one and no connection of the address
    // waits for it. Otherwise the connection takes the next turn of its address, and the
    // turns are spread by what each connection's last message cost, so that the
    // connections that wait are read one after the other as the allowance refills instead
    // of all together once it holds one.
    int64_t addressTurn(const Conn& c, int64_t nowMs);
    void answer(ConnId conn, const Request& msg, Reply reply);
    Reply logEvent(Call& call);
    void send(ConnId conn, const Json& message, bool droppable = false);
    // The connection speaks for `userId` from now on (a sign-in, a session taken up again):
    // it has no deadline to sign in, the player's allowance counts instead of its own, and it
    // may send a player's larger frames.
    void bind(ConnId conn, Conn& c, const std::string& userId);
    void unbind(ConnId conn);
    void userGone(const std::string& userId);
    void evictIfIdle(const std::string& userId);
    bool runWrite(PendingWrite& w);
    void retryWrites();
    int64_t steadyNow() const { return vSteady(); }

    Storage& vStorage;
    GameConfig vConfig;
    BackendOptions vOptions;
    Transport& vTransport;
    Clock vClock;
    Clock vSteady;
    std::unordered_map<ConnId, Conn> vConns;
    std::unordered_set<ConnId> vUnsigned;  // connections that have not signed in yet
    std::unordered_map<std::string, ConnId> vOnline;
    std::unordered_map<std::string, Account> vAccounts;
    std::unordered_map<std::string, int> vPinned;  // accounts held in memory by pending writes
    std::deque<PendingWrite> vPending;
    int64_t vNextRetry = 0;
    uint64_t vWrites = 0;          // writes asked of storage (commits, persisted work, new accounts)
    RateLimit vCreation;           // account creation per address
    RateLimit vAllowance;          // requests per player
    RateLimit vUnsignedAllowance;  // requests per connection before its sign-in
    RateLimit vAddressAllowance;   // KB of every message per address
    // Address -> when its allowance holds one again once the connections already given a
    // turn have been read (steady clock); gone once that time has passed.
    std::unordered_map<std::string, int64_t> vAddressTurns;
    std::unordered_map<std::string, std::vector<std::string>> vLineups;  // user id -> pieces in play
    std::unordered_map<std::string, Token> vTokens;                      // sha-256 of an auth token -> session
    std::unordered_map<std::string, std::string> vUserToken;             // user id -> its token's hash
    std::map<std::string, Entry> vRequests;
    std::map<std::string, Handler> vEvents;
    std::vector<std::function<void(const std::string&)>> vGoneListeners;
    std::vector<std::function<void()>> vTickListeners;
    std::vector<std::function<void(Account&)>> vLoadListeners;
};

}  // namespace srv
