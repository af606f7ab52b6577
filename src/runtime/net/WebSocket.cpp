/*
 * Drives one TLS WebSocket connection as a chain of handlers that run while the network loop is
 * polled. connect() posts start(), which leads through TCP connect, TLS and the WebSocket
 * handshake to a repeating read, while outgoing frames pass through a queue that feeds the stream
 * one at a time. The handlers share ownership of the Impl, so it can outlive the WebSocket, whose
 * destructor clears the owner pointer. Failures and completed closes both end in finish(), and its
 * finished flag keeps the close event to one.
 */
#include "runtime/net/WebSocket.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>

#include "runtime/host/Host.h"
#include "runtime/net/NetLoop.h"
#include "runtime/platform/ProgramInfo.h"
#include "wss/Stream.h"

namespace rt {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

struct ParsedUrl {
    std::string host;
    std::string port;
    std::string target;
};

ParsedUrl parseWssUrl(const std::string& url) {
    const std::string scheme = "wss://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) {
        throw std::invalid_argument("WebSocket: only wss:// addresses are allowed: " + url);
    }
    std::string rest = url.substr(scheme.size());
    auto slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    ParsedUrl out;
    out.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (out.target[0] == '?') out.target = "/" + out.target;
    if (authority.find('@') != std::string::npos) {
        throw std::invalid_argument("WebSocket: credentials in the address are not supported");
    }
    out.port = "443";
    // An IPv6 host stands in brackets because it contains colons itself: "[::1]:9000" gives host
    // "::1" and port "9000".
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) throw std::invalid_argument("WebSocket: bad address " + url);
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') throw std::invalid_argument("WebSocket: bad address " + url);
            out.port = authority.substr(close + 2);
        }
    } else {
        auto colon = authority.rfind(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) out.port = authority.substr(colon + 1);
    }
    // A colon with nothing after it leaves the port empty and is refused here, as is a port that
    // has other characters than digits.
    if (out.host.empty() || out.port.empty() || out.port.find_first_not_of("0123456789") != std::string::npos ||
        out.port.size() > 5) {
        throw std::invalid_argument("WebSocket: bad address " + url);
    }
    return out;
}

}  // namespace

// The connection's state, always held by a shared_ptr, since shared_from_this() needs one. Each
// pending operation holds a reference, so its handler finds a live object even after the socket is
// gone.
struct WebSocket::Impl : std::enable_shared_from_this<Impl> {
    enum class OpKind { Text, Ping, Close };
    struct Op {
        OpKind kind;
        std::string payload;
        int code = 0;
    };

    asio::io_context& ioc;
    // Set to null by ~WebSocket, so it is tested before each event.
    WebSocket* owner;
    ssl::context sslContext{ssl::context::tls_client};
    // Empty until start() has loaded the certificates; an earlier failure or abort finds no
    // transport to close.
    std::optional<wss::Stream> ws;
    std::deque<Op> queue;
    // True while an operation is with the stream; enqueue() then only appends.
    bool writing = false;
    bool used = false;
    bool finished = false;
    // Set by close() and abort(). From then on send() and ping() return false, so no frame is
    // queued behind the close.
    bool closeQueued = false;
    // Set by abort(), so that the errors it causes in pending operations raise no onError.
    bool aborting = false;
    int sentCloseCode = 0;
    ReadyState state = CLOSED;
    int closeCode = 0;
    ParsedUrl url;
    Options options;

    Impl(asio::io_context& c, WebSocket* o) : ioc(c), owner(o) {}

    // Handlers run from a copy: a handler may destroy the socket that calls it.
    template <class F, class... A>
    static void call(const F& handler, A&&... args) {
        F copy = handler;
        copy(std::forward<A>(args)...);
    }

    void log(const std::string& text) {
        if (owner && owner->onLog) call(owner->onLog, text);
    }
    void logError(const std::string& text) {
        if (owner && owner->onLogError) call(owner->onLogError, text);
    }

    // Runs from the loop, so even an early failure is reported after connect() has returned. If
    // the socket was destroyed in between, finished is already set.
    void start() {
        if (finished) return;
        boost::system::error_code ec = wss::trustForClient(sslContext, options.caFile);
        if (ec) return fail("trusted certificates " + options.caFile, ec);

        ws.emplace(ioc, sslContext);
        ws->verifyPeer(url.host);

        // Name resolution is done here, on the main thread: Asio's asynchronous resolver
        // would start a thread of its own, and the runtime has only one.
        tcp::resolver resolver(ioc);
        auto results = resolver.resolve(url.host, url.port, ec);
        if (ec) return fail("resolve " + url.host, ec);
        log("connecting to " + url.host + ":" + url.port);
        // The limit is armed after the lookup and again before TLS, so each stage has its own:
        // with the default 10000 ms, ten seconds to connect and another ten for TLS.
        ws->expiresAfter(std::chrono::milliseconds(options.handshakeTimeoutMs));
        ws->asyncConnect(results, [self = shared_from_this()](const wss::Error& e) { self->onConnect(e); });
    }

