/*
 * Lets a test talk to the local server over a TLS WebSocket, on the test's own thread: messages
 * move only while a call here runs the io_context. Each text that arrives is parsed and queued in
 * an inbox, and a waiting call takes out the first message that fits and leaves the others for
 * later calls. Requests are matched to answers by an id, so pushed messages may arrive in between.
 * Further helpers, each with an io_context of its own, hold plain TCP connections that send
 * nothing, or make one HTTPS request.
 */
#include "TestClient.h"

#include "server/Crypto.h"

#include "wss/Stream.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <array>
#include <vector>

namespace srvtest {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using wss::Error;

// State shared by the calls and the handlers they start. The io_context and the TLS context are
// declared before the stream that uses them, so they are destroyed after it.
struct TestClient::Impl {
    asio::io_context ioc;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    std::unique_ptr<wss::Stream> ws;
    std::deque<Json> inbox;
    // Set once the WebSocket handshake succeeds and not cleared again; the end of the connection
    // is marked by `closed`.
    bool open = false;
    bool reading = false;
    bool closed = false;
    bool paused = false;

    // Runs the loop until `done` holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // zero timeout.
        while (!done()) {
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            // An io_context that has run out of work counts as stopped and would return at once
            // from later runs until it is restarted.
            ioc.restart();
            // One handler at a time, so that the condition is tested again after each.
            ioc.run_one_for(deadline - now);
        }
        return true;
    }

    void startRead() {
        // Keeps at most one read under way, whoever calls: the constructor, the read's own handler
        // or the end of a pause.
        if (reading || closed || !open || paused) return;
        reading = true;
        ws->asyncRead([this](const Error& ec, std::string text) {
            reading = false;
            // An orderly close by the server also ends the read with an error. Messages queued
            // before it stay in the inbox.
            if (ec) {
                closed = true;
                return;
            }
            // Parsing without exceptions: a text that is not JSON, such as abc, is queued as
            // {"_raw": "abc"} for the test to inspect.
            Json j = Json::parse(text, nullptr, false);
            inbox.push_back(j.is_discarded() ? Json{{"_raw", text}} : j);
            startRead();
        });
    }
};

TestClient::TestClient(unsigned short port, const std::string& caFile, const std::string& path, int receiveBuffer,
                       const std::string& sourceAddress)
    : vImpl(std::make_unique<Impl>()) {
    Impl& m = *vImpl;
    m.tls.load_verify_file(caFile);
    m.ws = std::make_unique<wss::Stream>(m.ioc, m.tls);
    m.ws->verifyPeer("127.0.0.1");
    bool done = false;
    Error result;
    // Options and a source address need an open socket, so it is opened here ahead of the connect.
    // The buffer size is set before connecting because TCP settles its window scaling then. Port 0
    // lets the system choose a free port.
    if (receiveBuffer > 0 || !sourceAddress.empty()) {
        Error ec;
        m.ws->socket().open(tcp::v4(), ec);
        if (receiveBuffer > 0) m.ws->socket().set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
        if (!sourceAddress.empty()) m.ws->socket().bind(tcp::endpoint(asio::ip::make_address(sourceAddress), 0), ec);
    }
    // Covers the TCP connect and the TLS handshake; it is lifted after them so that it can't cut
    // off a connection that stays idle later. The wait below is a second longer, which lets this
    // limit report first.
    m.ws->expiresAfter(5s);
    m.ws->asyncConnect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](const Error& ec) {
        if (ec) {
            result = ec;
            done = true;
            return;
        }
        m.ws->setNoDelay();
        m.ws->asyncTlsHandshake(wss::Stream::Side::Client, [&](const Error& ec2) {
            if (ec2) {
                result = ec2;
                done = true;
                return;
            }
            m.ws->expiresNever();
            m.ws->asyncHandshake("127.0.0.1", path, [&](const Error& ec3) {
                result = ec3;
                done = true;
            });
        });
    });
    // A failure does not throw: `open` stays false, which connected() reports, and sending or
    // closing then does nothing.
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
    m.ws->asyncClose(1000, {}, [&](const Error&) { done = true; });
    // Waits for the pending read as well as the close, because the read's handler still uses this
    // state.
    m.runUntil([&] { return done && !m.reading; }, 2s);
    m.closed = true;
}

void TestClient::drop() {
    Impl& m = *vImpl;
    if (!m.open || m.closed) return;
    // Ends the connection without the WebSocket closing handshake, unlike close().
    m.ws->closeSocket();
    m.runUntil([&] { return !m.reading; }, 1s);
    m.closed = true;
}

void TestClient::pauseReading(bool paused) {
    // A read already under way still delivers its one message; after that, data stays in the
    // socket until reading resumes.
    vImpl->paused = paused;
    if (!paused) vImpl->startRead();
}

