#pragma once
// The whole backend process: settings, the data directory's lock, credentials,
// configuration, storage, services and the network, on one Asio event loop.
#include "server/Backend.h"
#include "server/Credentials.h"
#include "server/ServerSettings.h"
#include "server/WsServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace srv {

// Everything the server holds per connection, player and match, in one snapshot.
struct ServerStats {
    NetworkStats network;
    BackendStats backend;
    std::size_t liveMatches = 0;
    std::size_t searches = 0;
    std::size_t rateLimited = 0;  // senders whose chat allowance is tracked
};

class ServerApp {
public:
    using Clock = std::function<int64_t()>;
    // `clock` gives the game's time in milliseconds since the epoch (the wall clock when
    // not given); tests move it to end jobs and free-card periods.
    explicit ServerApp(ServerSettings settings, Clock clock = {});
    ~ServerApp();
    // Prepares everything and starts listening; returns the port. Throws with a clear
    // message on failure (data directory in use by another backend, unwritable data
    // directory, damaged configuration, busy port).
    unsigned short start();
    // Runs the event loop until `stop` (or SIGINT/SIGTERM when `handleSignals`).
    void run(bool handleSignals);
    // Thread-safe: asks the loop to stop.
    void stop();
    // Thread-safe: a snapshot taken on the loop (the loop must be running).
    ServerStats stats();
    const Credentials& credentials() const;
    unsigned short port() const;
    // What the game's settings must point at.
    std::string clientInstructions() const;

    // Descriptors kept for everything but the connections (see --max-connections).
    static constexpr std::size_t RESERVED_DESCRIPTORS = 32;

private:
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

}  // namespace srv
