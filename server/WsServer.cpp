#include "server/WsServer.h"

#include "server/AddressKey.h"
#include "wss/Stream.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <deque>
#include <list>
#include <unordered_map>

namespace srv {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Error = wss::Error;
using SteadyClock = std::chrono::steady_clock;

namespace {

// What sessions and the server share; it outlives both (a session may end after the
// server, when the loop drops its last handlers).
struct Shared {
    struct PerAddress {
        std::size_t live = 0;
        std::size_t notSignedIn = 0;
    };
    std::size_t live = 0;
    std::unordered_map<std::string, PerAddress> addresses;  // by addressKey, counted addresses only
};

constexpr std::size_t KEEP_BUFFER_BYTES = 16 * 1024;
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(250);
constexpr int NORMAL_CLOSE = 1000;

}  // namespace

struct WsServer::Impl {
    asio::io_context& ioc;
    asio::ssl::context& tls;
    Limits limits;
    Backend* backend = nullptr;
    HttpHandler http;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    asio::steady_timer sweeper;
    ConnId nextId = 1;
    std::unordered_map<ConnId, std::shared_ptr<Session>> sessions;  // upgraded connections
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    bool stopped = false;

    Impl(asio::io_context& io, asio::ssl::context& ctx, Limits l)
        : ioc(io), tls(ctx), limits(l), acceptor(io), retry(io), sweeper(io) {}
    void accept();
    void sweep();
};

class WsServer::Session : public std::enable_shared_from_this<Session> {
public:
    // `counted`: the connection counts towards the caps of `addressKey`.
    Session(tcp::socket socket, WsServer::Impl& server, ConnId id, std::string address, std::string addressKey,
            bool counted)
        : vServer(server),
          vShared(server.shared),
          vId(id),
          vAddress(std::move(address)),
          vAddressKey(std::move(addressKey)),
          vCounted(counted),
          vWs(std::move(socket), server.tls) {
        ++vShared->live;
        if (vCounted) {
            Shared::PerAddress& a = vShared->addresses[vAddressKey];
            ++a.live;
            ++a.notSignedIn;
        }
    }
    ~Session() {
        --vShared->live;
        if (vCounted) {
            auto it = vShared->addresses.find(vAddressKey);
            if (it != vShared->addresses.end()) {
                --it->second.live;
                if (!vSignedIn) --it->second.notSignedIn;
                if (it->second.live == 0) vShared->addresses.erase(it);
            }
        }
    }

    void markSignedIn() {
        if (vSignedIn) return;
        vSignedIn = true;
        // From the next message on, a player's larger frames are read.
        vWs.setReadLimit(vServer.limits.maxFrameBytes);
        if (!vCounted) return;
        auto it = vShared->addresses.find(vAddressKey);
        if (it != vShared->addresses.end()) --it->second.notSignedIn;
    }

    void start() {
        // Small frames go out at once instead of waiting for the peer's acknowledgement.
        vWs.setNoDelay();
        // A small buffer in the system: what a client does not read soon waits in this
        // server's queue, where the write time-out and the byte bound see it (and where
        // quick chat can be told apart from the rest).
        if (vServer.limits.socketSendBuffer > 0) {
            Error ec;
            vWs.socket().set_option(asio::socket_base::send_buffer_size(vServer.limits.socketSendBuffer), ec);
        }
        // The whole handshake (TLS, then the upgrade request) runs under one deadline.
        vWs.expiresAfter(vServer.limits.handshakeTimeout);
        vWs.asyncTlsHandshake(wss::Stream::Side::Server,
                              [self = shared_from_this()](const Error& e) { self->onHandshake(e); });
    }

