#pragma once
// The network side of the backend: a TLS listener on one Asio event loop that upgrades
// requests for /ws/<API key> to WebSocket connections and hands their text messages to
// the Backend. Plain HTTPS requests go to a small handler (the local social provider).
#include "server/Backend.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include <functional>
#include <memory>
#include <string>

namespace srv {

struct HttpAnswer {
    int status = 404;
    std::string body;  // JSON
};

class WsServer : public Transport {
public:
    struct Limits {
        std::size_t maxFrameBytes = 64 * 1024;
        std::size_t maxPendingRequests = 32;
        std::size_t maxQueuedMessages = 2048;  // a client this far behind is dropped
    };
    using HttpHandler = std::function<HttpAnswer(const std::string& target)>;

    WsServer(boost::asio::io_context& ioc, boost::asio::ssl::context& tls, Limits limits);
    ~WsServer() override;
    void setBackend(Backend* backend);
    void setHttpHandler(HttpHandler handler);
    // Binds and starts accepting; returns the port (useful with port 0). Throws on failure.
    unsigned short listen(const std::string& host, unsigned short port);
    void stop();

    void send(ConnId conn, std::string text) override;
    void close(ConnId conn) override;

    class Session;

private:
    friend class Session;
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

}  // namespace srv
