#pragma once
// A small scripted client of the backend for the tests: raw JSON over a TLS WebSocket,
// with bounded waits.
#include "server/Json.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace srvtest {

using srv::Json;
using namespace std::chrono_literals;

class TestClient {
public:
    // Connects to wss://127.0.0.1:port<path>, trusting only `caFile`. `connected()` tells
    // whether the TLS and WebSocket handshakes succeeded. A `receiveBuffer` in bytes makes
    // the socket's receive buffer small, so that a client that stops reading is soon full.
    // The client reads only while one of its waiting calls runs. A `sourceAddress` (another
    // loopback address such as 127.0.0.2) makes the connection come from there.
    TestClient(unsigned short port, const std::string& caFile, const std::string& path, int receiveBuffer = 0,
               const std::string& sourceAddress = "");
    ~TestClient();
    bool connected() const;

    void sendText(const std::string& text);
    void send(const Json& message);
    // The next message (queued or read within the time-out).
    std::optional<Json> next(std::chrono::milliseconds timeout = 3s);
    // The first message that satisfies `pred`; others stay queued in order.
    std::optional<Json> waitFor(const std::function<bool(const Json&)>& pred, std::chrono::milliseconds timeout = 3s);
    // The first pushed script message carrying this ServerInfo.
    std::optional<Json> waitInfo(const std::string& info, std::chrono::milliseconds timeout = 3s);
    // Sends with a fresh requestId and waits for the answer with the same id.
    Json request(Json message, std::chrono::milliseconds timeout = 3s);
    Json event(const std::string& key, Json attributes, std::chrono::milliseconds timeout = 3s);
    // Answers the challenge (giving back an auth token when one is held); true when the
    // server accepted it and said OnConnected.
    bool authenticate(const std::string& secret, const std::string& authToken = "");
    // The account details of the signed-in player.
    Json details();
    // Waits until the server has closed the connection.
    bool waitClosed(std::chrono::milliseconds timeout = 3s);
    // Whether a message satisfying `pred` arrives within the time-out (it is consumed).
    bool receives(const std::function<bool(const Json&)>& pred, std::chrono::milliseconds timeout);
    void close();
    // Closes the socket without a closing handshake, as a vanished client does.
    void drop();
    // Stops taking messages off the socket (after the one being read), or starts again.
    void pauseReading(bool paused);

    std::string userId;
    std::string deviceId;

private:
    struct Impl;
    std::unique_ptr<Impl> vImpl;
    int vNextId = 1;
};

// Connects a plain TCP socket to 127.0.0.1 that sends nothing; true when the server closes
// it within the time-out.
bool silentTcpIsClosed(unsigned short port, std::chrono::milliseconds timeout);

// Plain TCP connections to 127.0.0.1 from `sourceAddress` that send nothing; `stillOpen`
// counts those the server has not closed after `wait`.
class SilentConnections {
public:
    SilentConnections(unsigned short port, const std::string& sourceAddress, int count);
    ~SilentConnections();
    int stillOpen(std::chrono::milliseconds wait);

private:
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

// A plain HTTPS GET on 127.0.0.1 (status and body), trusting only `caFile`. With another
// `address` the certificate is still checked against `caFile`, but not the host name (the
// local certificate names only 127.0.0.1 and localhost).
std::pair<int, std::string> httpsGet(unsigned short port, const std::string& caFile, const std::string& target,
                                     const std::string& address = "127.0.0.1");

}  // namespace srvtest