    void onConnect(const wss::Error& ec) {
        if (finished) return;
        if (ec) return fail("connect", ec);
        // Orders and pushes are small frames that must leave at once, not wait for more data.
        ws->setNoDelay();
        ws->expiresAfter(std::chrono::milliseconds(options.handshakeTimeoutMs));
        ws->asyncTlsHandshake(wss::Stream::Side::Client,
                              [self = shared_from_this()](const wss::Error& e) { self->onTlsHandshake(e); });
    }

    void onTlsHandshake(const wss::Error& ec) {
        if (finished) return;
        if (ec) {
            std::string what = "TLS handshake";
            std::string refused = ws->verifyError();
            if (!refused.empty()) what += " (" + refused + ")";
            return fail(what, ec);
        }
        // Lifts the limit armed for the TLS stage, which must not end the connection once it is
        // open.
        ws->expiresNever();
        ws->setHandshakeTimeout(std::chrono::milliseconds(options.handshakeTimeoutMs));
        std::string protocols;
        // Joins the offers with commas: {"a", "b"} becomes "a, b".
        for (const auto& p : options.protocols) protocols += (protocols.empty() ? "" : ", ") + p;
        std::vector<std::pair<std::string, std::string>> fields{{"User-Agent", programInfo().name}};
        if (!options.origin.empty()) fields.emplace_back("Origin", options.origin);
        if (!protocols.empty()) fields.emplace_back("Sec-WebSocket-Protocol", protocols);
        ws->setRequestFields(std::move(fields));
        // A weak pointer, because the stream is a member of the Impl: a shared one stored in it
        // would be a cycle that keeps both alive.
        ws->setPongHandler([weak = weak_from_this()] {
            auto self = weak.lock();
            if (self && !self->finished && self->owner && self->owner->onPong) call(self->owner->onPong);
        });
        // Puts back the brackets that parsing removed and names only a port other than the
        // default: host "::1" with port "9000" gives "[::1]:9000".
        std::string hostHeader = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
        if (url.port != "443") hostHeader += ":" + url.port;
        ws->asyncHandshake(hostHeader, url.target,
                           [self = shared_from_this()](const wss::Error& e) { self->onWsHandshake(e); });
    }

    void onWsHandshake(const wss::Error& ec) {
        if (finished) return;
        if (ec) return fail("WebSocket handshake", ec);
        // OPEN is set before onOpen runs, so that the handler can already send. The handler may
        // also destroy the socket, so it comes last.
        state = OPEN;
        log("open");
        read();
        if (owner && owner->onOpen) call(owner->onOpen);
    }

    void read() {
        if (finished) return;
        ws->asyncRead(
            [self = shared_from_this()](const wss::Error& ec, std::string text) { self->onRead(ec, std::move(text)); });
    }

    void onRead(const wss::Error& ec, std::string text) {
        if (finished) return;
        // A read aborted after our own close was queued counts as part of an orderly close. After
        // abort() it goes to fail() instead, which ends with 1006.
        if (wss::isClosed(ec) || (closeQueued && !aborting && wss::isAborted(ec))) return finishClosed();
        if (ec) return fail("read", ec);
        // The handler may close or drop the socket; the next read then finds it finished.
        if (owner && owner->onMessage) call(owner->onMessage, text);
        read();
    }

    // Starts the write at once when the stream is idle. Of two sends in a row, the first goes out
    // and the second waits until onWrite() calls writeNext(). The stream must not be given two
    // writes at a time.
    void enqueue(Op op) {
        queue.push_back(std::move(op));
        if (!writing) writeNext();
    }

    void writeNext() {
        if (finished || queue.empty()) {
            writing = false;
            return;
        }
        writing = true;
        Op op = std::move(queue.front());
        queue.pop_front();
        auto self = shared_from_this();
        switch (op.kind) {
            case OpKind::Text: {
                // The text must stay in memory until the write completes, so the completion
                // handler shares its ownership.
                auto text = std::make_shared<std::string>(std::move(op.payload));
                ws->asyncWrite(*text, [self, text](const wss::Error& ec) { self->onWrite(ec); });
                break;
            }
            case OpKind::Ping:
                ws->asyncPing(op.payload, [self](const wss::Error& ec) { self->onWrite(ec); });
                break;
            case OpKind::Close:
                // The state changes only when the close reaches the front of the queue, so texts
                // queued before it are still sent and readyState() stays OPEN until then.
                state = CLOSING;
                sentCloseCode = op.code;
                ws->asyncClose(op.code, op.payload, [self](const wss::Error& ec) {
                    // The closing handshake is over once the close completes.
                    if (!ec) return self->finishClosed();
                    self->onWrite(ec);
                });
                break;
        }
    }

    void onWrite(const wss::Error& ec) {
        if (finished) return;
        if (ec) return fail("write", ec);
        writeNext();
    }

    // Reports onError first and then the close. If the onError handler destroys the socket,
    // finished is set and finish() does nothing more.
    void fail(const std::string& what, const wss::Error& ec) {
        if (finished) return;
        if (aborting) return finish(CLOSE_ABNORMAL);
        std::string text = what + ": " + ec.message();
        logError(text);
        if (owner && owner->onError) call(owner->onError, text);
        finish(CLOSE_ABNORMAL);
    }

