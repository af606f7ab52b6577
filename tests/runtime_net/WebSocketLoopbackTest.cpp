// rt::WebSocket against a TLS WebSocket server on 127.0.0.1 with a throw-away authority.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/NetLoop.h"
#include "runtime/net/WebSocket.h"
#include "runtime_net/LoopbackTlsServer.h"
#include "runtime_net/TestCertificates.h"

using testnet::KeyAndCert;
using testnet::LoopbackTlsServer;
using testnet::TestCertificates;

namespace {

// Keeps what a socket reports, with open, close and error in one list so that tests can check
// their order and that none comes twice. The handlers capture this object's address, so it must
// not be moved after attach().
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::string> messages;
    int closeCode = 0;
    int pongs = 0;

    void attach(rt::WebSocket& ws) {
        ws.onOpen = [this] { events.push_back("open"); };
        ws.onMessage = [this](const std::string& t) { messages.push_back(t); };
        ws.onClose = [this](int code) {
            events.push_back("close");
            closeCode = code;
        };
        ws.onError = [this](const std::string&) { events.push_back("error"); };
        ws.onPong = [this] { pongs++; };
    }
    // Relies on 0 never being reported as a close code; even an abnormal end gives 1006.
    bool closed() const { return closeCode != 0; }
};

class WebSocketLoopback : public ::testing::Test {
protected:
    // One authority serves the whole suite, and its certificate goes to a file because the
    // client's options take a path. Each test makes its own server certificate from it.
    static void SetUpTestSuite() {
        authority = new KeyAndCert(TestCertificates::makeAuthority("brobs test authority"));
        caFile = new std::string(TestCertificates::writeTempFile("ca", authority->certPem));
    }
    static void TearDownTestSuite() {
        std::remove(caFile->c_str());
        delete authority;
        delete caFile;
    }

    // Polls client and server until `done` holds or five seconds have passed.
    bool pump(LoopbackTlsServer& server, const std::function<bool()>& done) {
        // Client and server share this thread, so both must be polled in turn: waiting on one
        // alone would stall the other. The condition is tested before the deadline, and the thread
        // sleeps only when neither side had a handler to run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (loop.poll() + server.poll() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    std::string url(const LoopbackTlsServer& server, const std::string& host = "127.0.0.1") {
        // The port is known only once the server is listening, so the server must exist before the
        // address is built.
        return "wss://" + host + ":" + std::to_string(server.port()) + "/ws/TESTKEY";
    }

    rt::WebSocket::Options trusting(const std::string& file) {
        rt::WebSocket::Options o;
        o.caFile = file;
        // Shorter than the five seconds of pump(), so a stalled handshake can be reported before
        // the test gives up.
        o.handshakeTimeoutMs = 3000;
        return o;
    }

    static KeyAndCert* authority;
    static std::string* caFile;
    // A fixture member, so it outlives the sockets that the test bodies create on it.
    rt::NetLoop loop;
};

KeyAndCert* WebSocketLoopback::authority = nullptr;
std::string* WebSocketLoopback::caFile = nullptr;

TEST_F(WebSocketLoopback, FramesEachWayPingPongAndClientClose) {
    LoopbackTlsServer server(TestCertificates::makeServer(*authority, "127.0.0.1"));
    // The prefix shows that the text came back through the server's responder.
    server.setResponder([](const std::string& t) { return std::optional<std::string>("echo:" + t); });
    rt::WebSocket ws(loop);
    Recorder rec;
    rec.attach(ws);
    ws.connect(url(server), trusting(*caFile));
    EXPECT_EQ(ws.readyState(), rt::WebSocket::CONNECTING);
    // Waits for any event, not just "open", so an early error fails the next check at once instead
    // of using up the five seconds.
    ASSERT_TRUE(pump(server, [&] { return !rec.events.empty(); }));
    ASSERT_EQ(rec.events, std::vector<std::string>{"open"});
    EXPECT_EQ(ws.readyState(), rt::WebSocket::OPEN);

    EXPECT_TRUE(ws.send("{\"a\":1}"));
    EXPECT_TRUE(ws.ping());
    // The echo and the pong are awaited together because their order is not part of the test.
    ASSERT_TRUE(pump(server, [&] { return rec.messages.size() == 1 && rec.pongs == 1; }));
    EXPECT_EQ(rec.messages[0], "echo:{\"a\":1}");

    ws.close(1000);
    EXPECT_EQ(ws.readyState(), rt::WebSocket::CLOSING);
    ASSERT_TRUE(pump(server, [&] { return rec.closed(); }));
    EXPECT_EQ(rec.closeCode, 1000);
    EXPECT_EQ(ws.readyState(), rt::WebSocket::CLOSED);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "close"}));
    // The client may report its close before the server's read has ended, so the server needs more
    // turns before its count and close code can be checked.
    ASSERT_TRUE(pump(server, [&] { return server.openConnections() == 0; }));
    EXPECT_EQ(server.lastClientCloseCode(), 1000);
    EXPECT_FALSE(ws.send("late"));
}