    void send(std::string text, bool droppable) {
        if (!vOpen || vClosing) return;
        const Limits& l = vServer.limits;
        if (droppable) {
            if (vDroppable >= l.maxQueuedDroppable) dropOldestDroppable();
            // Chat that would pass the byte bound is dropped, as older chat is.
            if (!vQueue.empty() && vQueuedBytes + text.size() > l.maxQueuedBytes) return;
            ++vDroppable;
        } else {
            bool behind =
                vOthers >= l.maxQueuedMessages || (!vQueue.empty() && vQueuedBytes + text.size() > l.maxQueuedBytes);
            if (behind) {
                // The client does not read what it must be sent: it is dropped.
                abort();
                return;
            }
            ++vOthers;
            vOthersQueuedAt.push_back(SteadyClock::now());
        }
        vQueuedBytes += text.size();
        vQueue.push_back({std::move(text), droppable});
        if (!vWriting) write();
    }

    void close() {
        if (!vOpen || vClosing) return;
        vClosing = true;
        if (!vWriting) closeNow();
    }

    // Ends the connection at once. The end is reported from the loop, not from inside the
    // caller (which may be the backend in the middle of a request).
    void abort() {
        vClosing = true;
        vWs.shutdownSocket();
        asio::post(vServer.ioc, [self = shared_from_this()] { self->finish(); });
    }

    // Reads nothing more for a while; a read under way completes.
    void holdReading(std::chrono::milliseconds ms) {
        if (!vOpen || vClosing) return;
        if (!vHold) vHold = std::make_unique<asio::steady_timer>(vServer.ioc);
        vHeld = true;
        vHold->expires_after(ms);
        vHold->async_wait([self = shared_from_this()](const Error& ec) {
            if (ec) return;
            self->vHeld = false;
            self->read();
        });
    }

    // A client is dropped when something it must receive (not chat) has waited too long
    // to be written, however slowly the writes before it went: a slow reader is not
    // punished for chat.
    bool writeOverdue(SteadyClock::time_point now) const {
        return vOpen && !vOthersQueuedAt.empty() && now - vOthersQueuedAt.front() > vServer.limits.writeTimeout;
    }

    void addStats(NetworkStats& s) const {
        s.queuedMessages += vQueue.size();
        s.queuedBytes += vQueuedBytes;
        s.bufferBytes += vWs.readBufferCapacity();
    }

private:
    struct Out {
        std::string text;
        bool droppable;
    };

    void dropOldestDroppable() {
        // The message being written (the front while writing) stays, and stays where it is:
        // the write reads its text in place, so the queue is a list, whose erase moves nothing.
        auto it = vQueue.begin();
        if (vWriting && it != vQueue.end()) ++it;
        for (; it != vQueue.end(); ++it) {
            if (!it->droppable) continue;
            vQueuedBytes -= it->text.size();
            vQueue.erase(it);
            --vDroppable;
            return;
        }
    }

    void onHandshake(const Error& ec) {
        if (ec) return;
        vWs.asyncReadRequest(
            8 * 1024, 4 * 1024,
            [self = shared_from_this()](const Error& e, const wss::HttpRequest& req) { self->onRequest(e, req); });
    }

    void onRequest(const Error& ec, const wss::HttpRequest& req) {
        if (ec) return;
        if (!req.upgrade) {
            answerHttp(req);
            return;
        }
        if (req.target.rfind("/ws/", 0) != 0) {
            HttpAnswer a{404, R"({"error":"not found"})"};
            respond(a);
            return;
        }
        vApiKey = req.target.substr(4);
        vWs.expiresNever();
        vWs.setHandshakeTimeout(vServer.limits.closeTimeout);  // the upgrade answer and the closing handshake
        vWs.setReadLimit(std::min(vServer.limits.maxUnsignedFrameBytes, vServer.limits.maxFrameBytes));
        vWs.asyncAccept([self = shared_from_this()](const Error& e) { self->onAccept(e); });
    }

    void answerHttp(const wss::HttpRequest& req) {
        HttpAnswer a;
        if (req.method == "GET" && vServer.http) a = vServer.http(req.target, vAddress);
        if (a.body.empty()) a.body = R"({"error":"not found"})";
        respond(a);
    }

