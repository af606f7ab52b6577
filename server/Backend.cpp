#include "server/Backend.h"

#include "server/Crypto.h"

#include <iostream>

namespace srv {

Backend::Backend(Storage& storage, GameConfig config, BackendOptions options, Transport& transport, Clock clock)
    : vStorage(storage),
      vConfig(std::move(config)),
      vOptions(std::move(options)),
      vTransport(transport),
      vClock(std::move(clock)) {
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

void Backend::send(ConnId conn, const Json& message) {
    vTransport.send(conn, message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Backend::onOpen(ConnId conn, std::string_view apiKey) {
    Conn& c = vConns[conn];
    c.openedAt = now();
    if (!Crypto::equalsConstantTime(apiKey, vOptions.apiKey)) {
        send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"apiKey", "INVALID"}}}});
        vTransport.close(conn);
        return;
    }
    c.nonce = Crypto::randomToken(16);
    send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"nonce", c.nonce}});
}

void Backend::onText(ConnId conn, std::string_view text) {
    auto it = vConns.find(conn);
    if (it == vConns.end()) return;
    Json msg;
    if (nestingWithin(text, 32)) msg = Json::parse(text, nullptr, false);
    if (!msg.is_object()) {
        send(conn, {{"@class", ".ErrorResponse"}, {"error", {{"json", "MALFORMED"}}}});
        return;
    }
    Conn& c = it->second;
    if (!c.authenticated) {
        handshake(conn, c, msg);
        return;
    }
    const Json cls = msg.value("@class", Json());
    std::string requestClass = cls.is_string() ? cls.get<std::string>() : "";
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
    } catch (const std::exception& e) {
        log("request " + requestClass + " failed: " + e.what(), true);
        reply = Reply::fail({{"server", "INTERNAL_ERROR"}});
    }
    answer(conn, msg, std::move(reply));
}

void Backend::handshake(ConnId conn, Conn& c, const Json& msg) {
    if (msg.value("@class", Json()) != ".AuthenticatedConnectRequest") {
        answer(conn, msg, Reply::fail({{"authentication", "NOT_AUTHENTICATED"}}));
        return;
    }
    const Json hmac = msg.value("hmac", Json());
    std::string expected = Crypto::hmacBase64(vOptions.appSecret, c.nonce);
    if (c.nonce.empty() || !hmac.is_string() || !Crypto::equalsConstantTime(hmac.get<std::string>(), expected)) {
        send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"hmac", "INVALID"}}}});
        vTransport.close(conn);
        c.nonce.clear();
        return;
    }
    c.authenticated = true;
    c.nonce.clear();
    send(conn, {{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", Crypto::randomToken(16)}});
    send(conn, {{"@class", ".ScriptMessage"}, {"data", {{"OnConnected", 1}}}});
}

void Backend::answer(ConnId conn, const Json& msg, Reply reply) {
    const Json cls = msg.value("@class", Json());
    Json out = {{"@class", responseClassFor(cls.is_string() ? cls.get<std::string>() : "")}};
    if (msg.contains("requestId")) out["requestId"] = msg["requestId"];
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
    const Json key = call.msg.value("eventKey", Json());
    auto it = key.is_string() ? vEvents.find(key.get<std::string>()) : vEvents.end();
    if (it == vEvents.end()) return Reply::fail({{"eventKey", "UNKNOWN"}});
    return it->second(call);
}

void Backend::onClosed(ConnId conn) {
    auto it = vConns.find(conn);
    if (it == vConns.end()) return;
    std::string user = it->second.userId;
    unbind(conn);
    vConns.erase(conn);
    if (!user.empty()) userGone(user);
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
    if (!online(userId)) vAccounts.erase(userId);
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
    c.userId = userId;
    vOnline[userId] = conn;
    return Crypto::randomToken(24);
}

Account* Backend::account(const std::string& userId) {
    auto it = vAccounts.find(userId);
    if (it != vAccounts.end()) return &it->second;
    std::optional<Account> loaded = vStorage.loadAccount(userId);
    if (!loaded) return nullptr;
    return &vAccounts.emplace(userId, std::move(*loaded)).first->second;
}

Account& Backend::addAccount(Account account) {
    vStorage.insertAccount(account);
    std::string id = account.userId;
    return vAccounts.insert_or_assign(id, std::move(account)).first->second;
}

void Backend::saveAccount(const Account& account) { vStorage.saveAccount(account); }

void Backend::push(const std::string& userId, const Json& message) {
    auto it = vOnline.find(userId);
    if (it != vOnline.end()) send(it->second, message);
}

void Backend::pushScript(const std::string& userId, const Json& data) {
    push(userId, {{"@class", ".ScriptMessage"}, {"data", data}});
}

void Backend::onTick() {
    int64_t t = now();
    std::vector<ConnId> late;
    for (auto& [id, c] : vConns) {
        if (!c.authenticated && t - c.openedAt > vOptions.handshakeTimeoutMs) late.push_back(id);
    }
    for (ConnId id : late) {
        vConns[id].openedAt = t;  // closed once; the transport reports the close
        vTransport.close(id);
    }
    for (auto& listener : vTickListeners) {
        try {
            listener();
        } catch (const std::exception& e) {
            log(std::string("timer work failed: ") + e.what(), true);
        }
    }
}

}  // namespace srv