// Covers the two endings that the client does not negotiate itself: a close begun by the server,
// then an abort. Each uses a fresh socket on the same server and expects a single close event.
TEST_F(WebSocketLoopback, ServerCloseAndAbortAreReportedOnce) {
    LoopbackTlsServer server(TestCertificates::makeServer(*authority, "127.0.0.1"));
    {
        rt::WebSocket ws(loop);
        Recorder rec;
        rec.attach(ws);
        ws.connect(url(server), trusting(*caFile));
        // Both sides must be open: closeAll() skips a session whose WebSocket accept has not
        // finished, and the client needs its "open" event before the close.
        ASSERT_TRUE(pump(server, [&] { return server.openConnections() == 1 && !rec.events.empty(); }));
        server.closeAll(4001);
        ASSERT_TRUE(pump(server, [&] { return rec.closed(); }));
        EXPECT_EQ(rec.closeCode, 4001);
        EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "close"}));
    }
    {
        rt::WebSocket ws(loop);
        Recorder rec;
        rec.attach(ws);
        ws.connect(url(server), trusting(*caFile));
        ASSERT_TRUE(pump(server, [&] { return !rec.events.empty(); }));
        // Unlike close(), this ends without a close code from the peer, so the client reports
        // 1006, the code for an abnormal end.
        ws.abort();
        ASSERT_TRUE(pump(server, [&] { return rec.closed(); }));
        // A few more turns of the loop: nothing else may arrive.
        for (int i = 0; i < 50; ++i) loop.poll(), server.poll();
        EXPECT_EQ(rec.closeCode, 1006);
        EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "close"}));
    }
}

// Each case breaks one condition only. The first certificate names the right host but is signed by
// an authority outside the trusted file. The second is signed by the trusted authority but names
// "backend.example", while the client connects to 127.0.0.1.
TEST_F(WebSocketLoopback, RefusesUnknownAuthorityAndWrongHostName) {
    KeyAndCert stranger = TestCertificates::makeAuthority("unknown authority");
    struct Case {
        const char* name;
        KeyAndCert serverCert;
    };
    std::vector<Case> cases = {
        {"unknown authority", TestCertificates::makeServer(stranger, "127.0.0.1")},
        {"wrong host name", TestCertificates::makeServer(*authority, "backend.example")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackTlsServer server(c.serverCert);
        rt::WebSocket ws(loop);
        Recorder rec;
        rec.attach(ws);
        std::string errorText;
        // Replaces the handler set by attach(), so it must come after it and has to record the
        // event itself.
        ws.onError = [&](const std::string& t) {
            errorText = t;
            rec.events.push_back("error");
        };
        ws.connect(url(server), trusting(*caFile));
        ASSERT_TRUE(pump(server, [&] { return rec.closed(); }));
        EXPECT_EQ(rec.events, (std::vector<std::string>{"error", "close"}));
        EXPECT_EQ(rec.closeCode, 1006);
        EXPECT_NE(errorText.find("TLS"), std::string::npos) << errorText;
        // The client gives up during TLS, before any WebSocket request, so the server never counts
        // the connection as open.
        EXPECT_EQ(server.openConnections(), 0);
    }
}

// The loop is never polled: bad arguments must throw from the call itself, not arrive later
// through onError.
TEST(WebSocket, RefusesPlainAddressesAndUnsendableCloseCodes) {
    rt::NetLoop loop;
    rt::WebSocket ws(loop);
    EXPECT_THROW(ws.connect("ws://127.0.0.1:1/"), std::invalid_argument);
    EXPECT_THROW(ws.connect("wss://"), std::invalid_argument);
    // 1005, 1006 and 1015 are only reported locally and may not be sent. 999 and 5000 lie just
    // outside the range of close codes, and 2000 is in a part of it not open to applications. 4999
    // below is the highest code accepted.
    for (int code : {1005, 1006, 1015, 999, 2000, 5000}) {
        EXPECT_THROW(ws.close(code), std::invalid_argument) << code;
    }
    EXPECT_TRUE(rt::WebSocket::isSendableCloseCode(1000));
    EXPECT_TRUE(rt::WebSocket::isSendableCloseCode(4999));
}

// A valid address with nobody listening must not throw: the failure arrives through the loop, as
// an error followed by a close with 1006.
TEST(WebSocket, ConnectionRefusedIsAnErrorThenAClose) {
    rt::NetLoop loop;
    rt::WebSocket ws(loop);
    Recorder rec;
    rec.attach(ws);
    // Port 1 on the loopback address has no listener.
    ws.connect("wss://127.0.0.1:1/");
    // There is no server to poll here, so the test turns the client's loop itself. If the deadline
    // passes, the loop ends and the checks below fail instead of the test hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!rec.closed() && std::chrono::steady_clock::now() < deadline) {
        if (loop.poll() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rec.events, (std::vector<std::string>{"error", "close"}));
    EXPECT_EQ(rec.closeCode, 1006);
}

}  // namespace
