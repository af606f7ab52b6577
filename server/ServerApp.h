#pragma once
// The whole backend process: settings, credentials, configuration, storage, services and
// the network, on one Asio event loop.
#include "server/Credentials.h"
#include "server/ServerSettings.h"

#include <memory>
#include <string>

namespace srv {

class ServerApp {
public:
    explicit ServerApp(ServerSettings settings);
    ~ServerApp();
    // Prepares everything and starts listening; returns the port. Throws with a clear
    // message on failure (unwritable data directory, damaged configuration, busy port).
    unsigned short start();
    // Runs the event loop until `stop` (or SIGINT/SIGTERM when `handleSignals`).
    void run(bool handleSignals);
    // Thread-safe: asks the loop to stop.
    void stop();
    const Credentials& credentials() const;
    unsigned short port() const;
    // What the game's settings must point at.
    std::string clientInstructions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

}  // namespace srv
