#pragma once
// BackendSocketWs: the backend connection over the runtime's WebSocket, with a keep-alive:
// a ping when the connection opens and every 10 seconds after; when a ping has had no pong
// within those 10 seconds the connection is dropped and reported as lost.
#include <functional>
#include <memory>
#include <string>

#include "backend/BackendScheduler.h"
#include "backend/sockets/BackendSocket.h"

namespace rt {
class WebSocket;
}

namespace backend {

class BackendSocketWs : public BackendSocket {
public:
    static constexpr double KEEP_ALIVE_MS = 10000;
    using WebSocketFactory = std::function<std::unique_ptr<rt::WebSocket>()>;

    // `makeWebSocket` makes the runtime socket (a stand-in in tests); `caFile` names the
    // trusted authorities (empty: the system's).
    BackendSocketWs(Logger logger, BackendScheduler& scheduler, std::string caFile, WebSocketFactory makeWebSocket);
    ~BackendSocketWs() override;

    void Connect(const std::string& url, std::function<void()> onOpen, std::function<void()> onClose,
                 std::function<void(const std::string&)> onMessage,
                 std::function<void(const std::string&)> onError) override;
    bool Send(const std::string& message) override;
    bool Connected() const override;
    void Disconnect() override;

private:
    void handleOpen();
    void handleClose(int code);
    void handleMessage(const std::string& text);
    void handleError(const std::string& text);
    void handlePong();
    void keepAlive();
    void timerHandler();

    Logger logger;
    BackendScheduler& scheduler;
    std::string caFile;
    WebSocketFactory makeWebSocket;
    std::unique_ptr<rt::WebSocket> websocket;
    std::function<void()> onOpen;
    std::function<void()> onClose;
    std::function<void(const std::string&)> onMessage;
    std::function<void(const std::string&)> onError;
    bool connected = false;
    bool waitingForPong = false;
    bool ended = false;
    BackendScheduler::TimerId keepAliveTimer = 0;
    std::shared_ptr<char> alive = std::make_shared<char>(0);
};

}  // namespace backend
