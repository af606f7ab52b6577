#include "server/WsServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <unordered_map>

namespace srv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WsServer::Impl {
    asio::io_context& ioc;
    asio::ssl::context& tls;
    Limits limits;
    Backend* backend = nullptr;
    HttpHandler http;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    ConnId nextId = 1;
    std::unordered_map<ConnId, std::shared_ptr<Session>> sessions;
    bool stopped = false;

    Impl(asio::io_context& io, asio::ssl::context& ctx, Limits l)
        : ioc(io), tls(ctx), limits(l), acceptor(io), retry(io) {}
    void accept(WsServer& owner);
};

class WsServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, WsServer::Impl& server, ConnId id)
        : vServer(server), vId(id), vWs(std::move(socket), server.tls) {}

    void start() {
        beast::get_lowest_layer(vWs).expires_after(std::chrono::seconds(10));
        vWs.next_layer().async_handshake(asio::ssl::stream_base::server,
                                         [self = shared_from_this()](beast::error_code ec) { self->onHandshake(ec); });
    }

    void send(std::string text) {
        if (!vOpen || vClosing) return;
        if (vQueue.size() >= vServer.limits.maxQueuedMessages) {
            // The client does not read what it is sent: it is dropped. The socket is shut
            // at once; the write in flight then fails and the end is reported.
            vClosing = true;
            shutdown();
            return;
        }
        vQueue.push_back(std::move(text));
        if (!vWriting) write();
    }

    void close() {
        if (!vOpen || vClosing) return;
        vClosing = true;
        if (!vWriting) closeNow();
    }

    void shutdown() {
        beast::error_code ec;
        beast::get_lowest_layer(vWs).socket().close(ec);
    }

private:
    void onHandshake(beast::error_code ec) {
        if (ec) return;
        vParser.emplace();
        vParser->header_limit(8 * 1024);
        vParser->body_limit(4 * 1024);
        http::async_read(vWs.next_layer(), vBuffer, *vParser,
                         [self = shared_from_this()](beast::error_code e, std::size_t) { self->onRequest(e); });
    }

    void onRequest(beast::error_code ec) {
        if (ec) return;
        auto req = vParser->release();
        std::string target(req.target());
        if (!websocket::is_upgrade(req)) {
            answerHttp(req, target);
            return;
        }
        if (target.rfind("/ws/", 0) != 0) {
            HttpAnswer a{404, R"({"error":"not found"})"};
            respond(req, a);
            return;
        }
        vApiKey = target.substr(4);
        beast::get_lowest_layer(vWs).expires_never();
        vWs.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        vWs.read_message_max(vServer.limits.maxFrameBytes);
        vWs.async_accept(req, [self = shared_from_this()](beast::error_code e) { self->onAccept(e); });
    }

    void answerHttp(const http::request<http::string_body>& req, const std::string& target) {
        HttpAnswer a;
        if (req.method() == http::verb::get && vServer.http) a = vServer.http(target);
        if (a.body.empty()) a.body = R"({"error":"not found"})";
        respond(req, a);
    }

    void respond(const http::request<http::string_body>& req, const HttpAnswer& a) {
        auto res =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(a.status), req.version());
        res->set(http::field::content_type, "application/json");
        res->keep_alive(false);
        res->body() = a.body;
        res->prepare_payload();
        http::async_write(vWs.next_layer(), *res, [self = shared_from_this(), res](beast::error_code, std::size_t) {
            self->vWs.next_layer().async_shutdown([self](beast::error_code) { self->shutdown(); });
        });
    }

    void onAccept(beast::error_code ec) {
        if (ec || vServer.stopped || !vServer.backend) return;
        vOpen = true;
        vServer.sessions[vId] = shared_from_this();
        vServer.backend->onOpen(vId, vApiKey);
        read();
    }

    void read() {
        if (vReading || !vOpen) return;
        vReading = true;
        vWs.async_read(vBuffer, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        vReading = false;
        if (ec) {
            finish();
            return;
        }
        std::string text = beast::buffers_to_string(vBuffer.data());
        vBuffer.consume(vBuffer.size());
        if (vServer.backend) vServer.backend->onText(vId, text);
        // Requests are answered as they are read; while too many answers wait to be
        // written, the connection is not read further.
        if (vQueue.size() < vServer.limits.maxPendingRequests) read();
    }

    void write() {
        vWriting = true;
        vWs.text(true);
        vWs.async_write(asio::buffer(vQueue.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onWrite(ec); });
    }

    void onWrite(beast::error_code ec) {
        vWriting = false;
        if (ec) {
            finish();
            return;
        }
        vQueue.pop_front();
        if (!vQueue.empty()) {
            write();
        } else if (vClosing) {
            closeNow();
        }
        if (!vClosing && vOpen && vQueue.size() < vServer.limits.maxPendingRequests) read();
    }

    void closeNow() {
        vWs.async_close(websocket::close_code::normal,
                        [self = shared_from_this()](beast::error_code) { self->finish(); });
    }

    // Reports the end of the connection once.
    void finish() {
        if (!vOpen) return;
        vOpen = false;
        auto keep = shared_from_this();
        vServer.sessions.erase(vId);
        if (vServer.backend) vServer.backend->onClosed(vId);
        shutdown();
    }

    WsServer::Impl& vServer;
    ConnId vId;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> vWs;
    beast::flat_buffer vBuffer;
    std::optional<http::request_parser<http::string_body>> vParser;
    std::string vApiKey;
    std::deque<std::string> vQueue;
    bool vOpen = false;
    bool vClosing = false;
    bool vWriting = false;
    bool vReading = false;
};

void WsServer::Impl::accept(WsServer& owner) {
    acceptor.async_accept(asio::make_strand(ioc), [this, &owner](beast::error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (!ec) {
            std::make_shared<Session>(std::move(socket), *this, nextId++)->start();
            accept(owner);
            return;
        }
        // Out of descriptors or a similar failure: try again a little later instead of
        // spinning on the error.
        retry.expires_after(std::chrono::milliseconds(100));
        retry.async_wait([this, &owner](beast::error_code e) {
            if (!e && !stopped) accept(owner);
        });
    });
}

WsServer::WsServer(asio::io_context& ioc, asio::ssl::context& tls, Limits limits)
    : vImpl(std::make_unique<Impl>(ioc, tls, limits)) {}

WsServer::~WsServer() = default;

void WsServer::setBackend(Backend* backend) { vImpl->backend = backend; }
void WsServer::setHttpHandler(HttpHandler handler) { vImpl->http = std::move(handler); }

unsigned short WsServer::listen(const std::string& host, unsigned short port) {
    // An address, or a host name such as localhost (its first address is used).
    beast::error_code ec;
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
    vImpl->accept(*this);
    return vImpl->acceptor.local_endpoint().port();
}

void WsServer::stop() {
    vImpl->stopped = true;
    beast::error_code ec;
    vImpl->acceptor.close(ec);
    vImpl->retry.cancel();
    auto sessions = vImpl->sessions;
    for (auto& [id, s] : sessions) s->shutdown();
}

void WsServer::send(ConnId conn, std::string text) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->send(std::move(text));
}

void WsServer::close(ConnId conn) {
    auto it = vImpl->sessions.find(conn);
    if (it != vImpl->sessions.end()) it->second->close();
}

}  // namespace srv
