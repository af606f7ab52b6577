// What one client may take of the server: its requests and the database writes they cause,
// the disk (the write-ahead log), connections per address and within the process's limit
// of open files, and the messages waiting for it when it does not read.
#include "ServerHarness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "support/LocalBackend.h"

namespace srvtest {
namespace {

bool tooFast(const Json& answer) {
    return answer.contains("error") && answer["error"].value("request", "") == "TOO_FAST";
}

Json swapOf(TestClient& c) {
    Json characters = c.details()["scriptData"]["Characters"];
    std::vector<std::string> codes;
    for (auto& [code, piece] : characters.items()) codes.push_back(code);
    return {{"@class", ".LogEventRequest"}, {"eventKey", "Char_SwapPos"}, {"cCode1", codes[0]}, {"cCode2", codes[1]}};
}

TEST(BackendLimits, AFloodOfRequestsIsAnsweredTooFastAndWritesCountMore) {
    ServerHarness server([](srv::ServerSettings& s) {
        s.requestsPerSecond = 10;
        s.requestBurst = 20;
        s.writeCost = 4;
    });
    auto flooder = server.guest("UI_FLOODER00001");
    auto bystander = server.guest("UI_BYSTANDER001");
    Json swap = swapOf(*flooder);  // spends one request of the allowance

    // Every request of the flood is answered: done, or refused as too fast (after a refusal
    // the next request waits until the allowance has refilled enough for it).
    constexpr int FLOOD = 30;
    auto started = std::chrono::steady_clock::now();
    int done = 0, refused = 0;
    for (int i = 0; i < FLOOD; ++i) {
        Json answer = flooder->request(swap);
        ASSERT_FALSE(answer.contains("_timeout")) << i;
        if (tooFast(answer)) {
            ++refused;
        } else {
            EXPECT_FALSE(answer.contains("error")) << answer.dump();
            ++done;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The burst holds 19 requests after the first, a write costs 4: about five writes, and
    // one more for each 0.4 s the flood lasted.
    EXPECT_GE(done, 4);
    EXPECT_LE(done, 6 + static_cast<int>(seconds * 10 / 4)) << seconds << " s";
    EXPECT_EQ(done + refused, FLOOD);
    // Another player is served as usual; the flooder too once its allowance has refilled.
    EXPECT_TRUE(bystander->details().contains("userId"));
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(flooder->request(swap).contains("error"));
    // A request that reads only costs one: several pass where a write would not.
    std::this_thread::sleep_for(1200ms);
    int reads = 0;
    auto readsStarted = std::chrono::steady_clock::now();
    while (reads < 200 && flooder->details().contains("userId")) ++reads;
    double readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - readsStarted).count();
    EXPECT_GE(reads, 10);
    // The allowance refilled for at most 1.8 s (twelve reads' worth is below the burst's
    // twenty) and goes on refilling at ten a second while the reads last.
    EXPECT_LT(reads, 20 + static_cast<int>(readSeconds * 10) + 2) << readSeconds << " s";
}

// A Ping of about `bytes` bytes.
Json pingOf(std::size_t bytes) {
    return {{"@class", ".LogEventRequest"}, {"eventKey", "Ping"}, {"pad", std::string(bytes - 80, 'x')}};
}

TEST(BackendLimits, ARequestCostsItsAllowanceByItsSizeAndAFloodIsReadNoFasterThanItRefills) {
    ServerHarness server([](srv::ServerSettings& s) {
        s.requestsPerSecond = 2;
        s.requestBurst = 30;
        s.maxFrameBytes = 64 * 1024;  // frames larger than the game's, read once signed in
    });
    auto c = server.guest("UI_BIGFRAMES001");
    // A request counts once for each KB begun: 16 and 14 of the 30, then the allowance is spent.
    EXPECT_FALSE(c->request(pingOf(16 * 1024)).contains("error"));
    EXPECT_FALSE(c->request(pingOf(14 * 1024)).contains("error"));
    Json refused = c->request(pingOf(200));
    EXPECT_TRUE(tooFast(refused)) << refused.dump();
    // What comes meanwhile waits in the network and is handled as the allowance refills,
    // instead of being read only to be refused.
    std::vector<std::string> ids;
    for (int i = 0; i < 6; ++i) {
        Json ping = pingOf(200);
        ids.push_back("held" + std::to_string(i));
        ping["requestId"] = ids.back();
        c->send(ping);
    }
    int handled = 0;
    for (const std::string& id : ids) {
        auto answer = c->waitFor([&](const Json& j) { return j.value("requestId", "") == id; }, 5s);
        ASSERT_TRUE(answer) << id;
        if (!answer->contains("error")) ++handled;
    }
    EXPECT_GE(handled, 3);
    // Another player is served as usual.
    EXPECT_TRUE(server.guest("UI_BIGFRAMES002")->details().contains("userId"));
}

TEST(BackendLimits, BeforeItsSignInAConnectionSendsSmallFramesUnderASmallAllowance) {
    ServerHarness server;
    // A frame above the limit before the sign-in ends the connection; one within it is answered.
    {
        auto c = server.connect();
        EXPECT_EQ(c->request(pingOf(4000))["error"]["authentication"], "NOTAUTHORIZED");
        c->send(pingOf(5000));
        EXPECT_TRUE(c->waitClosed());
    }
    // The allowance: the challenge's answer and seven more small requests, then the rest are
    // refused; a sign-in goes through once it has refilled.
    {
        auto c = server.connect();
        int refused = 0;
        for (int i = 0; i < 10; ++i) refused += tooFast(c->request({{"@class", ".AccountDetailsRequest"}})) ? 1 : 0;
        EXPECT_GE(refused, 1);
        Json in = c->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "UI_SMALLFRAMES1"}}, 5s);
        EXPECT_TRUE(in.contains("userId")) << in.dump();
        // Once signed in, frames as large as the game's with a wide margin are read (its
        // largest is under 1 KB), and a larger one ends the connection too.
        EXPECT_FALSE(c->request(pingOf(4000)).contains("error"));
        c->send(pingOf(5000));
        EXPECT_TRUE(c->waitClosed());
    }
}

