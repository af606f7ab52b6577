#include "TestClient.h"

#include "server/Crypto.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <array>

namespace srvtest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct TestClient::Impl {
    asio::io_context ioc;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    std::unique_ptr<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> ws;
    beast::flat_buffer buffer;
    std::deque<Json> inbox;
    bool open = false;
    bool reading = false;
    bool closed = false;
    bool paused = false;

    // Runs the loop until `done` holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            ioc.restart();
            ioc.run_one_for(deadline - now);
        }
        return true;
    }

    void startRead() {
        if (reading || closed || !open || paused) return;
        reading = true;
        ws->async_read(buffer, [this](beast::error_code ec, std::size_t) {
            reading = false;
            if (ec) {
                closed = true;
                return;
            }
            std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            Json j = Json::parse(text, nullptr, false);
            inbox.push_back(j.is_discarded() ? Json{{"_raw", text}} : j);
            startRead();
        });
    }
};

TestClient::TestClient(unsigned short port, const std::string& caFile, const std::string& path, int receiveBuffer)
    : vImpl(std::make_unique<Impl>()) {
    Impl& m = *vImpl;
    m.tls.load_verify_file(caFile);
    m.tls.set_verify_mode(asio::ssl::verify_peer);
    m.tls.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
    m.ws = std::make_unique<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(m.ioc, m.tls);
    bool done = false;
    beast::error_code result;
    auto& lowest = beast::get_lowest_layer(*m.ws);
    if (receiveBuffer > 0) {
        beast::error_code ec;
        lowest.socket().open(tcp::v4(), ec);
        lowest.socket().set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
    }
    lowest.expires_after(5s);
    lowest.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](beast::error_code ec) {
        if (ec) {
            result = ec;
            done = true;
            return;
        }
        beast::error_code nd;
        lowest.socket().set_option(tcp::no_delay(true), nd);
        m.ws->next_layer().async_handshake(asio::ssl::stream_base::client, [&](beast::error_code ec2) {
            if (ec2) {
                result = ec2;
                done = true;
                return;
            }
            lowest.expires_never();
            m.ws->async_handshake("127.0.0.1", path, [&](beast::error_code ec3) {
                result = ec3;
                done = true;
            });
        });
    });
    if (!m.runUntil([&] { return done; }, 6s) || result) return;
    m.open = true;
    m.startRead();
}

TestClient::~TestClient() { close(); }

bool TestClient::connected() const { return vImpl->open; }

void TestClient::close() {
    Impl& m = *vImpl;
    if (!m.open || m.closed) return;
    bool done = false;
    m.ws->async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
    m.runUntil([&] { return done && !m.reading; }, 2s);
    m.closed = true;
}

void TestClient::drop() {
    Impl& m = *vImpl;
    if (!m.open || m.closed) return;
    beast::error_code ec;
    beast::get_lowest_layer(*m.ws).socket().close(ec);
    m.runUntil([&] { return !m.reading; }, 1s);
    m.closed = true;
}

void TestClient::pauseReading(bool paused) {
    vImpl->paused = paused;
    if (!paused) vImpl->startRead();
}

void TestClient::sendText(const std::string& text) {
    Impl& m = *vImpl;
    if (!m.open || m.closed) return;
    bool done = false;
    auto payload = std::make_shared<std::string>(text);
    m.ws->text(true);
    m.ws->async_write(asio::buffer(*payload), [&, payload](beast::error_code ec, std::size_t) {
        if (ec) m.closed = true;
        done = true;
    });
    m.runUntil([&] { return done; }, 5s);
}

void TestClient::send(const Json& message) { sendText(message.dump()); }

std::optional<Json> TestClient::next(std::chrono::milliseconds timeout) {
    return waitFor([](const Json&) { return true; }, timeout);
}

