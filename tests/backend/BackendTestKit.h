/*
 * Drives a real BackendClient without network or real time. The client gets a scheduler whose
 * clock moves only in advance(), and a factory whose sockets put themselves on a shared list, so
 * the test can reach the newest one. Frames from the client are parsed into that socket's sent
 * list; the test answers through the server... calls, which run the client's callbacks directly,
 * on the caller's stack. A test builds a rig, connects, authenticates, then alternates far-end
 * moves with advance().
 */
#pragma once
// Stand-ins for the backend client's tests: a virtual clock and a socket whose far end the
// test plays.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendClient.h"
#include "backend/BackendScheduler.h"
#include "backend/sockets/BackendSocket.h"

namespace backendtest {

using backend::Json;

// One-shot calls on a virtual millisecond clock; advance() runs what falls due, in order.
class VirtualScheduler : public backend::BackendScheduler {
public:
    double wallStartMs = 1767268800000.0;
    double elapsed = 0;
    std::vector<double> randoms;  // returned in turn, then 0.5

    double nowMs() override { return wallStartMs + elapsed; }
    double random() override {
        if (randoms.empty()) return 0.5;
        double r = randoms.front();
        randoms.erase(randoms.begin());
        return r;
    }
    // The key is due time, then id, so calls due at the same moment run in the order they were
    // scheduled. A zero or negative delay is due now but still waits for the next advance(), even
    // advance(0).
    TimerId callLater(double ms, std::function<void()> fn) override {
        TimerId id = next++;
        tasks[{elapsed + (ms > 0 ? ms : 0), id}] = std::move(fn);
        return id;
    }
    // Searches by id because the map is sorted by due time. An id that has already run, or was
    // never given out, changes nothing.
    void cancel(TimerId id) override {
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            if (it->first.second == id) {
                tasks.erase(it);
                return;
            }
        }
    }
    // The clock stops at each due time, so a callback sees its own moment and what it schedules
    // can still run in the same call. If a call due at 10 schedules itself again after 10 each
    // time, advance(25) runs it at 10 and 20, leaves 30 waiting and ends at 25.
    void advance(double ms) {
        double target = elapsed + ms;
        while (!tasks.empty() && tasks.begin()->first.first <= target) {
            auto it = tasks.begin();
            elapsed = it->first.first;
            // Taken out of the map before it runs, since the callback may itself schedule or
            // cancel.
            auto fn = std::move(it->second);
            tasks.erase(it);
            fn();
        }
        elapsed = target;
    }

private:
    TimerId next = 1;
    std::map<std::pair<double, TimerId>, std::function<void()>> tasks;
};

// A connection whose far end is the test: it records what the client sends and lets the
// test open, feed and close it.
class FakeSocket : public backend::BackendSocket {
public:
    struct Shared {
        std::vector<FakeSocket*> sockets;  // every socket made, in order (alive or not)
    };

    explicit FakeSocket(std::shared_ptr<Shared> s) : shared(std::move(s)) { shared->sockets.push_back(this); }
    ~FakeSocket() override {
        // The slot is nulled, not erased, so the list still counts every socket made and keeps its
        // order.
        for (auto& p : shared->sockets)
            if (p == this) p = nullptr;
    }

    void Connect(const std::string& u, std::function<void()> open, std::function<void()> close,
                 std::function<void(const std::string&)> message,
                 std::function<void(const std::string&)> error) override {
        url = u;
        onOpen = std::move(open);
        onClose = std::move(close);
        onMessage = std::move(message);
        onError = std::move(error);
    }
    bool Send(const std::string& message) override {
        // A refused message is not recorded, so sent holds just what went out while the connection
        // was open.
        if (!open) return false;
        sent.push_back(Json::parse(message));
        return true;
    }
    bool Connected() const override { return open; }
    // Only counts the request: open stays true and no callback runs until the test calls
    // serverClose() or serverLost().
    void Disconnect() override { disconnects++; }

    // The far end's moves.
    void serverOpen() {
        // Set before the callback, so that what the client sends from inside onOpen is accepted.
        open = true;
        onOpen();
    }
    void serverSend(const Json& frame) { onMessage(frame.dump()); }
    void serverSendText(const std::string& text) { onMessage(text); }
    void serverClose() {
        open = false;
        onClose();
    }
    void serverLost() {
        // The loss is reported through onError alone; onClose is not called.
        open = false;
        onError("1006");
    }

    std::shared_ptr<Shared> shared;
    std::string url;
    bool open = false;
    int disconnects = 0;
    std::vector<Json> sent;
    std::function<void()> onOpen, onClose;
    std::function<void(const std::string&)> onMessage, onError;
};

// A client on a virtual clock with fake sockets, recording availability and log lines.
struct ClientRig {
    std::shared_ptr<VirtualScheduler> clock = std::make_shared<VirtualScheduler>();
    std::shared_ptr<FakeSocket::Shared> sockets = std::make_shared<FakeSocket::Shared>();
    std::vector<bool> availability;
    std::vector<std::string> logs;
    std::map<std::string, std::string> savedSettings;
    bool settingsFail = false;
    // Declared last so that it is destroyed first, while the members its callbacks write to still
    // exist.
    std::unique_ptr<backend::BackendClient> client;

    static constexpr const char* SECRET = "TESTSECRET0123456789abcdefghijkl";
    static constexpr const char* URL = "wss://127.0.0.1:8443/ws/123456ABCDEF";

    ClientRig() {
        auto shared = sockets;
        client = std::make_unique<backend::BackendClient>(
            clock, [shared](backend::BackendSocket::Logger) { return std::make_unique<FakeSocket>(shared); });
        // These callbacks hold the rig's address, so a rig must stay where it was built.
        client->setAvailabilityCallback([this](bool a) { availability.push_back(a); })
            .setLogger([this](const std::string& l) { logs.push_back(l); })
            .setUrl(URL)
            .setApiSecret(SECRET)
            .setSettingsWriter([this](const std::string& k, const std::string& v) {
                if (settingsFail) return false;
                savedSettings[k] = v;
                return true;
            });
    }

    // Needs a socket that has been made and is still alive: after the newest is destroyed its slot
    // is null.
    FakeSocket& socket() { return *sockets->sockets.back(); }
    size_t socketCount() const { return sockets->sockets.size(); }

    // Connects and completes the handshake on the newest socket.
    void connectAndAuthenticate(const std::string& sessionId = "S1") {
        client->connect();
        authenticate(sessionId);
    }
    // Plays the far end's part on a socket the client has already requested: open, a frame with
    // the nonce, then a second frame of the same class with the session id.
    void authenticate(const std::string& sessionId = "S1") {
        socket().serverOpen();
        socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "nonce-123"}});
        socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", sessionId}});
    }
    bool logged(const std::string& needle) const {
        for (const auto& l : logs)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
};

}  // namespace backendtest