TEST(BackendLimits, TheWriteAheadLogStaysUnderItsLimitDuringAWriteFlood) {
    constexpr std::uintmax_t LIMIT = 2u << 20;
    ServerHarness server([](srv::ServerSettings& s) {
        s.requestsPerSecond = 1e6;
        s.requestBurst = 1000000;
        s.exemptLoopback = true;
        s.journalLimitMb = 2;
    });
    const std::filesystem::path wal = server.dataDir() / "backend.db-wal";
    constexpr int FLOODERS = 3;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<Json> swaps;
    for (int i = 0; i < FLOODERS; ++i) {
        clients.push_back(server.guest("UI_WALFLOOD0000" + std::to_string(i)));
        swaps.push_back(swapOf(*clients.back()));
    }
    // Each flooder keeps 32 writes in flight, while the log's size is watched.
    std::atomic<bool> over{false};
    std::atomic<int> writes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < FLOODERS; ++i) {
        threads.emplace_back([&, i] {
            TestClient& c = *clients[static_cast<std::size_t>(i)];
            Json swap = swaps[static_cast<std::size_t>(i)];
            int sent = 0;
            while (!over) {
                for (int k = 0; k < 32; ++k) {
                    swap["requestId"] = "w" + std::to_string(sent++);
                    c.send(swap);
                }
                for (int k = 0; k < 32; ++k) {
                    auto answer = c.waitFor([](const Json& j) { return j.contains("requestId"); });
                    if (!answer) return;
                    if (!answer->contains("error")) ++writes;
                }
            }
        });
    }
    // The flood lasts until it wrote enough to pass the limit many times over (a few seconds;
    // longer on a slow machine or in a sanitizer build).
    std::uintmax_t largest = 0;
    auto end = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < end && writes.load() <= 3000) {
        std::error_code ec;
        largest = std::max(largest, std::filesystem::file_size(wal, ec));
        std::this_thread::sleep_for(2ms);
    }
    over = true;
    for (auto& t : threads) t.join();
    EXPECT_GT(writes.load(), 3000);  // a flood, not a trickle
    // A write that finds the log over its limit starts it again: it passes the limit by one
    // write at most.
    EXPECT_LE(largest, LIMIT + (128u << 10)) << writes.load() << " writes";
    server.stop();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.dataDir() / "backend.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A guest signed in from another loopback address (the server sees that address).
