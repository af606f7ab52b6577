#pragma once
// rt::WebSocket: a WebSocket client (RFC 6455) over TLS, with the event interface of the
// platform's socket: open, message, close with its status code, error and pong; send, ping,
// close and a ready state. It runs on the runtime's network loop, so its events are
// delivered while the loop is polled, on the main thread.
//
// Certificates are always verified, host name included. The trusted authorities are the
// system's unless a CA file is given (a local server's own authority, for instance);
// there is no way to turn verification off.
//
// The operations are virtual so that tests of its users can put a stand-in in its place.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class NetLoop;

class WebSocket {
public:
    enum ReadyState : int { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };

    // Status codes of the close event.
    static constexpr int CLOSE_NORMAL = 1000;
    static constexpr int CLOSE_NO_STATUS = 1005;
    static constexpr int CLOSE_ABNORMAL = 1006;

    struct Options {
        std::string caFile;                  // PEM file of trusted authorities; empty: the system's
        std::vector<std::string> protocols;  // offered sub-protocols
        std::string origin;                  // Origin header; empty: none
        int handshakeTimeoutMs = 10000;      // TCP, TLS and WebSocket handshakes, and the close
    };

    // Event handlers; each may be left empty. A connection reports exactly one close.
    std::function<void()> onOpen;
    std::function<void(const std::string&)> onMessage;
    std::function<void(int code)> onClose;
    std::function<void(const std::string&)> onError;
    std::function<void()> onPong;
    // The socket's own log lines (connection steps) and error lines.
    std::function<void(const std::string&)> onLog;
    std::function<void(const std::string&)> onLogError;

    // On a loop that the caller keeps alive and polls (or a host polls through the socket).
    explicit WebSocket(NetLoop& loop);
    // On the current host's loop, which the socket keeps alive; throws std::logic_error
    // when no host is current.
    WebSocket();
    // Drops the connection without firing any further event.
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts a connection to a "wss://host[:port]/path" address; the outcome comes as
    // events. Throws std::invalid_argument for an address that is not wss:// and
    // std::logic_error when the socket was connected before (one socket, one connection).
    virtual void connect(const std::string& url, const Options& options);
    void connect(const std::string& url);

    // Queues one text frame; false when the connection is not open.
    virtual bool send(const std::string& text);
    // Queues a ping frame; false when the connection is not open.
    virtual bool ping(const std::string& payload = {});
    // Starts the closing handshake with a code that a client may send (1000, 1001 to
    // 1003, 1007 to 1011, 3000 to 4999); throws std::invalid_argument for any other code.
    // While connecting, the attempt is dropped and reported as closed with 1006.
    virtual void close(int code = CLOSE_NORMAL, const std::string& reason = {});
    // Drops the connection at once, without a closing handshake; reported as closed with 1006.
    virtual void abort();

    virtual ReadyState readyState() const;
    // The status code of the close event (0 before the connection has closed).
    virtual int closeCode() const;

    static bool isSendableCloseCode(int code);

    struct Impl;

private:
    std::shared_ptr<NetLoop> vLoop;  // the host's loop; outlives the connection's state
    std::shared_ptr<Impl> vImpl;
};

}  // namespace rt