    // A completed closing handshake: the code that the peer sent back, else ours, else
    // "no status".
    void finishClosed() {
        // If the peer sent 1001, the result is 1001; if it sent none and we sent 1000, 1000; with
        // neither, 1005.
        int code = ws->peerCloseCode();
        if (code == 0) code = sentCloseCode;
        finish(code == 0 ? CLOSE_NO_STATUS : code);
    }

    // Ends the connection and reports its close, once.
    void finish(int code) {
        // The read and the close operation can both report the end; the first one wins. State and
        // code are set before onClose, so the handler already sees CLOSED, and it runs last
        // because it may destroy the socket.
        if (finished) return;
        finished = true;
        state = CLOSED;
        closeCode = code;
        queue.clear();
        dropTransport();
        log("closed " + std::to_string(code));
        if (owner && owner->onClose) call(owner->onClose, code);
    }

    void dropTransport() {
        if (!ws) return;
        // The stream is closed but not destroyed, since pending operations still refer to it;
        // their handlers then find finished set and return.
        ws->closeSocket();
    }

    // Reported from the loop, like every other event.
    void finishLater(int code) {
        asio::post(ioc, [self = shared_from_this(), code] { self->finish(code); });
    }
};

WebSocket::WebSocket(NetLoop& loop)
    : vImpl(std::make_shared<Impl>(*static_cast<asio::io_context*>(loop.nativeContext()), this)) {}

namespace {
std::shared_ptr<NetLoop> currentLoop() { return Host::require("WebSocket").netLoop(); }
}  // namespace

// A delegating constructor cannot initialise members, so the reference that keeps the loop alive
// is stored in the body.
WebSocket::WebSocket() : WebSocket(*currentLoop()) { vLoop = Host::current()->netLoop(); }

// Bypasses finish(), which would fire onClose. Setting finished turns the handlers still pending
// into no-ops.
WebSocket::~WebSocket() {
    vImpl->owner = nullptr;
    if (!vImpl->finished) {
        vImpl->finished = true;
        vImpl->state = CLOSED;
        vImpl->dropTransport();
    }
}

void WebSocket::connect(const std::string& url, const Options& options) {
    if (vImpl->used) throw std::logic_error("WebSocket: a socket opens one connection only");
    ParsedUrl parsed = parseWssUrl(url);
    // Set only after the address has parsed, so a socket whose address was refused can still
    // connect.
    vImpl->used = true;
    vImpl->url = parsed;
    vImpl->options = options;
    vImpl->state = CONNECTING;
    asio::post(vImpl->ioc, [self = vImpl] { self->start(); });
    // The host's frame cycle polls the loop in its network phase for as long as this
    // connection's state lives; without a host the owner of the loop polls it.
    if (Host* host = Host::current()) {
        host->addHook(
            FramePhase::Network,
            [ctx = &vImpl->ioc] {
                // An io_context that has run out of work is stopped, and poll() would then run
                // nothing until it is restarted.
                if (ctx->stopped()) ctx->restart();
                ctx->poll();
            },
            Owner(vImpl));
    }
}

void WebSocket::connect(const std::string& url) { connect(url, Options()); }

bool WebSocket::send(const std::string& text) {
    if (vImpl->state != OPEN || vImpl->closeQueued) return false;
    vImpl->enqueue({Impl::OpKind::Text, text, 0});
    return true;
}

bool WebSocket::ping(const std::string& payload) {
    if (vImpl->state != OPEN || vImpl->closeQueued) return false;
    vImpl->enqueue({Impl::OpKind::Ping, payload, 0});
    return true;
}

// 1005 and 1006 are refused because they only describe a close locally and never travel in a
// frame.
bool WebSocket::isSendableCloseCode(int code) {
    return code == 1000 || (code >= 1001 && code <= 1003) || (code >= 1007 && code <= 1011) ||
           (code >= 3000 && code <= 4999);
}

void WebSocket::close(int code, const std::string& reason) {
    // Checked before the state, so a bad code throws even on a closed socket.
    if (!isSendableCloseCode(code)) {
        throw std::invalid_argument("WebSocket: a client may not send the close code " + std::to_string(code));
    }
    if (vImpl->finished || vImpl->closeQueued) return;
    if (vImpl->state == CONNECTING) return abort();
    if (vImpl->state != OPEN) return;
    vImpl->closeQueued = true;
    vImpl->enqueue({Impl::OpKind::Close, reason, code});
}

// Also cuts short a closing handshake in progress, since only finished and used are tested. The
// aborting flag must be set before the transport is dropped, and the state stays CLOSING until the
// loop runs the posted finish().
void WebSocket::abort() {
    if (vImpl->finished || !vImpl->used) return;
    vImpl->state = CLOSING;
    vImpl->closeQueued = true;
    vImpl->aborting = true;
    vImpl->queue.clear();
    vImpl->dropTransport();
    vImpl->finishLater(CLOSE_ABNORMAL);
}

WebSocket::ReadyState WebSocket::readyState() const { return vImpl->state; }

int WebSocket::closeCode() const { return vImpl->closeCode; }

}  // namespace rt
