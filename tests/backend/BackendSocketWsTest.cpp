// The keep-alive and the event mapping of the WebSocket connection, on a stand-in for the
// runtime socket and a virtual clock.
#include <gtest/gtest.h>

#include "backend/BackendClient.h"
#include "backend/BackendTestKit.h"
#include "backend/sockets/BackendSocketWs.h"
#include "runtime/net/NetLoop.h"
#include "runtime/net/WebSocket.h"

namespace {

// Records the calls and changes its state, without any network. Connection events occur when a
// test calls open(), closed() or a callback directly, which puts their order under the test's
// control.
class StandInWebSocket : public rt::WebSocket {
public:
    explicit StandInWebSocket(rt::NetLoop& loop) : rt::WebSocket(loop) {}
    void connect(const std::string& u, const Options& o) override {
        url = u;
        options = o;
        state = CONNECTING;
    }
    bool send(const std::string& text) override {
        if (state != OPEN) return false;
        sent.push_back(text);
        return true;
    }
    // The ping is counted even when the socket is not open, so a stray ping after a loss would be
    // seen.
    bool ping(const std::string&) override {
        pings++;
        return state == OPEN;
    }
    // Closing only moves to CLOSING; the close report waits until the test calls closed(). Codes
    // are kept apart from the abort count, so a test can tell an orderly close from a dropped
    // connection.
    void close(int code, const std::string&) override {
        closes.push_back(code);
        state = CLOSING;
    }
    void abort() override {
        aborts++;
        state = CLOSING;
    }
    ReadyState readyState() const override { return state; }

    void open() {
        // The state changes before the callback because the code under test pings from within
        // onOpen and must find the socket open.
        state = OPEN;
        onOpen();
    }
    void closed(int code) {
        state = CLOSED;
        onClose(code);
    }

    std::string url;
    Options options;
    ReadyState state = CLOSED;
    std::vector<std::string> sent;
    std::vector<int> closes;
    int pings = 0;
    int aborts = 0;
};

// Member order matters: the loop and the clock are declared before the socket, so they exist when
// it is built and outlive it on destruction. The lambdas capture this, so a rig must stay where it
// was created.
struct SocketRig {
    rt::NetLoop loop;
    backendtest::VirtualScheduler clock;
    StandInWebSocket* ws = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> logs;
    backend::BackendSocketWs socket{[this](const std::string& l) { logs.push_back(l); }, clock, "/tmp/ca.pem",
                                    [this] {
                                        auto made = std::make_unique<StandInWebSocket>(loop);
                                        ws = made.get();
                                        return made;
                                    }};

    // The four callbacks append to one list, so a test can check their order as well as their
    // number.
    void connect() {
        socket.Connect(
            "wss://127.0.0.1:8443/ws/K", [this] { events.push_back("open"); }, [this] { events.push_back("close"); },
            [this](const std::string& t) { events.push_back("message:" + t); },
            [this](const std::string& t) { events.push_back("error:" + t); });
    }
};

TEST(BackendSocketWs, PingsEveryTenSecondsWhilePongsCome) {
    SocketRig rig;
    rig.connect();
    EXPECT_EQ(rig.ws->options.caFile, "/tmp/ca.pem");
    EXPECT_FALSE(rig.socket.Connected());
    rig.ws->open();
    EXPECT_EQ(rig.events, std::vector<std::string>{"open"});
    EXPECT_TRUE(rig.socket.Connected());
    EXPECT_EQ(rig.ws->pings, 1);  // at once
    for (int i = 0; i < 3; ++i) {
        // The pong has to arrive before the next tick, or that tick drops the connection. With it,
        // 9999 ms bring no ping and one more millisecond does: the count goes from 1 to 2, 3 and
        // 4.
        rig.ws->onPong();
        rig.clock.advance(9999);
        EXPECT_EQ(rig.ws->pings, 1 + i);
        rig.clock.advance(1);
        EXPECT_EQ(rig.ws->pings, 2 + i);
    }
    EXPECT_EQ(rig.ws->aborts, 0);
    EXPECT_TRUE(rig.socket.Send("{}"));
    rig.ws->onMessage("{\"a\":1}");
    EXPECT_EQ(rig.events.back(), "message:{\"a\":1}");
}

TEST(BackendSocketWs, NoPongDropsTheConnectionAsALoss) {
    SocketRig rig;
    rig.connect();
    rig.ws->open();
    // The ping sent on opening got no pong, so the tick at ten seconds aborts instead of pinging
    // again.
    rig.clock.advance(10000);
    EXPECT_EQ(rig.ws->aborts, 1);
    EXPECT_TRUE(rig.ws->closes.empty());  // no close code is sent for a dead peer
    // An abnormal close reaches the error callback with code 1006, not the close callback.
    rig.ws->closed(rt::WebSocket::CLOSE_ABNORMAL);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"open", "error:1006"}));
    // The keep-alive stops with the connection: a minute later the ping count is still the 1 from
    // opening.
    rig.clock.advance(60000);
    EXPECT_EQ(rig.ws->pings, 1);
}