std::unique_ptr<TestClient> guestFrom(ServerHarness& server, const std::string& address, const std::string& device) {
    auto c = std::make_unique<TestClient>(server.port(), server.caFile(), "/ws/" + server.apiKey(), 0, address);
    if (!c->connected() || !c->authenticate(server.secret())) return nullptr;
    Json a = c->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", device}});
    if (a.contains("error") || !a.contains("userId")) return nullptr;
    c->userId = a["userId"];
    return c;
}

TEST(BackendLimits, EveryMessageOfOneAddressCountsAndItsConnectionsTakeTurns) {
    // The address may send 80 KB at once and 20 a second; its players have no limit of their own.
    constexpr int RATE = 20, BURST = 4 * RATE;
    ServerHarness server([](srv::ServerSettings& s) {
        s.addressKbPerSecond = RATE;
        s.requestsPerSecond = 1e6;
        s.requestBurst = 1000000;
    });
    // Three players of one address (the challenge's answer and a sign-in each: 6 of the 80)
    // send 40 small requests each at once.
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < 3; ++i) {
        players.push_back(guestFrom(server, "127.0.0.2", "UI_TAKETURNS00" + std::to_string(i)));
        ASSERT_TRUE(players.back());
    }
    constexpr int EACH = 40;
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < EACH; ++i) {
        for (auto& p : players) {
            Json ping = pingOf(200);
            ping["requestId"] = "t" + std::to_string(i);
            p->send(ping);
        }
    }
    // Another address is served meanwhile.
    auto other = guestFrom(server, "127.0.0.3", "UI_TAKETURNS0X1");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->details().contains("userId"));
    int handled = 0, refused = 0;
    for (auto& p : players) {
        for (int i = 0; i < EACH; ++i) {
            std::string id = "t" + std::to_string(i);
            auto answer = p->waitFor([&](const Json& j) { return j.value("requestId", "") == id; }, 15s);
            ASSERT_TRUE(answer) << id;
            ++(tooFast(*answer) ? refused : handled);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Every message counted: the address was served no faster than its allowance refills...
    EXPECT_LE(6 + handled, BURST + static_cast<int>(seconds * RATE) + 2) << seconds << " s";
    // ...and its connections took turns as it refilled, each read when there was enough for
    // it, instead of waking together to be refused but one.
    EXPECT_LE(refused, 10) << handled << " handled";
    // With --exempt-loopback this machine's own addresses are free of the allowance.
    ServerHarness exempt([](srv::ServerSettings& s) {
        s.addressKbPerSecond = 1;
        s.exemptLoopback = true;
    });
    auto c = exempt.guest("UI_TAKETURNS0Y1");
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(c->request(pingOf(200)).contains("error")) << i;
}

TEST(BackendLimits, OneAddressHoldsNoMoreThanItsShareOfConnections) {
    ServerHarness server([](srv::ServerSettings& s) {
        s.connectionsPerAddress = 6;
        s.unsignedPerAddress = 3;
        s.exemptLoopback = false;
    });
    {
        // Connections that never start their handshake: three are kept (until their time
        // runs out), the rest are closed at once; another address is let in.
        SilentConnections idle(server.port(), "127.0.0.2", 10);
        EXPECT_EQ(idle.stillOpen(500ms), 3);
        EXPECT_TRUE(guestFrom(server, "127.0.0.3", "UI_OTHERADDR001"));
    }
    // Signed-in connections: six from one address, not a seventh.
    std::vector<std::unique_ptr<TestClient>> held;
    ASSERT_TRUE(eventually([&] { return server.stats().network.sessions == 0; }));
    for (int i = 0; i < 6; ++i) {
        held.push_back(guestFrom(server, "127.0.0.2", "UI_ONEADDRESS0" + std::to_string(i)));
        ASSERT_TRUE(held.back()) << i;
    }
    TestClient seventh(server.port(), server.caFile(), "/ws/" + server.apiKey(), 0, "127.0.0.2");
    EXPECT_FALSE(seventh.connected() && seventh.authenticate(server.secret()));
    EXPECT_TRUE(guestFrom(server, "127.0.0.3", "UI_OTHERADDR002"));
    // A place is free again once one of them has gone.
    held.pop_back();
    EXPECT_TRUE(eventually([&] { return server.stats().network.sessions == 5; }));
    EXPECT_TRUE(guestFrom(server, "127.0.0.2", "UI_ONEADDRESS06"));
}

TEST(BackendLimits, ConnectionsStayBelowTheLimitOfOpenFilesAndTheLogSaysSo) {
    // The executable with 256 open files, saying what it does until it listens.
    testsupport::LocalBackend::Options options;
    options.dev = options.quiet = false;
    options.flags = {"--max-connections", "4096"};
    options.openFiles = 256;
    testsupport::LocalBackend backend(options);
    EXPECT_TRUE(backend.printed("listening on")) << backend.output();
    EXPECT_NE(backend.output().find("the limit of open files is 256: at most " +
                                    std::to_string(256 - srv::ServerApp::RESERVED_DESCRIPTORS) +
                                    " connections at once instead of 4096"),
              std::string::npos)
        << backend.output();
}

TEST(BackendLimits, AClientThatSendsAndNeverReadsIsDropped) {
    // Within the write time-out of the answers that wait once the system's buffers are
    // full, however they trickled into them.
    {
        ServerHarness server([](srv::ServerSettings& s) {
            s.writeTimeoutSec = 1;
            s.requestBurst = 1000;
        });
        auto bystander = server.guest("UI_READER000001");
        auto c = server.guest("UI_DEAFCLIENT001", 2048);
        c->pauseReading(true);
        for (int i = 0; i < 300; ++i) c->send({{"@class", ".AccountDetailsRequest"}, {"requestId", std::to_string(i)}});
        auto sent = std::chrono::steady_clock::now();
        EXPECT_TRUE(eventually([&] { return server.stats().network.openSessions == 1; }, 4s));
        EXPECT_LT(std::chrono::steady_clock::now() - sent, 2500ms);
        EXPECT_TRUE(bystander->details().contains("userId"));
    }
    // Or at once when more bytes wait for it than the send queue holds.
    {
        ServerHarness server([](srv::ServerSettings& s) {
            s.writeTimeoutSec = 60;
            s.maxPendingRequests = 1000;
            s.requestsPerSecond = 1e6;
            s.requestBurst = 1000000;
            s.maxQueuedBytes = 64 * 1024;
            s.socketSendBuffer = 4096;
        });
        auto c = server.guest("UI_DEAFCLIENT002", 2048);
        c->pauseReading(true);
        auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 400 && !c->waitClosed(1ms); ++i) {
            c->send({{"@class", ".AccountDetailsRequest"}, {"requestId", std::to_string(i)}});
        }
        EXPECT_TRUE(c->waitClosed(2s));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_TRUE(eventually([&] { return server.stats().network.openSessions == 0; }));
    }
}

}  // namespace
}  // namespace srvtest
