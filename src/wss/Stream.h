#pragma once
// wss::Stream: one WebSocket connection over TLS over TCP, client or server side, with
// callbacks instead of Beast's completion templates. Beast's stream is instantiated once,
// in the wss library, so that the game's socket, the local backend and the test and benchmark
// clients share one compiled copy of it instead of each compiling its own.
//
// It is a thin layer: it takes no decision about time-outs, queues or retries, which stay
// with its users. One operation of a kind may be pending at a time (one read, one write
// or ping or close, one handshake), as with Beast. Handlers run on the io_context that
// the stream was made on, never inside the call that starts the operation. Whatever a
// handler needs (the text being written, the stream itself) is kept alive by the caller
// until the handler has run; a handler usually holds its owner for that.
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio::ssl {
class context;
}

namespace wss {

using Error = boost::system::error_code;
using Handler = std::function<void(const Error&)>;
// A whole text or binary message, as text.
using ReadHandler = std::function<void(const Error&, std::string message)>;

// The parts of a request that a server reads before it upgrades it or answers it.
struct HttpRequest {
    std::string method;    // "GET", "POST", ...
    std::string target;    // "/ws/key", "/path?query"
    bool upgrade = false;  // a WebSocket upgrade request
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

// The peer ended the connection with a closing handshake (the error of a read then).
bool isClosed(const Error& ec);
// The operation was cancelled (the socket was closed under it).
bool isAborted(const Error& ec);

// Sets a client's TLS context up the one way every client of the game uses: TLS 1.2 or
// later, the peer's certificate verified against the system's trust store, or against
// the given CA file when there is one (the local backend's).
Error trustForClient(boost::asio::ssl::context& tls, const std::string& caFile);

class Stream {
public:
    enum class Side { Client, Server };

    // A client stream; its socket opens when it connects (or when `socket()` is opened).
    Stream(boost::asio::io_context& ioc, boost::asio::ssl::context& tls);
    // A server stream on an accepted socket.
    Stream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // --- TCP ---
    boost::asio::ip::tcp::socket& socket();
    // Small frames go out at once instead of waiting for the peer's acknowledgement.
    void setNoDelay();
    // A deadline for the TCP, TLS and HTTP operations (not the WebSocket ones, which have
    // the handshake time-out below); an operation still pending then fails.
    void expiresAfter(std::chrono::steady_clock::duration d);
    void expiresNever();
    // To one endpoint on the socket as it is (options set on an opened socket stay), or to
    // the first of the resolved endpoints that answers.
    void asyncConnect(const boost::asio::ip::tcp::endpoint& endpoint, Handler handler);
    void asyncConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints, Handler handler);
    // Closes the socket; pending operations end with an error. Errors are ignored.
    void closeSocket();
    // Shuts both directions down, then closes.
    void shutdownSocket();

    // --- TLS ---
    // The peer's certificate is verified against the context's authorities, and its name
    // against `host` (an address or a DNS name). A DNS name is also sent as the server name
    // (SNI). With an empty host only the certificate chain is checked.
    void verifyPeer(const std::string& host);
    void asyncTlsHandshake(Side side, Handler handler);
    // The reason the peer's certificate was refused after a failed handshake; empty when
    // the chain was accepted.
    std::string verifyError() const;
    void asyncTlsShutdown(Handler handler);

    // --- HTTP (server side: the request that precedes an upgrade or a plain answer) ---
    // Reads one request within the given limits; the handler gets its method, target and
    // whether it asks for an upgrade. The stream keeps the request for `asyncAccept` or
    // `asyncRespond`.
    void asyncReadRequest(std::size_t headerLimit, std::size_t bodyLimit,
                          std::function<void(const Error&, const HttpRequest&)> handler);
    // Answers the request read with `status` and `body` and asks the client to close.
    void asyncRespond(int status, const std::string& contentType, const std::string& body, Handler handler);
    // --- HTTP (client side) ---
    // Sends a GET for `target` with this Host header and reads the answer.
    void asyncGet(const std::string& host, const std::string& target,
                  std::function<void(const Error&, const HttpResponse&)> handler);

    // --- WebSocket ---
    // The time allowed to the WebSocket handshake and the closing handshake; without it
    // they wait as long as the peer makes them. There is no idle time-out.
    void setHandshakeTimeout(std::chrono::steady_clock::duration d);
    // Messages larger than this end the connection with an error.
    void setReadLimit(std::size_t bytes);
    // Header fields added to the client's upgrade request, by name ("User-Agent", ...).
    void setRequestFields(std::vector<std::pair<std::string, std::string>> fields);
    // Called for each pong frame received while a read is pending.
    void setPongHandler(std::function<void()> handler);
    // Client: sends the upgrade request with this Host header and target.
    void asyncHandshake(const std::string& host, const std::string& target, Handler handler);
    // Server: accepts the request read by `asyncReadRequest`, or reads one itself first.
    void asyncAccept(Handler handler);
    // Reads the next whole message. Control frames are answered while it is pending.
    void asyncRead(ReadHandler handler);
    // Writes `text` as one text frame; `text` must stay alive until the handler runs.
    void asyncWrite(const std::string& text, Handler handler);
    // At most 125 bytes of the payload go out.
    void asyncPing(const std::string& payload, Handler handler);
    // Sends a close frame with `code` (and at most 123 bytes of `reason`) and waits for the
    // peer's; a pending read ends with the closed error.
    void asyncClose(int code, const std::string& reason, Handler handler);
    // The status code of the close frame received from the peer (0: none yet).
    int peerCloseCode() const;

    // The buffer that messages are read into, which grows to the largest message read.
    std::size_t readBufferCapacity() const;
    void shrinkReadBuffer();

private:
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

}  // namespace wss