    void respond(const HttpAnswer& a) {
        vWs.asyncRespond(a.status, "application/json", a.body, [self = shared_from_this()](const Error&) {
            self->vWs.asyncTlsShutdown([self](const Error&) { self->shutdown(); });
        });
    }

    void onAccept(const Error& ec) {
        if (ec || vServer.stopped || !vServer.backend) return;
        vOpen = true;
        vServer.sessions[vId] = shared_from_this();
        vServer.backend->onOpen(vId, vApiKey, vAddress);
        read();
    }

    // Reads the next message unless the connection is held, or has too many answers waiting
    // to be written (it is read again as they go out).
    void read() {
        if (vReading || vHeld || !vOpen || vClosing || vOthers >= vServer.limits.maxPendingRequests) return;
        vReading = true;
        vWs.asyncRead([self = shared_from_this()](const Error& ec, std::string text) { self->onRead(ec, text); });
    }

    void onRead(const Error& ec, const std::string& text) {
        vReading = false;
        if (ec) {
            finish();
            return;
        }
        if (vWs.readBufferCapacity() > KEEP_BUFFER_BYTES) vWs.shrinkReadBuffer();
        if (vServer.backend && !vClosing) vServer.backend->onText(vId, text);
        // Requests are answered as they are read; while too many answers wait to be
        // written, the connection is not read further.
        read();
    }

    void write() {
        vWriting = true;
        vWs.asyncWrite(vQueue.front().text, [self = shared_from_this()](const Error& ec) { self->onWrite(ec); });
    }

    void onWrite(const Error& ec) {
        vWriting = false;
        if (ec) {
            finish();
            return;
        }
        Out& done = vQueue.front();
        vQueuedBytes -= done.text.size();
        if (done.droppable) {
            --vDroppable;
        } else {
            --vOthers;
            vOthersQueuedAt.pop_front();
        }
        vQueue.pop_front();
        if (vClosing && vOpen) {
            // A close waits for the messages handed over before it, not for an abort.
            if (!vQueue.empty()) {
                write();
            } else {
                closeNow();
            }
            return;
        }
        if (!vQueue.empty()) write();
        read();
    }

    void closeNow() {
        vWs.asyncClose(NORMAL_CLOSE, {}, [self = shared_from_this()](const Error&) { self->finish(); });
    }

    // Reports the end of the connection once and lets go of what it held.
    void finish() {
        if (!vOpen) return;
        vOpen = false;
        auto keep = shared_from_this();
        vServer.sessions.erase(vId);
        if (vServer.backend) vServer.backend->onClosed(vId);
        if (vHold) vHold->cancel();
        vQueue.clear();
        vOthersQueuedAt.clear();
        vQueuedBytes = 0;
        vDroppable = vOthers = 0;
        vWs.closeSocket();
    }

    void shutdown() { vWs.closeSocket(); }

    WsServer::Impl& vServer;
    std::shared_ptr<Shared> vShared;
    ConnId vId;
    std::string vAddress;
    std::string vAddressKey;
    bool vCounted;
    bool vSignedIn = false;
    wss::Stream vWs;
    std::string vApiKey;
    std::list<Out> vQueue;
    std::size_t vQueuedBytes = 0;
    std::size_t vDroppable = 0;
    std::size_t vOthers = 0;
    std::deque<SteadyClock::time_point> vOthersQueuedAt;  // when each waiting message (not chat) was queued
    bool vOpen = false;
    bool vClosing = false;
    bool vWriting = false;
    bool vReading = false;
    bool vHeld = false;
    std::unique_ptr<asio::steady_timer> vHold;  // made at the first hold

