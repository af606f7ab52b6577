#pragma once
// BackendClient: the session of the backend client. It opens the WebSocket connection,
// answers the backend's challenge with an HMAC of its nonce keyed by the app secret, keeps
// the session id and the auth token that the backend hands out, tells its owner when the
// backend becomes available or unavailable, connects again after a loss, queues requests
// and matches each answer to its request by request id, answers a request itself when its
// time-out runs out, and routes pushed messages to the message router.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendRequest.h"
#include "backend/BackendRequestBuilder.h"
#include "backend/BackendScheduler.h"
#include "backend/api/messages/BackendMessageHandler.h"
#include "backend/sockets/BackendSocket.h"
#include "runtime/events/Lifetime.h"

namespace rt {
class Event;
class Sprite;
class Stage;
class TextField;
}  // namespace rt

namespace backend {

class BackendClient : public rt::Lifetime {
public:
    using AvailabilityCallback = std::function<void(bool)>;
    using Logger = std::function<void(const std::string&)>;
    // Persists one value of the client's secret settings; false when it could not.
    using SettingsWriter = std::function<bool(const std::string& key, const std::string& value)>;

    static constexpr const char* AUTH_TOKEN_MASK = "********";
    static constexpr double QUEUE_RETRY_MS = 1000;
    static constexpr double ERROR_CLOSE_DELAY_MS = 1000;
    static constexpr double RECONNECT_FIRST_MS = 500;
    static constexpr double RECONNECT_MAX_MS = 30000;
    static constexpr const char* PREVIEW_NOTICE = "Backend Preview mode";
    static constexpr uint32_t PREVIEW_NOTICE_COLOR = 0xDDDDDD;
    static constexpr double PREVIEW_NOTICE_SIZE = 18;

    // A client on the runtime: the host's clock, WebSocket connections on the shared network
    // loop trusting the "ca-file" setting, the "backend-host" and "backend-port" settings
    // as both stages' host, and the auth token kept in the secrets store.
    BackendClient();
    // A client on the given clock, whose connections are made by `pSocketFactory`.
    BackendClient(std::shared_ptr<BackendScheduler> pScheduler, BackendSocketFactory pSocketFactory);
    ~BackendClient() override;
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Configuration; each returns the client so that calls chain.
    BackendClient& setAvailabilityCallback(AvailabilityCallback pCallback);
    BackendClient& setApiSecret(const std::string& pSecret);
    BackendClient& setApiKey(const std::string& pKey);
    BackendClient& setUseLiveServices(bool pLive);
    BackendClient& setUrl(const std::string& pUrl);
    BackendClient& setLogger(Logger pLogger);
    // The hosts ("name" or "name:port") of the live and the preview stage.
    BackendClient& setServiceHosts(const std::string& pLiveHost, const std::string& pPreviewHost);
    BackendClient& setSettingsWriter(SettingsWriter pWriter);
    // The stage over which a connection to the preview stage of the backend lays the
    // notice "Backend Preview mode" along its bottom edge; without one no notice is shown.
    // The notice's layer goes on top of the stage's display list now and leaves it with
    // the client.
    BackendClient& setStage(const std::shared_ptr<rt::Stage>& pStage);

    // The URL of the next connection; throws std::logic_error without URL and API key.
    std::string getUrl();
    void connect();
    void disconnect();
    BackendRequestBuilder& getRequestBuilder() { return vRequestBuilder; }
    BackendMessageHandler& getMessageHandler() { return vMessageHandler; }

    // Queues a request (BackendRequest::send calls it): it goes out once a connection has
    // completed its handshake, and is answered by the backend or by its time-out.
    void send(const std::shared_ptr<BackendRequest>& pRequest);

    // True from a connection to the preview stage of the backend until one to the live
    // stage; the notice shows meanwhile (when a stage was given).
    [[nodiscard]] bool previewMode() const { return vPreviewMode; }
    // The notice's text field while it is shown on the stage; null otherwise.
    std::shared_ptr<rt::TextField> previewNotice() const;

    // State, for the owner's traces and for tests.
    bool initialised() const { return vInitialised; }
    bool initialising() const { return vInitialising; }
    bool isStopped() const { return vStopped; }
    const std::optional<std::string>& authToken() const { return vAuthToken; }
    const std::optional<std::string>& sessionId() const { return vSessionId; }
    size_t queuedCount() const { return vItemsToSend.size(); }
    size_t pendingCount() const { return vPendingRequests.size(); }

private:
    void processQueues();
    void timeoutRequest(const std::shared_ptr<BackendRequest>& pRequest);
    void log(const std::string& pText);
    void setAvailable(bool pAvailable);
    std::string getHmac(const std::string& pNonce) const;
    void saveSettings();
    // A log form of a frame: the auth token masked wherever it stands; a text that is
    // not JSON is not logged at all, only its length.
    static std::string maskForLog(const std::string& pText);

    void handleWebSocketOpen(uint64_t pConnection);
    void handleWebSocketClosed(uint64_t pConnection);
    void handleWebSocketError(uint64_t pConnection, const std::string& pMessage);
    void handleWebSocketMessage(uint64_t pConnection, const std::string& pText);
    void handleFrame(const JsonPtr& pFrame);
    void handleHandshake(const JsonPtr& pFrame);
    void answer(const std::string& pRequestId, const JsonPtr& pFrame);
    void scheduleReconnect();
    bool isCurrent(uint64_t pConnection) const { return pConnection == vConnection; }
    std::string makeRequestId() const;
    void showPreviewNotice();
    void resizeListener(rt::Event& pEvent);
    void placeNotice();
    BackendScheduler::TimerId later(double pMs, std::function<void()> pFn);
    void retire();

    std::deque<std::shared_ptr<BackendRequest>> vItemsToSend;
    std::map<std::string, std::shared_ptr<BackendRequest>> vPendingRequests;
    BackendScheduler::TimerId vQueueTimer = 0;  // the next retry of the queue
    bool vInitialised = false;
    bool vInitialising = false;
    bool vStopped = false;
    bool vLiveServers = false;
    std::optional<std::string> vAuthToken;
    std::optional<std::string> vSessionId;
    std::optional<std::string> vApiKey;
    std::optional<std::string> vApiSecret;
    std::optional<std::string> vUrl;
    std::optional<std::string> vLbUrl;  // the owner's address, taken again after an error
    std::string vLiveHost = "127.0.0.1:8443";
    std::string vPreviewHost = "127.0.0.1:8443";
    std::unique_ptr<BackendSocket> vSocket;
    std::vector<std::unique_ptr<BackendSocket>> vRetired;
    AvailabilityCallback vAvailabilityCallback;
    Logger vLogger;
    SettingsWriter vSettingsWriter;

    // Each connection has a number; events of a replaced connection are ignored.
    uint64_t vConnection = 0;
    bool vHandshakeDone = false;  // the current connection completed its handshake
    bool vCloseHandled = false;   // the current connection's end was handled
    int vReconnectAttempts = 0;   // reconnections since the last completed handshake
    BackendScheduler::TimerId vReconnectTimer = 0;

    bool vPreviewMode = false;
    std::weak_ptr<rt::Stage> vStage;
    std::shared_ptr<rt::Sprite> vOverlay;
    std::shared_ptr<rt::TextField> vNotice;

    std::shared_ptr<BackendScheduler> vScheduler;
    BackendSocketFactory vSocketFactory;
    // The link that requests hold to this client; it dies with the client.
    std::shared_ptr<BackendClient*> vLink;
    BackendRequestBuilder vRequestBuilder;
    BackendMessageHandler vMessageHandler;
};

}  // namespace backend