std::optional<Json> TestClient::waitFor(const std::function<bool(const Json&)>& pred,
                                        std::chrono::milliseconds timeout) {
    Impl& m = *vImpl;
    std::optional<Json> found;
    std::size_t checked = 0;
    auto scan = [&] {
        for (; checked < m.inbox.size(); ++checked) {
            if (pred(m.inbox[checked])) {
                found = m.inbox[checked];
                m.inbox.erase(m.inbox.begin() + static_cast<long>(checked));
                return true;
            }
        }
        return m.closed;
    };
    m.runUntil(scan, timeout);
    return found;
}

std::optional<Json> TestClient::waitInfo(const std::string& info, std::chrono::milliseconds timeout) {
    return waitFor(
        [&](const Json& j) {
            return j.value("@class", "") == ".ScriptMessage" && j.contains("data") && j["data"].is_object() &&
                   j["data"].value("ServerInfo", "") == info;
        },
        timeout);
}

bool TestClient::receives(const std::function<bool(const Json&)>& pred, std::chrono::milliseconds timeout) {
    return waitFor(pred, timeout).has_value();
}

Json TestClient::request(Json message, std::chrono::milliseconds timeout) {
    std::string id = "r" + std::to_string(vNextId++);
    message["requestId"] = id;
    send(message);
    auto answer = waitFor([&](const Json& j) { return j.contains("requestId") && j["requestId"] == id; }, timeout);
    return answer ? *answer : Json{{"_timeout", true}};
}

Json TestClient::event(const std::string& key, Json attributes, std::chrono::milliseconds timeout) {
    Json m = {{"@class", ".LogEventRequest"}, {"eventKey", key}};
    for (auto& [k, v] : attributes.items()) m[k] = v;
    return request(m, timeout);
}

Json TestClient::details() { return request({{"@class", ".AccountDetailsRequest"}}); }

bool TestClient::authenticate(const std::string& secret, const std::string& authToken) {
    auto challenge = waitFor([](const Json& j) { return j.contains("nonce"); });
    if (!challenge) return false;
    send({{"@class", ".AuthenticatedConnectRequest"},
          {"hmac", srv::Crypto::hmacBase64(secret, (*challenge)["nonce"].get<std::string>())},
          {"authToken", authToken.empty() ? Json() : Json(authToken)}});
    auto ok = waitFor([](const Json& j) { return j.value("@class", "") == ".AuthenticatedConnectResponse"; });
    if (!ok || !ok->contains("sessionId")) return false;
    return waitFor([](const Json& j) { return j.contains("data") && j["data"].contains("OnConnected"); }).has_value();
}

bool TestClient::waitClosed(std::chrono::milliseconds timeout) {
    Impl& m = *vImpl;
    return m.runUntil([&] { return m.closed; }, timeout);
}

bool silentTcpIsClosed(unsigned short port, std::chrono::milliseconds timeout) {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    beast::error_code ec;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return false;
    bool closed = false;
    std::array<char, 256> buf{};
    std::function<void()> readMore = [&] {
        socket.async_read_some(asio::buffer(buf), [&](beast::error_code e, std::size_t) {
            if (e) {
                closed = true;
                return;
            }
            readMore();
        });
    };
    readMore();
    ioc.run_for(timeout);
    return closed;
}

std::pair<int, std::string> httpsGet(unsigned short port, const std::string& caFile, const std::string& target,
                                     const std::string& address) {
    namespace http = beast::http;
    asio::io_context ioc;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    tls.load_verify_file(caFile);
    tls.set_verify_mode(asio::ssl::verify_peer);
    if (address == "127.0.0.1") tls.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
    beast::ssl_stream<beast::tcp_stream> stream(ioc, tls);
    beast::get_lowest_layer(stream).expires_after(5s);
    beast::error_code ec;
    beast::get_lowest_layer(stream).connect(tcp::endpoint(asio::ip::make_address(address), port), ec);
    if (ec) return {0, ""};
    stream.handshake(asio::ssl::stream_base::client, ec);
    if (ec) return {0, ""};
    http::request<http::empty_body> req{http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1");
    http::write(stream, req, ec);
    if (ec) return {0, ""};
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res, ec);
    if (ec) return {0, ""};
    return {static_cast<int>(res.result_int()), res.body()};
}

}  // namespace srvtest
