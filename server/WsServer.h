#pragma once
// The network side of the backend: a TLS listener on one Asio event loop that upgrades
// requests for /ws/<API key> to WebSocket connections and hands their text messages to
// the Backend. Plain HTTPS requests go to a small handler (the local social provider).
// It bounds what a client can hold: connections (in all and per address, and those not yet
// signed in per address), the time to finish the handshakes, the messages and bytes
// waiting for a client that does not read, and the time any of them may wait.
#include "server/Backend.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace srv {

struct HttpAnswer {
    int status = 404;
    std::string body;  // JSON
};

// What the network layer holds at a moment (for the clean-up checks and the load run).
struct NetworkStats {
    std::size_t sessions = 0;        // connection objects alive, handshaking ones included
    std::size_t openSessions = 0;    // upgraded connections known to the backend
    std::size_t queuedMessages = 0;  // messages waiting to be written
    std::size_t queuedBytes = 0;
    std::size_t bufferBytes = 0;  // read buffers held
};

class WsServer : public Transport {
public:
    struct Limits {
        std::size_t maxFrameBytes = 4096;
        // Before its sign-in a connection may send only frames this small (the challenge's
        // answer and a sign-in fit); a larger one ends it.
        std::size_t maxUnsignedFrameBytes = 4096;
        std::size_t maxPendingRequests = 32;   // answers waiting before the client is not read further
        std::size_t maxQueuedMessages = 2048;  // other messages waiting: a client this far behind is dropped
        std::size_t maxQueuedDroppable = 64;   // chat kept for a slow reader; older chat is dropped
        std::size_t maxQueuedBytes = 1 << 20;  // bytes waiting: a client this far behind is dropped
        std::size_t maxConnections = 4096;
        // Per network address: connections, and connections that have not signed a player
        // in yet. Loopback addresses are counted too unless `exemptLoopback`.
        std::size_t connectionsPerAddress = 64;
        std::size_t unsignedPerAddress = 16;
        bool exemptLoopback = false;
        std::chrono::milliseconds handshakeTimeout{10000};  // TLS and upgrade, from the connection
        std::chrono::milliseconds writeTimeout{10000};      // the longest a message (not chat) may wait
        std::chrono::milliseconds closeTimeout{2000};       // the closing handshake
        int socketSendBuffer = 64 * 1024;                   // bytes of the system's buffer; 0 keeps the system's
    };
    using HttpHandler = std::function<HttpAnswer(const std::string& target, const std::string& address)>;

    WsServer(boost::asio::io_context& ioc, boost::asio::ssl::context& tls, Limits limits);
    ~WsServer() override;
    void setBackend(Backend* backend);
    void setHttpHandler(HttpHandler handler);
    // Binds and starts accepting; returns the port (useful with port 0). Throws on failure.
    unsigned short listen(const std::string& host, unsigned short port);
    void stop();
    NetworkStats stats() const;

    void send(ConnId conn, std::string text, bool droppable = false) override;
    void close(ConnId conn) override;
    void abort(ConnId conn) override;
    void signedIn(ConnId conn) override;
    void holdReading(ConnId conn, int64_t ms) override;

    class Session;

private:
    friend class Session;
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

}  // namespace srv
