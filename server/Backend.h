#pragma once
// The protocol core of the backend: connections and their challenge, signed-in users, the
// tables of request classes and event keys, answers and pushed messages. It knows nothing
// of sockets: a Transport carries its texts. Services (accounts, matches, and those of
// later stages) register their handlers in its tables.
#include "server/GameConfig.h"
#include "server/Json.h"
#include "server/Storage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace srv {

using ConnId = uint64_t;

class Transport {
public:
    virtual ~Transport() = default;
    virtual void send(ConnId conn, std::string text) = 0;
    // Closes after the texts already handed to `send` have gone out.
    virtual void close(ConnId conn) = 0;
};

struct BackendOptions {
    std::string apiKey;
    std::string appSecret;
    std::string socialSecret;
    bool dev = false;
    bool quiet = false;
    int64_t handshakeTimeoutMs = 10000;
    int64_t matchmakingTimeoutMs = 30000;
    int64_t leaverTimeoutMs = 30000;
    int64_t createTimeoutMs = 15000;
};

// One request being handled.
struct Call {
    ConnId conn;
    const Json& msg;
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

class Backend {
public:
    using Handler = std::function<Reply(Call&)>;
    using Clock = std::function<int64_t()>;

    Backend(Storage& storage, GameConfig config, BackendOptions options, Transport& transport, Clock clock);
    ~Backend();

    // Transport side.
    void onOpen(ConnId conn, std::string_view apiKey);
    void onText(ConnId conn, std::string_view text);
    void onClosed(ConnId conn);
    void onTick();

    // Handler tables: request classes (".XRequest") and event keys of logged events.
    void addRequest(const std::string& requestClass, Handler handler, bool needsUser = true);
    void addEvent(const std::string& eventKey, Handler handler);
    void onUserGone(std::function<void(const std::string&)> listener) { vGoneListeners.push_back(std::move(listener)); }
    void onEachTick(std::function<void()> listener) { vTickListeners.push_back(std::move(listener)); }

    // Services side.
    int64_t now() const { return vClock(); }
    const GameConfig& config() const { return vConfig; }
    const BackendOptions& options() const { return vOptions; }
    Storage& storage() { return vStorage; }
    // The account of a user, loaded on first use; null when there is none.
    Account* account(const std::string& userId);
    Account& addAccount(Account account);  // stores a new account
    void saveAccount(const Account& account);
    bool online(const std::string& userId) const { return vOnline.count(userId) > 0; }
    // Binds the user to the connection, ending the user's session elsewhere; returns the
    // auth token handed to the client.
    std::string signIn(ConnId conn, const std::string& userId);
    void push(const std::string& userId, const Json& message);
    void pushScript(const std::string& userId, const Json& data);
    void log(const std::string& text, bool error = false) const;
    std::size_t connectionCount() const { return vConns.size(); }

    static std::string responseClassFor(const std::string& requestClass);
    // Rejects texts nested deeper than `maxDepth` before they reach the JSON parser.
    static bool nestingWithin(std::string_view text, int maxDepth);

private:
    struct Conn {
        bool authenticated = false;
        std::string nonce;
        std::string userId;
        int64_t openedAt = 0;
    };
    struct Entry {
        Handler handler;
        bool needsUser;
    };

    void handshake(ConnId conn, Conn& c, const Json& msg);
    void answer(ConnId conn, const Json& msg, Reply reply);
    Reply logEvent(Call& call);
    void send(ConnId conn, const Json& message);
    void unbind(ConnId conn);
    void userGone(const std::string& userId);

    Storage& vStorage;
    GameConfig vConfig;
    BackendOptions vOptions;
    Transport& vTransport;
    Clock vClock;
    std::unordered_map<ConnId, Conn> vConns;
    std::unordered_map<std::string, ConnId> vOnline;
    std::unordered_map<std::string, Account> vAccounts;
    std::map<std::string, Entry> vRequests;
    std::map<std::string, Handler> vEvents;
    std::vector<std::function<void(const std::string&)>> vGoneListeners;
    std::vector<std::function<void()>> vTickListeners;
};

}  // namespace srv
