/*
 * Runs a TLS WebSocket server on a single-threaded Asio context that advances only while poll() or
 * the destructor runs it. The accept handler turns each socket into a Session, which goes through
 * the TLS handshake and the WebSocket accept, sends the greeting if there is one, then reads
 * frames and queues the responder's answers. Sessions are owned by their own pending handlers; the
 * server keeps weak references, used to close them. The counters in Impl are plain integers
 * because the handlers and the public calls are expected on one thread.
 */
#include "runtime_net/LoopbackTlsServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <deque>
#include <list>

#include "wss/Stream.h"

namespace testnet {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using wss::Error;

struct Session;

struct LoopbackTlsServer::Impl : std::enable_shared_from_this<LoopbackTlsServer::Impl> {
    // Declared first so that it is destroyed last, after the acceptor that uses it.
    asio::io_context ioc{1};
    ssl::context ssl{ssl::context::tls_server};
    tcp::acceptor acceptor{ioc};
    Responder responder = [](const std::string& text) { return std::optional<std::string>(text); };
    // Weak, so the list does not keep a finished session alive. Expired entries stay in it and are
    // skipped when lock() returns null.
    std::list<std::weak_ptr<Session>> sessions;
    std::string greeting;
    int accepted = 0;
    int open = 0;
    int lastClientClose = 0;

    void accept();
};

// One connection. It holds a plain reference to Impl, so its handlers may run only while the
// server exists.
struct Session : std::enable_shared_from_this<Session> {
    LoopbackTlsServer::Impl& server;
    wss::Stream ws;
    std::deque<std::string> outbox;
    bool writing = false;
    bool isOpen = false;
    bool closing = false;

    Session(LoopbackTlsServer::Impl& s, tcp::socket socket) : server(s), ws(std::move(socket), s.ssl) {}

    // Each handler captures a shared pointer, which keeps the session alive while an operation is
    // pending. If a handshake step fails, the handler returns without starting another, so the
    // session goes away: it counts as accepted but never as open.
    void start() {
        ws.asyncTlsHandshake(wss::Stream::Side::Server, [self = shared_from_this()](const Error& ec) {
            if (ec) return;
            self->ws.asyncAccept([self](const Error& e) {
                if (e) return;
                self->isOpen = true;
                self->server.open++;
                // Queued before the first read, so the greeting precedes any reply.
                if (!self->server.greeting.empty()) self->write(self->server.greeting);
                self->read();
            });
        });
    }

    void read() {
        ws.asyncRead([self = shared_from_this()](const Error& ec, std::string text) {
            if (ec) return self->ended(ec);
            if (auto reply = self->server.responder(text)) self->write(std::move(*reply));
            self->read();
        });
    }

    // Queues a frame and starts the chain of writes if none is running. With two quick calls, the
    // first starts writing and the second only waits in the outbox until the first completes.
    // Frames offered after close() are dropped.
    void write(std::string text) {
        if (closing) return;
        outbox.push_back(std::move(text));
        if (!writing) writeNext();
    }

    void writeNext() {
        if (outbox.empty() || closing) {
            writing = false;
            return;
        }
        writing = true;
        // The frame stays at the front until its write completes; adding to the back of a deque
        // does not move it.
        ws.asyncWrite(outbox.front(), [self = shared_from_this()](const Error& ec) {
            self->outbox.pop_front();
            if (ec) {
                self->writing = false;
                return;
            }
            self->writeNext();
        });
    }

    // Does nothing before the WebSocket is open or on a second call. The flag is set first so that
    // a write finishing later does not start the next queued frame.
    void close(int code) {
        if (!isOpen || closing) return;
        closing = true;
        ws.asyncClose(code, {}, [self = shared_from_this()](const Error&) {});
    }

    // Reached only from a failed read, which ends the read chain. An error that isClosed() does
    // not accept still lowers the open count but leaves the last close code as it was.
    void ended(const Error& ec) {
        if (wss::isClosed(ec)) server.lastClientClose = ws.peerCloseCode();
        if (isOpen) server.open--;
        isOpen = false;
    }
};

void LoopbackTlsServer::Impl::accept() {
    // A weak reference: the context that holds this handler belongs to the server itself.
    acceptor.async_accept([weak = weak_from_this()](const Error& ec, tcp::socket socket) {
        auto self = weak.lock();
        if (ec || !self) return;
        self->accepted++;
        auto session = std::make_shared<Session>(*self, std::move(socket));
        self->sessions.push_back(session);
        session->start();
        // Arms the next accept; without it the server would take a single connection.
        self->accept();
    });
}

LoopbackTlsServer::LoopbackTlsServer(const KeyAndCert& serverCert) : vImpl(std::make_shared<Impl>()) {
    vImpl->ssl.use_certificate_chain(asio::buffer(serverCert.certPem));
    vImpl->ssl.use_private_key(asio::buffer(serverCert.keyPem), ssl::context::pem);
    // Port 0 lets the system choose a free port, which port() reads back from the acceptor.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    vImpl->acceptor.open(endpoint.protocol());
    vImpl->acceptor.set_option(asio::socket_base::reuse_address(true));
    vImpl->acceptor.bind(endpoint);
    vImpl->acceptor.listen();
    // Called here and not in Impl's constructor because weak_from_this() works only once a shared
    // pointer owns the object.
    vImpl->accept();
}

LoopbackTlsServer::~LoopbackTlsServer() {
    boost::system::error_code ignored;
    vImpl->acceptor.close(ignored);
    for (auto& weak : vImpl->sessions) {
        if (auto s = weak.lock()) s->ws.closeSocket();
    }
    // Lets the handlers of the closed sockets run and release their sessions while Impl still
    // exists. It stops when nothing is ready, and after eight rounds at most.
    for (int i = 0; i < 8 && vImpl->ioc.poll() > 0; ++i) {
    }
}

void LoopbackTlsServer::setGreeting(std::string greeting) { vImpl->greeting = std::move(greeting); }

unsigned short LoopbackTlsServer::port() const { return vImpl->acceptor.local_endpoint().port(); }

void LoopbackTlsServer::setResponder(Responder responder) { vImpl->responder = std::move(responder); }

std::size_t LoopbackTlsServer::poll() {
    // A context that has run out of work stays stopped, and its poll() would then return 0 without
    // running later handlers.
    if (vImpl->ioc.stopped()) vImpl->ioc.restart();
    return vImpl->ioc.poll();
}

void LoopbackTlsServer::closeAll(int code) {
    for (auto& weak : vImpl->sessions) {
        if (auto s = weak.lock()) s->close(code);
    }
}

int LoopbackTlsServer::acceptedConnections() const { return vImpl->accepted; }
int LoopbackTlsServer::openConnections() const { return vImpl->open; }
int LoopbackTlsServer::lastClientCloseCode() const { return vImpl->lastClientClose; }

}  // namespace testnet
