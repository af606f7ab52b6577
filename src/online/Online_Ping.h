#pragma once
// An application-level liveness check of the backend connection: every 30 seconds it sends
// the logged event "Ping" with a key that the backend echoes; three late echoes in a row
// restart the application. Nothing runs until nextPing and checkPing are first called.
#include <functional>
#include <optional>
#include <string>

#include "runtime/events/Lifetime.h"

namespace backend {
class BackendClient;
class LogEventResponse;
}  // namespace backend

class Online_Ping : public rt::Lifetime {
public:
    // `restartApp` runs when the third error in a row is found.
    Online_Ping(backend::BackendClient& client, std::function<void()> restartApp);

    bool vPingStarted = true;
    int vPrivateKey = 0;
    int vPingKey = 0;
    std::optional<std::string> vPingKeyReceived;
    int vPingDelay = 30;
    int vPingTolerance = 3;
    int vPingLastTimer = 0;
    int vPingNbError = 0;
    backend::BackendClient& vClient;

    std::string pingKey() const;
    void nextPing();
    void onPingReceived(const backend::LogEventResponse& response);
    void checkPing();
    void stopPing() { vPingStarted = false; }

private:
    std::function<void()> vRestartApp;
};
