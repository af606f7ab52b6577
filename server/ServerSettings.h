#pragma once
// Settings of the backend process. Compiled-in defaults, then `settings.json` in the data
// directory, then BROBS_BACKEND_* environment variables, then command-line flags.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace srv {

struct ServerSettings {
    std::filesystem::path dataDir;
    std::string host = "127.0.0.1";
    int port = 8443;                   // 0 picks a free port
    bool dev = false;                  // developer accounts and the local social provider
    std::filesystem::path configFile;  // server configuration; empty = <data dir>/server-config.json
    double matchmakingTimeoutSec = 30;
    // An opponent silent this long counts as gone on a leaver check: longer than a first turn's
    // launch countdown (30 s) and the 30 s a player may spend in the background.
    double leaverTimeoutSec = 75;
    double createTimeoutSec = 15;     // a found match not created by seat 1 in this time is dropped
    double handshakeTimeoutSec = 10;  // TLS, upgrade and the answered challenge, from the connection
    double signInTimeoutSec = 120;    // the first sign-in, from the connection
    double writeTimeoutSec = 10;      // a client that reads nothing this long is dropped
    // A side that drops out of a match is judged this long after its drop, so that two
    // drops at once end the match without a winner.
    double dropGraceSec = 2;
    // The largest frame after the sign-in: the game's largest (its team, about 0.5 KB) with a
    // wide margin.
    std::size_t maxFrameBytes = 4096;
    std::size_t unsignedFrameBytes = 4096;  // the largest frame before the sign-in
    std::size_t maxPendingRequests = 32;
    std::size_t maxConnections = 4096;  // lowered to what the descriptor limit allows
    std::size_t connectionsPerAddress = 64;
    std::size_t unsignedPerAddress = 16;   // connections of one address that have not signed in yet
    bool exemptLoopback = false;           // loopback addresses: free of the caps above and the address allowance
    std::size_t maxQueuedBytes = 1 << 20;  // bytes waiting for one client
    int accountsPerConnection = 3;
    int accountsPerAddress = 60;  // new accounts per address and hour
    double chatPerSecond = 2;     // quick-chat messages a player may send per second
    double requestsPerSecond = 20;
    int requestBurst = 100;
    int writeCost = 4;  // a request that writes to the database counts as this many
    // The allowance of a connection before its sign-in.
    double unsignedRequestsPerSecond = 1;
    int unsignedRequestBurst = 8;
    // KB per second of every message (each counting its KB begun) of one address's
    // connections together, after a burst of four seconds' worth.
    double addressKbPerSecond = 128;
    int journalLimitMb = 64;  // the database's write-ahead log is kept near this size
    bool quiet = false;
    // Bytes of each connection's send buffer in the system: small, so that what a client
    // does not read waits in the server's queue, under the write time-out and the byte
    // bound; 0 keeps the system's (which may grow to megabytes).
    int socketSendBuffer = 64 * 1024;

    using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

    struct Parsed {
        bool ok = false;
        bool help = false;
        std::string error;
    };
    // Fills the settings in the documented order; `env` reads an environment variable.
    Parsed parse(const std::vector<std::string>& args, const EnvLookup& env);
    static EnvLookup processEnvironment();
    static std::string helpText();
    std::filesystem::path effectiveConfigFile() const;
};

}  // namespace srv