void TestClient::sendText(const std::string& text) {
    Impl& m = *vImpl;
    if (!m.open || m.closed) return;
    bool done = false;
    // The handler shares ownership of the text, so the buffer lives as long as the write that
    // reads from it.
    auto payload = std::make_shared<std::string>(text);
    m.ws->asyncWrite(*payload, [&, payload](const Error& ec) {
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
    // Kept between scans, so the predicate sees each message once. With A, B and C queued and B
    // wanted, B is returned and A and C stay in their order.
    std::size_t checked = 0;
    auto scan = [&] {
        for (; checked < m.inbox.size(); ++checked) {
            if (pred(m.inbox[checked])) {
                found = m.inbox[checked];
                m.inbox.erase(m.inbox.begin() + static_cast<long>(checked));
                return true;
            }
        }
        // Reached only after the whole inbox was searched, so a message that came before the close
        // is still found, and a closed connection ends the wait early.
        return m.closed;
    };
    m.runUntil(scan, timeout);
    return found;
}

std::optional<Json> TestClient::waitInfo(const std::string& info, std::chrono::milliseconds timeout) {
    return waitFor(
        [&](const Json& j) {
            // The type of `data` is checked first because value() throws on anything but an
            // object.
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
    // Also the answer when the connection closes first. It holds neither `error` nor `scriptData`,
    // so a missing `error` alone doesn't show that the request succeeded.
    return answer ? *answer : Json{{"_timeout", true}};
}

Json TestClient::event(const std::string& key, Json attributes, std::chrono::milliseconds timeout) {
    Json m = {{"@class", ".LogEventRequest"}, {"eventKey", key}};
    // The attributes go beside `@class` and `eventKey` at the top level, not in an object of their
    // own.
    for (auto& [k, v] : attributes.items()) m[k] = v;
    return request(m, timeout);
}

Json TestClient::details() { return request({{"@class", ".AccountDetailsRequest"}}); }

// The order is fixed: the server's nonce, our HMAC of it keyed with the secret, a response with a
// session id, then the OnConnected message. An empty token is sent as null. A step that fails or
// times out gives false.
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
    // Reading goes on during the wait and is what notices the server's close, so a paused client
    // does not see it. Messages that arrive meanwhile are queued.
    return m.runUntil([&] { return m.closed; }, timeout);
}

bool silentTcpIsClosed(unsigned short port, std::chrono::milliseconds timeout) {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    Error ec;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    // A connection that was never made doesn't count as one the server closed.
    if (ec) return false;
    bool closed = false;
    std::array<char, 256> buf{};
    // A named function, so that each finished read can start the next: bytes from the server are
    // discarded and only an error counts as the close.
    std::function<void()> readMore = [&] {
        socket.async_read_some(asio::buffer(buf), [&](Error e, std::size_t) {
            if (e) {
                closed = true;
                return;
            }
            readMore();
        });
    };
    readMore();
    // Returns early once a read fails, as no work is left; otherwise it runs for the full timeout.
    ioc.run_for(timeout);
    return closed;
}

struct SilentConnections::Impl {
    asio::io_context ioc;
    std::vector<std::unique_ptr<tcp::socket>> sockets;
    std::vector<std::array<char, 64>> buffers;
    int closed = 0;
};

SilentConnections::SilentConnections(unsigned short port, const std::string& sourceAddress, int count)
    : vImpl(std::make_unique<Impl>()) {
    Impl& m = *vImpl;
    // Sized once before any read starts: growing the vector later could move the buffers that
    // pending reads write to.
    m.buffers.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<tcp::socket>(m.ioc);
        Error ec;
        socket->open(tcp::v4(), ec);
        socket->bind(tcp::endpoint(asio::ip::make_address(sourceAddress), 0), ec);
        socket->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        if (ec) {
            // A failed connect counts as closed because its socket is still added to the list.
            // With ten sockets, one failed and three closed by the server, stillOpen() gives 10 -
            // 4 = 6.
            ++m.closed;
        } else {
            // A read ends when the server closes the connection (it never sends anything).
            socket->async_read_some(asio::buffer(m.buffers[static_cast<std::size_t>(i)]),
                                    [&m](Error, std::size_t) { ++m.closed; });
        }
        m.sockets.push_back(std::move(socket));
    }
}

SilentConnections::~SilentConnections() {
    for (auto& s : vImpl->sockets) {
        Error ec;
        s->close(ec);
    }
    // Lets the handlers of the cancelled reads run while the counter they change still exists.
    vImpl->ioc.run_for(200ms);
}

int SilentConnections::stillOpen(std::chrono::milliseconds wait) {
    vImpl->ioc.restart();
    vImpl->ioc.run_for(wait);
    return static_cast<int>(vImpl->sockets.size()) - vImpl->closed;
}

std::pair<int, std::string> httpsGet(unsigned short port, const std::string& caFile, const std::string& target,
                                     const std::string& address) {
    asio::io_context ioc;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    tls.load_verify_file(caFile);
    wss::Stream stream(ioc, tls);
    // The local certificate names only 127.0.0.1 and localhost: another address is checked
    // against the authority alone.
    stream.verifyPeer(address == "127.0.0.1" ? address : std::string());
    stream.expiresAfter(5s);
    // Status 0 with an empty body is the result when the connect, the TLS handshake or the request
    // fails.
    std::pair<int, std::string> out{0, ""};
    stream.asyncConnect(tcp::endpoint(asio::ip::make_address(address), port), [&](const Error& ec) {
        if (ec) return;
        stream.asyncTlsHandshake(wss::Stream::Side::Client, [&](const Error& ec2) {
            if (ec2) return;
            stream.asyncGet("127.0.0.1", target, [&](const Error& ec3, const wss::HttpResponse& res) {
                if (!ec3) out = {res.status, res.body};
            });
        });
    });
    // Blocks until the chain of handlers ends, so they can refer to the locals here. It has no
    // timeout of its own and relies on the stream's limit of five seconds.
    ioc.run();
    return out;
}

}  // namespace srvtest
