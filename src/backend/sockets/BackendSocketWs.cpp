/*
 * Runs one backend connection over a runtime WebSocket and turns the socket's events into the
 * callbacks given to Connect. Connect creates the socket and wires its events to the handle
 * methods before it starts connecting; Send and Disconnect throw when called earlier. Opening
 * starts the keep-alive cycle, in which keepAlive and timerHandler call each other through the
 * scheduler until handleClose ends it. The ended flag is never reset, so an object is spent after
 * its first close.
 */
#include "backend/sockets/BackendSocketWs.h"

#include <stdexcept>

#include "backend/sockets/BackendSocketWsLogger.h"
#include "runtime/net/WebSocket.h"

namespace backend {

BackendSocketWs::BackendSocketWs(Logger l, BackendScheduler& s, std::string ca, WebSocketFactory make)
    : logger(std::move(l)), scheduler(s), caFile(std::move(ca)), makeWebSocket(std::move(make)) {}

BackendSocketWs::~BackendSocketWs() {
    if (keepAliveTimer) scheduler.cancel(keepAliveTimer);
}

void BackendSocketWs::Connect(const std::string& url, std::function<void()> open, std::function<void()> close,
                              std::function<void(const std::string&)> message,
                              std::function<void(const std::string&)> error) {
    if (websocket) throw std::logic_error("BackendSocketWs: one socket serves one connection");
    onOpen = std::move(open);
    onClose = std::move(close);
    onMessage = std::move(message);
    onError = std::move(error);
    websocket = makeWebSocket();
    websocket->onOpen = [this] { handleOpen(); };
    websocket->onClose = [this](int code) { handleClose(code); };
    websocket->onMessage = [this](const std::string& t) { handleMessage(t); };
    websocket->onError = [this](const std::string& t) { handleError(t); };
    websocket->onPong = [this] { handlePong(); };
    BackendSocketWsLogger wsLogger(logger);
    websocket->onLog = [wsLogger](const std::string& t) { wsLogger.log(t); };
    websocket->onLogError = [wsLogger](const std::string& t) { wsLogger.error(t); };
    rt::WebSocket::Options options;
    options.caFile = caFile;
    options.origin = "*";
    try {
        websocket->connect(url, options);
    } catch (const std::exception& e) {
        // A bad address: reported as a lost connection, from the timers like every event.
        BackendSocketWsLogger(logger).error(e.what());
        // This call's timer id is not kept, so the destructor cannot cancel it. The weak token
        // expires with the object and stops the late callback from using a destroyed this.
        std::weak_ptr<char> token = alive;
        scheduler.callLater(0, [this, token] {
            if (!token.expired()) handleClose(rt::WebSocket::CLOSE_ABNORMAL);
        });
    }
}

bool BackendSocketWs::Send(const std::string& message) {
    if (!websocket) throw std::logic_error("BackendSocketWs.Send before Connect");
    return websocket->send(message);
}

bool BackendSocketWs::Connected() const {
    return websocket && !ended && websocket->readyState() == rt::WebSocket::OPEN;
}

void BackendSocketWs::Disconnect() {
    if (!websocket) throw std::logic_error("BackendSocketWs.Disconnect before Connect");
    if (ended) return;
    // ended stays false here, so that handleClose still reports the end when the socket's close
    // event arrives.
    websocket->close(rt::WebSocket::CLOSE_NORMAL);
}

void BackendSocketWs::handleOpen() {
    connected = true;
    if (onOpen) onOpen();
    keepAlive();
}

void BackendSocketWs::handleMessage(const std::string& text) {
    if (onMessage) onMessage(text);
}

void BackendSocketWs::handleError(const std::string&) {
    // The runtime socket has logged the error as an "error:" line and reports the end of
    // the connection right after it; the owner hears of the loss once, from that close.
}

void BackendSocketWs::handleClose(int code) {
    // Later close events stop here, so the owner gets one final callback: onError("1006") for an
    // abnormal end, onClose for other codes.
    if (ended) return;
    ended = true;
    connected = false;
    waitingForPong = false;
    if (keepAliveTimer) scheduler.cancel(keepAliveTimer);
    keepAliveTimer = 0;
    if (code == rt::WebSocket::CLOSE_ABNORMAL) {
        if (onError) onError("1006");
    } else {
        if (onClose) onClose();
    }
}

void BackendSocketWs::handlePong() { waitingForPong = false; }

void BackendSocketWs::keepAlive() {
    // The owner's onOpen runs before the first call and may already have ended the connection;
    // then no ping is sent and no timer starts.
    if (!connected) return;
    websocket->ping();
    waitingForPong = true;
    std::weak_ptr<char> token = alive;
    keepAliveTimer = scheduler.callLater(KEEP_ALIVE_MS, [this, token] {
        if (!token.expired()) timerHandler();
    });
}

void BackendSocketWs::timerHandler() {
    // The timer has fired, so its id is cleared and nothing cancels it later. A ping at 0 ms
    // answered at 200 ms finds waitingForPong false at 10000 ms and the next ping goes out;
    // unanswered, the socket is aborted then.
    keepAliveTimer = 0;
    if (!connected) return;
    if (waitingForPong) {
        // No pong within the interval: the peer is gone. Drop the connection; it is
        // reported as lost (1006), never sent as a close code.
        BackendSocketWsLogger(logger).log("no pong within " + std::to_string(static_cast<int>(KEEP_ALIVE_MS)) + " ms");
        websocket->abort();
        return;
    }
    keepAlive();
}

}  // namespace backend