    friend struct WsServer::Impl;
};

void WsServer::Impl::accept() {
    acceptor.async_accept([this](Error ec, tcp::socket socket) {
        if (stopped) return;
        if (!ec) {
            Error e;
            auto remote = socket.remote_endpoint(e);
            std::string address = e ? std::string() : remote.address().to_string();
            bool counted = !(limits.exemptLoopback && isLoopback(address));
            bool full = shared->live >= limits.maxConnections;
            std::string key = addressKey(address);
            if (counted && !full) {
                // One address (one IPv6 /64) may not hold every connection, nor every place
                // of those that have not signed in yet.
                auto a = shared->addresses.find(key);
                full = a != shared->addresses.end() && (a->second.live >= limits.connectionsPerAddress ||
                                                        a->second.notSignedIn >= limits.unsignedPerAddress);
            }
            if (full) {
                // The connection is closed before anything is spent on it.
                socket.close(e);
            } else {
                std::make_shared<Session>(std::move(socket), *this, nextId++, std::move(address), std::move(key),
                                          counted)
                    ->start();
            }
            accept();
            return;
        }
        // Out of descriptors or a similar failure: try again a little later instead of
        // spinning on the error.
        retry.expires_after(std::chrono::milliseconds(100));
        retry.async_wait([this](Error e) {
            if (!e && !stopped) accept();
        });
    });
}

void WsServer::Impl::sweep() {
    sweeper.expires_after(SWEEP_INTERVAL);
    sweeper.async_wait([this](Error ec) {
        if (ec || stopped) return;
        auto now = SteadyClock::now();
        std::vector<std::shared_ptr<Session>> late;
        for (auto& [id, s] : sessions) {
            if (s->writeOverdue(now)) late.push_back(s);
        }
        for (auto& s : late) s->abort();
        sweep();
    });
}

WsServer::WsServer(asio::io_context& ioc, asio::ssl::context& tls, Limits limits)
    : vImpl(std::make_unique<Impl>(ioc, tls, limits)) {}

WsServer::~WsServer() = default;

void WsServer::setBackend(Backend* backend) { vImpl->backend = backend; }
void WsServer::setHttpHandler(HttpHandler handler) { vImpl->http = std::move(handler); }

unsigned short WsServer::listen(const std::string& host, unsigned short port) {
    // An address, or a host name such as localhost (its first address is used).
    Error ec;
    asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) {
        tcp::resolver resolver(vImpl->ioc);
        auto results = resolver.resolve(host, std::to_string(port));
        if (results.empty()) throw std::runtime_error("cannot resolve " + host);
        address = results.begin()->endpoint().address();
    }
    tcp::endpoint endpoint(address, port);
    vImpl->acceptor.open(endpoint.protocol());
    vImpl->acceptor.set_option(asio::socket_base::reuse_address(true));
    vImpl->acceptor.bind(endpoint);
    vImpl->acceptor.listen(asio::socket_base::max_listen_connections);
    vImpl->accept();
    vImpl->sweep();
    return vImpl->acceptor.local_endpoint().port();
}

void WsServer::stop() {
    vImpl->stopped = true;
    Error ec;
    vImpl->acceptor.close(ec);
    vImpl->retry.cancel();
    vImpl->sweeper.cancel();
    auto sessions = vImpl->sessions;
    for (auto& [id, s] : sessions) s->abort();
}

NetworkStats WsServer::stats() const {
    NetworkStats s;
    s.sessions = vImpl->shared->live;
    s.openSessions = vImpl->sessions.size();
    for (const auto& [id, session] : vImpl->sessions) session->addStats(s);
    return s;
}

void WsServer::send(ConnId conn, std::string text, bool droppable) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->send(std::move(text), droppable);
}

void WsServer::close(ConnId conn) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->close();
}

void WsServer::abort(ConnId conn) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->abort();
}

void WsServer::holdReading(ConnId conn, int64_t ms) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->holdReading(std::chrono::milliseconds(ms));
}

void WsServer::signedIn(ConnId conn) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->markSignedIn();
}

}  // namespace srv
