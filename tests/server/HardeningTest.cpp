// What the backend does against clients that cheat, flood, stall or vanish, and against a
// busy database or a second server: results stand, bystanders keep being served, and
// nothing a connection held stays behind it.
#include "MatchSteps.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/LocalBackend.h"

namespace srvtest {
namespace {

bool isChat(const Json& j) { return j.contains("data") && j["data"].is_object() && j["data"].contains("chatMsg"); }

Json gameOrders(const Pair& p, int round, const std::string& text) {
    return {{"MatchId", p.matchId}, {"Round", round}, {"Orders", text}};
}

void expectGameOverFor(TestClient& c) {
    auto over = c.waitInfo("onOrders");
    ASSERT_TRUE(over);
    EXPECT_EQ((*over)["data"]["Args"]["orders"], "gameover");
}

int64_t queryInt(sqlite3* db, const std::string& sql, const std::string& arg) {
    sqlite3_stmt* stmt = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return value;
}

// Rows of the matches table, read beside the running server.
int64_t storedMatches(ServerHarness& server) {
    sqlite3* db = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2((server.dataDir() / "backend.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        n = queryInt(db, "SELECT count(*) FROM matches", "");
    sqlite3_close(db);
    return n;
}

// The bytes of the database and of its journal.
std::uintmax_t databaseBytes(ServerHarness& server) {
    std::uintmax_t bytes = 0;
    for (const char* name : {"backend.db", "backend.db-wal"}) {
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(server.dataDir() / name, ec);
        if (!ec) bytes += size;
    }
    return bytes;
}

TEST(BackendHardening, ADecidedResultStandsWhateverTheLoserSendsOrDoes) {
    ServerHarness server;
    // The loser answers the game over with a goal of its own: the win stays.
    {
        Pair p = matchUp(server, "UI_DECIDED00001", "UI_DECIDED00002");
        ASSERT_TRUE(startMatch(p).is_object());
        int round = playToDecision(p);
        EXPECT_FALSE(p.seat1->event("Game_Orders", gameOrders(p, round, "gameover")).contains("error"));
        EXPECT_FALSE(p.seat2->event("Game_Orders", gameOrders(p, round, "goal:2")).contains("error"));
        expectGameOverFor(*p.seat1);
        expectGameOverFor(*p.seat2);
        Json won = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
        EXPECT_EQ(won["scriptData"]["winnerId"], p.seat1->userId) << won.dump();
        EXPECT_EQ(won["scriptData"]["NewTrophies"], 20);
        Json lost = p.seat2->event("Game_GetRewards", {{"MatchId", p.matchId}});
        EXPECT_EQ(lost["scriptData"]["winnerId"], p.seat1->userId);
    }
    // The loser leaves instead of answering: the winner still gets its game over and win.
    {
        Pair p = matchUp(server, "UI_DECIDED00003", "UI_DECIDED00004");
        ASSERT_TRUE(startMatch(p).is_object());
        int round = playToDecision(p);
        p.seat1->event("Game_Orders", gameOrders(p, round, "gameover"));
        p.seat2->close();
        expectGameOverFor(*p.seat1);
        Json won = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
        EXPECT_EQ(won["scriptData"]["winnerId"], p.seat1->userId) << won.dump();
    }
    // Before a decision, a side that announces a game over against the tally loses.
    {
        Pair p = matchUp(server, "UI_DECIDED00005", "UI_DECIDED00006");
        ASSERT_TRUE(startMatch(p).is_object());
        exchange(p, 1, sideOrders(1, 230), sideOrders(2, 230));
        p.seat1->event("Game_Orders", gameOrders(p, 2, "gameover"));
        p.seat2->event("Game_Orders", gameOrders(p, 2, sideOrders(2, 220)));
        expectGameOverFor(*p.seat1);
        expectGameOverFor(*p.seat2);
        Json r = p.seat2->event("Game_GetRewards", {{"MatchId", p.matchId}});
        EXPECT_EQ(r["scriptData"]["winnerId"], p.seat2->userId) << r.dump();
    }
}

TEST(BackendHardening, AChatFloodIsThrottledAndNeverDropsTheOpponent) {
    // At the normal rate most of a flood is refused and little reaches the other side.
    {
        ServerHarness server;
        Pair p = matchUp(server, "UI_CHATFLOOD001", "UI_CHATFLOOD002");
        ASSERT_TRUE(startMatch(p).is_object());
        int refused = 0;
        auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 30; ++i) {
            Json r =
                p.seat1->event("Game_Chat", {{"msgCode", 3}, {"opponentId", p.seat2->userId}, {"MatchId", p.matchId}});
            refused += r.contains("error") ? 1 : 0;
        }
        // A burst of four, then two a second for as long as the flood lasted (a slow machine
        // or a sanitizer build makes it last longer).
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_GE(refused, 30 - 5 - static_cast<int>(seconds * 2)) << seconds << " s";
        int received = 0;
        while (p.seat2->receives(isChat, 200ms)) ++received;
        EXPECT_GE(received, 1);
        EXPECT_EQ(received, 30 - refused);
    }
    // With no rate limit, a reader that has stopped keeps only the latest chat and is not
    // dropped for it, however long it does not read; the match goes on afterwards.
    {
        ServerHarness server([](srv::ServerSettings& s) {
            s.chatPerSecond = 100000;
            s.requestsPerSecond = 100000;
            s.requestBurst = 10000;
            s.exemptLoopback = true;
            s.socketSendBuffer = 4096;
            s.writeTimeoutSec = 2;
        });
        Pair p = matchUp(server, "UI_CHATFLOOD003", "UI_CHATFLOOD004", 4096);
        ASSERT_TRUE(startMatch(p).is_object());
        p.seat2->pauseReading(true);
        for (int i = 0; i < 1500; ++i) {
            p.seat1->send({{"@class", ".LogEventRequest"},
                           {"eventKey", "Game_Chat"},
                           {"msgCode", 1 + i % 9},
                           {"opponentId", p.seat2->userId},
                           {"MatchId", p.matchId}});
        }
        // Answered after the 1,500 chats ahead of it (slow in a sanitizer build).
        ASSERT_TRUE(p.seat1->request({{"@class", ".AccountDetailsRequest"}}, 60s).contains("userId"));
        srv::ServerStats s = server.stats();
        EXPECT_EQ(s.network.openSessions, 2u);
        EXPECT_LE(s.network.queuedMessages, 80u);  // the chat kept for the reader, and little else
        std::this_thread::sleep_for(2500ms);       // longer than the write time-out
        EXPECT_EQ(server.stats().network.openSessions, 2u);
        p.seat2->pauseReading(false);
        // The reader catches up on the chat first, so that a test client slowed by a loaded
        // machine is not dropped behind it.
        while (p.seat2->receives(isChat, 1s)) {
        }
        EXPECT_EQ(exchange(p, 1, sideOrders(1, 239), sideOrders(2, 239)),
                  sideOrders(1, 239) + "_" + sideOrders(2, 239));
    }
}

TEST(BackendHardening, AMatchFinishedWhileTheDatabaseIsLockedIsWrittenOnceTheLockGoes) {
    ServerHarness server;
    auto bystander = server.guest("UI_LOCKWATCHER1");
    Pair p = matchUp(server, "UI_LOCKED000001", "UI_LOCKED000002");
    ASSERT_TRUE(startMatch(p).is_object());
    exchange(p, 1, sideOrders(1, 230), sideOrders(2, 230));
    exchange(p, 2, "goal:1", "goal:1");
    exchange(p, 3, sideOrders(1, 220), sideOrders(2, 220));

    // Another program holds the database's write lock while the deciding goal comes in.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.dataDir() / "backend.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(exchange(p, 4, "goal:1", "goal:1"), "goal:1");
    EXPECT_EQ(exchange(p, 5, "gameover", "gameover"), "gameover");
    // The result is served from memory, and the server keeps answering everybody.
    Json won = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
    EXPECT_EQ(won["scriptData"]["winnerId"], p.seat1->userId) << won.dump();
    EXPECT_TRUE(bystander->request({{"@class", ".AccountDetailsRequest"}}).contains("userId"));
    Json refused = bystander->request({{"@class", ".ChangeUserDetailsRequest"}, {"displayName", "Waiting"}});
    EXPECT_TRUE(refused.contains("error")) << refused.dump();  // a write that cannot wait says so
    const std::string rewards = "SELECT count(*) FROM rewards WHERE match_id = ?";
    EXPECT_EQ(queryInt(db, rewards, p.matchId), 0);

    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(eventually([&] { return queryInt(db, rewards, p.matchId) == 2; }));
    EXPECT_EQ(queryInt(db, "SELECT trophies FROM accounts WHERE user_id = ?", p.seat1->userId), 20);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM matches WHERE winner = ?", p.seat1->userId), 1);
    sqlite3_close(db);
}

TEST(BackendHardening, ASecondServerOnTheSameDataDirectoryIsRefused) {
    ServerHarness first;
    srv::ServerSettings s;
    s.dataDir = first.dataDir();
    s.port = 0;
    s.quiet = true;
    srv::ServerApp second(s);
    try {
        second.start();
        ADD_FAILURE() << "the second server started";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("in use by another brobs-backend"), std::string::npos) << e.what();
    }
    auto executable = testsupport::LocalBackend::run({"--port", "0", "--data-dir", first.dataDir().string()});
    EXPECT_NE(executable.status, 0);
    EXPECT_NE(executable.output.find("in use by another brobs-backend"), std::string::npos) << executable.output;
    // The first server and what it wrote for the game are untouched.
    EXPECT_TRUE(std::filesystem::exists(first.dataDir() / "client-settings.json"));
    EXPECT_FALSE(first.guest("UI_FIRSTSTAYS01")->userId.empty());
}

TEST(BackendHardening, TheDataDirectoryAndTheDatabaseAreTheOwnersAlone) {
    std::filesystem::path dir = makeTempDir();
    ::chmod(dir.c_str(), 0755);
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    {
        ServerHarness server({}, dir);
        EXPECT_FALSE(server.guest("UI_PRIVATE00001")->userId.empty());
        EXPECT_EQ(mode(dir), 0700);
        for (const char* name : {"backend.db", "backend.db-wal", "backend.db-shm", "app-secret", "server-key.pem"}) {
            EXPECT_EQ(mode(dir / name), 0600) << name;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(BackendHardening, ConnectionsThatDoNotHandshakeSignInOrReadAreClosedOnTime) {
    ServerHarness server([](srv::ServerSettings& s) {
        s.handshakeTimeoutSec = 0.4;
        s.signInTimeoutSec = 0.8;
        s.writeTimeoutSec = 0.4;
        s.socketSendBuffer = 4096;
    });
    auto bystander = server.guest("UI_PUNCTUAL0001");
    // A connection that never starts TLS.
    EXPECT_TRUE(silentTcpIsClosed(server.port(), 2s));
    // One that never answers the challenge.
    {
        TestClient c(server.port(), server.caFile(), "/ws/" + server.apiKey());
        ASSERT_TRUE(c.connected());
        EXPECT_TRUE(c.waitClosed(2s));
    }
    // One that answers it and signs nobody in.
    {
        TestClient c(server.port(), server.caFile(), "/ws/" + server.apiKey());
        ASSERT_TRUE(c.authenticate(server.secret()));
        EXPECT_TRUE(c.waitClosed(2s));
    }
    // One that stops reading while answers wait for it.
    {
        auto c = server.guest("UI_NONREADER001", 4096);
        c->pauseReading(true);
        for (int i = 0; i < 48; ++i) c->send({{"@class", ".AccountDetailsRequest"}, {"requestId", std::to_string(i)}});
        std::this_thread::sleep_for(1500ms);
        c->pauseReading(false);
        EXPECT_TRUE(c->waitClosed(3s));
    }
    EXPECT_TRUE(eventually([&] { return server.stats().network.openSessions == 1; }));
    EXPECT_TRUE(bystander->request({{"@class", ".AccountDetailsRequest"}}).contains("userId"));
}

TEST(BackendHardening, ALargeObjectBeforeAuthenticationIsRefusedAtOnce) {
    // Frames larger than the game's are read after the sign-in.
    ServerHarness server([](srv::ServerSettings& s) { s.maxFrameBytes = 64 * 1024; });
    auto bystander = server.guest("UI_BIGOBJECT001");
    auto objectOf = [](int members) {
        Json o = Json::object();
        for (int i = 0; i < members; ++i) o["k" + std::to_string(i)] = i;
        return o;
    };
    // Before the challenge is answered: an object larger than its answer is refused and the
    // connection closed; one larger than a connection may send before its sign-in ends it.
    for (int members : {200, 5000}) {
        TestClient c(server.port(), server.caFile(), "/ws/" + server.apiKey());
        ASSERT_TRUE(c.waitFor([](const Json& j) { return j.contains("nonce"); }));
        c.send(objectOf(members));
        if (members == 200) {
            auto answer = c.next();
            ASSERT_TRUE(answer);
            EXPECT_EQ((*answer)["error"]["authentication"], "TOO_LARGE");
        }
        EXPECT_TRUE(c.waitClosed()) << members;
    }
    // Once signed in, an object of the larger size is read (in linear time) and answered.
    Json request = objectOf(5000);
    request["@class"] = ".TeleportRequest";
    EXPECT_EQ(bystander->request(request)["error"]["@class"], "UNKNOWN_REQUEST");
    EXPECT_TRUE(bystander->request({{"@class", ".AccountDetailsRequest"}}).contains("userId"));
}

TEST(BackendHardening, NewAccountsAreLimitedPerConnectionAndPerAddress) {
    ServerHarness server([](srv::ServerSettings& s) {
        s.accountsPerConnection = 2;
        s.accountsPerAddress = 5;
    });
    auto signIn = [](TestClient& c, const std::string& device) {
        return c.request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", device}});
    };
    auto c = server.connect();
    EXPECT_EQ(signIn(*c, "UI_NEWACCOUNT01")["newPlayer"], true);
    EXPECT_EQ(signIn(*c, "UI_NEWACCOUNT02")["newPlayer"], true);
    EXPECT_EQ(signIn(*c, "UI_NEWACCOUNT03")["error"]["account"], "TOO_MANY_NEW_ACCOUNTS");
    EXPECT_EQ(signIn(*c, "UI_NEWACCOUNT01")["newPlayer"], false);  // known players still sign in
    auto d = server.connect();
    EXPECT_EQ(signIn(*d, "UI_NEWACCOUNT04")["newPlayer"], true);
    EXPECT_EQ(signIn(*d, "UI_NEWACCOUNT05")["newPlayer"], true);
    auto e = server.connect();
    EXPECT_EQ(signIn(*e, "UI_NEWACCOUNT06")["newPlayer"], true);  // the fifth from this address
    EXPECT_EQ(signIn(*e, "UI_NEWACCOUNT07")["error"]["account"], "TOO_MANY_NEW_ACCOUNTS");
    EXPECT_EQ(signIn(*e, "UI_NEWACCOUNT04")["newPlayer"], false);
}

TEST(BackendHardening, PlayersWhoLeaveBeforeTheStartEndTheMatchWithoutAResult) {
    ServerHarness server([](srv::ServerSettings& s) { s.leaverTimeoutSec = 0.5; });
    // Before the game is created: the other side searches again.
    {
        Pair p = matchUp(server, "UI_EARLYLEAVE01", "UI_EARLYLEAVE02");
        p.seat2->close();
        EXPECT_TRUE(p.seat1->waitInfo("onOpponentLeft"));
        Json create = p.seat1->event(
            "Game_Create",
            {{"Player1", p.seat1->userId}, {"Player2", p.seat2->userId}, {"Terrain", "Foot2"}, {"MatchId", p.matchId}});
        EXPECT_TRUE(create.contains("error"));
    }
    // Created, one side ready, the other drops: the ready side is told, and its forfeit
    // closes the match without changing anything.
    {
        Pair p = matchUp(server, "UI_EARLYLEAVE03", "UI_EARLYLEAVE04");
        p.seat1->event(
            "Game_Create",
            {{"Player1", p.seat1->userId}, {"Player2", p.seat2->userId}, {"Terrain", "Foot2"}, {"MatchId", p.matchId}});
        p.seat1->event("Game_PlayerReady", {{"TeamDesc", Json::object()}, {"MatchId", p.matchId}});
        p.seat2->close();
        auto fatal = p.seat1->waitInfo("onFatalError");
        ASSERT_TRUE(fatal);
        EXPECT_TRUE((*fatal)["data"]["Args"]["message"].is_string());
        Json closed = p.seat1->event("Game_Forfeit", {{"MatchId", p.matchId}});
        EXPECT_EQ(closed["scriptData"]["winnerId"], "") << closed.dump();
        EXPECT_EQ(closed["scriptData"]["NewTrophies"], 0);
    }
    // Created, and one side never gets ready: both are told once the limit has passed.
    {
        Pair p = matchUp(server, "UI_EARLYLEAVE05", "UI_EARLYLEAVE06");
        p.seat1->event(
            "Game_Create",
            {{"Player1", p.seat1->userId}, {"Player2", p.seat2->userId}, {"Terrain", "Foot2"}, {"MatchId", p.matchId}});
        p.seat1->event("Game_PlayerReady", {{"TeamDesc", Json::object()}, {"MatchId", p.matchId}});
        EXPECT_TRUE(p.seat1->waitInfo("onFatalError"));
        EXPECT_TRUE(p.seat2->waitInfo("onFatalError"));
    }
    // None of these matches started: none left a row.
    EXPECT_EQ(storedMatches(server), 0);
}

TEST(BackendHardening, AThousandSearchesThatEndWithoutAMatchDoNotGrowTheDatabase) {
    ServerHarness server([](srv::ServerSettings& s) {
        s.requestsPerSecond = 1e6;
        s.requestBurst = 1000000;
        s.exemptLoopback = true;
    });
    auto a = server.guest("UI_SEARCHLOOP01");
    auto b = server.guest("UI_SEARCHLOOP02");
    TestClient& seat1 = a->userId < b->userId ? *a : *b;
    const Json search = {
        {"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"skill", 0}, {"matchGroup", "loop"}};
    // Each search ends without a match, in turn: cancelled before anybody was found, or
    // found and then left by a new search before the game was created, after it was
    // created, or with one side ready.
    auto searches = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (i % 4 == 0) {
                ASSERT_FALSE(a->request(search).contains("error"));
                ASSERT_FALSE(a->request({{"@class", ".MatchmakingRequest"}, {"action", "cancel"}}).contains("error"));
                continue;
            }
            ASSERT_FALSE(a->request(search).contains("error")) << i;
            ASSERT_FALSE(b->request(search).contains("error")) << i;
            auto found = a->waitFor(isMatchFound);
            ASSERT_TRUE(found && b->waitFor(isMatchFound)) << i;
            std::string matchId = (*found)["matchId"];
            if (i % 4 >= 2) {
                Json created = seat1.event("Game_Create", {{"Player1", std::min(a->userId, b->userId)},
                                                           {"Player2", std::max(a->userId, b->userId)},
                                                           {"Terrain", "Foot2"},
                                                           {"MatchId", matchId}});
                ASSERT_EQ(created["scriptData"]["success"], true) << created.dump();
            }
            if (i % 4 == 3) {
                ASSERT_FALSE(seat1.event("Game_PlayerReady", {{"TeamDesc", Json::object()}, {"MatchId", matchId}})
                                 .contains("error"));
            }
        }
    };
    // What the database holds once the sign-ins are written and copied out of the journal.
    searches(8);
    std::this_thread::sleep_for(1500ms);
    std::uintmax_t before = databaseBytes(server);
    searches(1000);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(storedMatches(server), 0);
    EXPECT_LE(databaseBytes(server), before);
}

TEST(BackendHardening, TwoPlayersDroppingAtOnceEndTheMatchWithNoWinner) {
    ServerHarness server([](srv::ServerSettings& s) { s.dropGraceSec = 1; });
    std::string matchId, device1, device2;
    {
        Pair p = matchUp(server, "UI_BOTHDROP0001", "UI_BOTHDROP0002");
        ASSERT_TRUE(startMatch(p).is_object());
        exchange(p, 1, sideOrders(1, 230), sideOrders(2, 230));
        matchId = p.matchId;
        device1 = p.seat1->deviceId;
        device2 = p.seat2->deviceId;
        p.seat2->drop();
        p.seat1->drop();
    }
    ASSERT_TRUE(eventually([&] { return server.stats().liveMatches == 0; }));
    for (const std::string& device : {device1, device2}) {
        auto c = server.guest(device);
        EXPECT_EQ(c->event("Game_GetRewards", {{"MatchId", matchId}})["error"]["match"], "NO_RESULT");
        Json closed = c->event("Game_Forfeit", {{"MatchId", matchId}});
        EXPECT_EQ(closed["scriptData"]["winnerId"], "") << closed.dump();
        EXPECT_EQ(c->request({{"@class", ".AccountDetailsRequest"}})["scriptData"]["trophies"], 0);
    }
}

TEST(BackendHardening, WhatAConnectionHeldIsReleasedWhenItCloses) {
    // Every connection comes from this machine: the per-address caps would close most. The
    // connections that never sign in must outlast the making of the other 59, however slow.
    ServerHarness server([](srv::ServerSettings& s) {
        s.exemptLoopback = true;
        s.handshakeTimeoutSec = 600;
    });
    Json search = {{"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"matchGroup", "storm"}};
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::vector<std::unique_ptr<TestClient>> clients;
        for (int i = 0; i < 60; ++i) {
            switch (i % 4) {
                case 0:  // upgraded, never authenticated
                    clients.push_back(
                        std::make_unique<TestClient>(server.port(), server.caFile(), "/ws/" + server.apiKey()));
                    break;
                case 1:
                    clients.push_back(server.connect());
                    break;
                default: {  // signed in, half of them searching (and some matched)
                    auto c = server.guest("UI_STORM" + std::to_string(1000 + i));
                    if (i % 4 == 3) c->request(search);
                    clients.push_back(std::move(c));
                }
            }
        }
        srv::ServerStats busy = server.stats();
        EXPECT_GE(busy.network.openSessions, 60u);
        // Half leave politely, half vanish.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (i % 2) clients[i]->drop();
        }
        clients.clear();
        srv::ServerStats s;
        bool empty = eventually([&] {
            s = server.stats();
            return s.network.sessions == 0 && s.network.openSessions == 0 && s.network.queuedMessages == 0 &&
                   s.network.queuedBytes == 0 && s.network.bufferBytes == 0 && s.backend.connections == 0 &&
                   s.backend.onlineUsers == 0 && s.backend.cachedAccounts == 0 && s.liveMatches == 0 && s.searches == 0;
        });
        EXPECT_TRUE(empty) << "cycle " << cycle << ": sessions " << s.network.sessions << ", open "
                           << s.network.openSessions << ", queued " << s.network.queuedMessages << ", buffers "
                           << s.network.bufferBytes << ", connections " << s.backend.connections << ", online "
                           << s.backend.onlineUsers << ", accounts " << s.backend.cachedAccounts << ", matches "
                           << s.liveMatches << ", searches " << s.searches;
    }
}

}  // namespace
}  // namespace srvtest
