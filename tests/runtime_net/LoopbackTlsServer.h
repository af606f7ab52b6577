#pragma once
// A small WebSocket server over TLS on 127.0.0.1 for tests and benchmarks. It runs on an
// Asio context of its own that the caller polls from the same thread as the client, so a
// test needs no thread at all.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime_net/TestCertificates.h"

namespace testnet {

class LoopbackTlsServer {
public:
    // Answers one text frame; no value sends nothing back. The default echoes.
    using Responder = std::function<std::optional<std::string>(const std::string&)>;

    explicit LoopbackTlsServer(const KeyAndCert& serverCert);
    ~LoopbackTlsServer();

    unsigned short port() const;
    void setResponder(Responder responder);
    // A frame sent to every new connection as soon as it is open.
    void setGreeting(std::string greeting);
    // Runs ready handlers; never blocks.
    std::size_t poll();
    // Starts the closing handshake with `code` on every open connection.
    void closeAll(int code);

    int acceptedConnections() const;
    int openConnections() const;
    // The close code that the last closed connection received from its client (0: none).
    int lastClientCloseCode() const;

    struct Impl;

private:
    std::shared_ptr<Impl> vImpl;
};

}  // namespace testnet