TEST(BackendSocketWs, CloseCodesAndOneReportPerConnection) {
    {
        SocketRig rig;
        rig.connect();
        rig.ws->open();
        // A close asked for by the caller uses the normal code 1000 and is reported as "close".
        rig.socket.Disconnect();
        EXPECT_EQ(rig.ws->closes, std::vector<int>{1000});
        rig.ws->onError("read: reset");  // the runtime socket's error comes before its close
        rig.ws->closed(1000);
        // The first close has already been reported, so a second one for the same connection, even
        // with a loss code, adds no event.
        rig.ws->closed(1006);
        EXPECT_EQ(rig.events, (std::vector<std::string>{"open", "close"}));
        EXPECT_FALSE(rig.socket.Connected());
    }
    {
        SocketRig rig;
        rig.connect();
        rig.ws->open();
        // The runtime socket's log lines go to the logger with a "log:" or "error:" prefix and do
        // not appear as connection events.
        rig.ws->onLog("open");
        rig.ws->onLogError("TLS handshake failed");
        rig.ws->closed(1006);
        EXPECT_EQ(rig.events, (std::vector<std::string>{"open", "error:1006"}));
        EXPECT_EQ(rig.logs, (std::vector<std::string>{"log:open", "error:TLS handshake failed"}));
    }
}

TEST(BackendSocketWs, BadAddressIsReportedAsALoss) {
    rt::NetLoop loop;
    backendtest::VirtualScheduler clock;
    std::vector<std::string> events;
    // This test uses the real runtime socket, since the address check is under test, and a null
    // logger, which the socket must tolerate.
    backend::BackendSocketWs socket(nullptr, clock, "", [&] { return std::make_unique<rt::WebSocket>(loop); });
    socket.Connect(
        "ws://127.0.0.1/plain", [&] { events.push_back("open"); }, [&] { events.push_back("close"); },
        [](const std::string&) {}, [&](const std::string& t) { events.push_back("error:" + t); });
    // The failure is not reported from inside Connect but through the scheduler, so the caller's
    // code is not re-entered before Connect returns. Advancing by 0 ms is enough to deliver it.
    EXPECT_TRUE(events.empty());
    clock.advance(0);
    EXPECT_EQ(events, std::vector<std::string>{"error:1006"});
}

TEST(BackendSocketWs, ClientGoesWithAnOpenConnectionAndItsOwnClock) {
    rt::NetLoop loop;
    StandInWebSocket* ws = nullptr;
    auto clock = std::make_shared<backendtest::VirtualScheduler>();
    // The weak pointer watches the clock without keeping it alive, so its expiry shows when the
    // last owner has let go.
    std::weak_ptr<backendtest::VirtualScheduler> clockAlive = clock;
    {
        // The raw pointer is taken before the shared one is moved into the client. The socket
        // factory uses it so as not to become a second owner, which would keep the clock alive.
        auto* scheduler = clock.get();
        backend::BackendClient client(std::move(clock), [&](backend::BackendSocket::Logger logger) {
            return std::make_unique<backend::BackendSocketWs>(logger, *scheduler, "", [&] {
                auto made = std::make_unique<StandInWebSocket>(loop);
                ws = made.get();
                return made;
            });
        });
        client.setUrl("wss://127.0.0.1:8443/ws/K").connect();
        ws->open();  // a keep-alive timer is now armed
        EXPECT_EQ(ws->pings, 1);
    }
    // Destroying the client with a timer still armed must release the clock too; a callback or
    // socket holding on to it would keep this pointer from expiring.
    EXPECT_TRUE(clockAlive.expired());
}

}  // namespace
