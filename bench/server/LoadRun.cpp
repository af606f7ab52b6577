// Load runs of the local backend on loopback. The server is the real executable, started
// with a throw-away data directory on a free port.
//
// Paced: 1,000 concurrent matches (2,000 clients) play 20 turns, two goals and the game over
// each, every side sending its exchange 0.5 to 2 s after the previous answer, as people do,
// while 200 other clients load their account and buy a card every 0.5 to 2 s. Reports the
// latency from the second side's exchange to both sides' onOrders (p50, p99), apart for the
// first two exchanges of each match (the connect burst) and for the rest (steady state).
//
// Closed loop: the same clients send again the moment they hear back; a throughput figure
// (frames per second), with the same latencies under a saturated server (whose allowance of
// requests per player is lifted for it: the side clients would exceed it at once).
//
// Every client connects from this machine: the server is started with the per-address caps
// lifted for loopback addresses.
//
// Both report the errors seen, the server's peak memory, and check the database afterwards
// (integrity, one finished match and two reward records per completed match).
//
// Connection storm: cycles of 2,000 connections that sign in and leave; the server's memory
// after each cycle.
//
// Soak: 100 players play match after match, paced, for ten minutes, healing the pieces a
// match injured before the next; the server's memory and database at the start and the end
// and their growth per minute.
#include "BackendRun.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using srv::Json;
using wss::Error;
using Clock = std::chrono::steady_clock;
using benchserver::percentile;
using benchserver::ServerProcess;

constexpr int MATCHES = 1000;
constexpr int SIDE_CLIENTS = 200;
constexpr int TURNS = 20;
constexpr int CLIENT_THREADS = 2;
// Turns 1..20 with a goal after turns 10 and 20, then the game over.
constexpr int EXCHANGES = TURNS + 3;

// `scorer` scores both goals and wins.
std::string exchangeText(int exchange, int seat, int scorer = 1) {
    if (exchange == 11 || exchange == EXCHANGES - 1) return "goal:" + std::to_string(scorer);
    if (exchange == EXCHANGES) return "gameover";
    int turn = exchange <= 10 ? exchange : exchange - 1;
    int first = (seat - 1) * 3;
    std::string orders;
    for (int i = 0; i < 3; ++i)
        orders += std::to_string(first + i) + "," + std::to_string(turn * 7 % 300 - i * 20) + ",150_";
    return orders + "timer," + std::to_string(seat) + "," + std::to_string(240 - turn * 5);
}

// The flags of the load runs: deadlines and caps far beyond what the runs need, and every
// client on loopback held to no per-address cap.
std::vector<std::string> loadFlags(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> flags = {
        "--matchmaking-timeout", "300",   "--leaver-timeout",          "300", "--max-pending",          "64",
        "--max-connections",     "10000", "--accounts-per-connection", "10",  "--accounts-per-address", "1000000",
        "--signin-timeout",      "300",   "--exempt-loopback"};
    flags.insert(flags.end(), extra.begin(), extra.end());
    return flags;
}

struct MatchStat {
    std::array<std::array<Clock::time_point, 2>, EXCHANGES + 1> sent{};
    std::array<std::array<Clock::time_point, 2>, EXCHANGES + 1> received{};
    std::array<int, EXCHANGES + 1> receivedCount{};
};

// What one client thread saw, or all of them.
struct Tally {
    std::vector<double> burstMs, steadyMs, sideMs;
    long frames = 0;
    long errors = 0;
    int completed = 0;
    int sideRequests = 0;

    void add(const Tally& t) {
        burstMs.insert(burstMs.end(), t.burstMs.begin(), t.burstMs.end());
        steadyMs.insert(steadyMs.end(), t.steadyMs.begin(), t.steadyMs.end());
        sideMs.insert(sideMs.end(), t.sideMs.begin(), t.sideMs.end());
        frames += t.frames;
        errors += t.errors;
        completed += t.completed;
        sideRequests += t.sideRequests;
    }
};

struct Run;

// One client thread: its own loop, TLS context and clients.
struct Lane {
    asio::io_context ioc{1};
    asio::ssl::context tls{asio::ssl::context::tls_client};
    Tally tally;
    std::vector<MatchStat> matches;
    std::mt19937 random;
    int playersDone = 0;
    int playersTotal = 0;
    int signedIn = 0;  // storm clients that have signed in
    explicit Lane(const ServerProcess& s, unsigned seed) : random(seed) { benchserver::trustBackend(tls, s); }
    std::chrono::milliseconds think() { return std::chrono::milliseconds(500 + random() % 1501); }
};

struct Run {
    const ServerProcess& server;
    bool paced;
    // Soak: each pair plays match after match until `soakOver`; `playing` counts the players
    // between their search and their rewards.
    bool soak = false;
    std::string tag = srv::Crypto::randomToken(4);
    std::atomic<int> lanesDone{0};
    std::atomic<bool> matchesOver{false};
    std::atomic<bool> soakOver{false};
    std::atomic<int> playing{0};
    std::atomic<int> completed{0};  // matches played to their end, over every lane
};

class Client : public std::enable_shared_from_this<Client> {
public:
    static constexpr int STORM = -2;

    // `match` >= 0: a player of that match (index within the lane); -1: a side client;
    // STORM: a client that signs in and stays idle.
    Client(Run& run, Lane& lane, int index, int match)
        : vRun(run), vLane(lane), vIndex(index), vMatch(match), vWs(lane.ioc, lane.tls), vTimer(lane.ioc) {}

    void start() {
        benchserver::connectTo(vWs, vRun.server, [self = shared_from_this()](const Error& ec) {
            if (ec) return self->fail();
            self->read();
        });
    }

    void stop() {
        vTimer.cancel();
        vWs.closeSocket();
    }

private:
    void fail() { ++vLane.tally.errors; }

    void read() {
        auto self = shared_from_this();
        vWs.asyncRead([self](const Error& ec, std::string text) {
            if (ec) return;
            ++self->vLane.tally.frames;
            Json j = Json::parse(text, nullptr, false);
            self->onMessage(j);
            self->read();
        });
    }

    void send(Json j) {
        if (!j.contains("@class")) j["@class"] = ".LogEventRequest";
        j["requestId"] = std::to_string(++vRequest);
        vQueue.push_back(j.dump());
        if (!vWriting) write();
    }

    void write() {
        vWriting = true;
        auto self = shared_from_this();
        vWs.asyncWrite(vQueue.front(), [self](const Error& ec) {
            self->vWriting = false;
            if (ec) return self->fail();
            ++self->vLane.tally.frames;
            self->vQueue.pop_front();
            if (!self->vQueue.empty()) self->write();
        });
    }

    // Runs `step` after the think time of a person (paced), or at once.
    template <class Step>
    void later(Step step) {
        if (!vRun.paced) return step();
        vTimer.expires_after(vLane.think());
        vTimer.async_wait([self = shared_from_this(), step](Error ec) {
            if (!ec) step();
        });
    }

    void search() {
        if (vRun.soak) ++vRun.playing;
        send({{"@class", ".MatchmakingRequest"},
              {"matchShortCode", "Match_STD"},
              {"skill", 0},
              {"matchGroup", "g" + vRun.tag + "-" + std::to_string(vIndex / 2)}});
    }

    void sendExchange() {
        auto now = Clock::now();
        vLane.matches[static_cast<std::size_t>(vMatch)]
            .sent[static_cast<std::size_t>(vExchange)][static_cast<std::size_t>(vSeat - 1)] = now;
        send({{"eventKey", "Game_Orders"},
              {"MatchId", vMatchId},
              {"Round", vExchange},
              {"Orders", exchangeText(vExchange, vSeat, 1 + vPlayed % 2)}});
    }

    void sideStep() {
        if (vRun.matchesOver) return;
        vSideSent = Clock::now();
        if (vSideToggle ^= true) {
            send({{"@class", ".AccountDetailsRequest"}});
        } else {
            send({{"eventKey", "Shop_Buy"}, {"vgCode", "AF"}});
        }
    }

    void onMessage(const Json& j) {
        if (j.contains("error")) ++vLane.tally.errors;
        std::string cls = j.value("@class", "");
        if (Json answer = benchserver::challengeAnswer(j, vRun.server.secret); !answer.is_null()) {
            send(answer);
            return;
        }
        if (j.contains("requestId") && j.contains("userId") && vUserId.empty()) {
            vUserId = j["userId"];
            if (vMatch == STORM) {
                ++vLane.signedIn;
                return;
            }
            if (vMatch < 0) return later([self = shared_from_this()] { self->sideStep(); });
            search();
            return;
        }
        if (vAwaitingRewards && j.contains("requestId")) {
            // The soak's next match: after a think time the player heals the pieces the match
            // injured (a recovery card bought for each) and searches again.
            vAwaitingRewards = false;
            --vRun.playing;
            std::vector<std::string> injured;
            const Json* data = j.contains("scriptData") ? &j["scriptData"] : nullptr;
            if (data && data->contains("Injuries")) {
                for (const Json& injury : (*data)["Injuries"]) injured.push_back(injury.value("Code", ""));
            }
            if (!vRun.soakOver) {
                later([self = shared_from_this(), injured] {
                    for (const std::string& code : injured) {
                        self->send({{"eventKey", "Shop_Buy"}, {"vgCode", "BV"}});
                        self->send({{"eventKey", "Char_SpeedUpJob"}, {"cCode", code}});
                    }
                    self->search();
                });
            }
            return;
        }
        if (vMatch < 0 && j.contains("requestId") && !vUserId.empty()) {
            vLane.tally.sideMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - vSideSent).count());
            ++vLane.tally.sideRequests;
            return later([self = shared_from_this()] { self->sideStep(); });
        }
        if (cls == ".MatchFoundMessage") {
            vMatchId = j["matchId"];
            vExchange = 0;
            // Both players of the pair are past the last match's game over: its figures are taken.
            if (vRun.soak) vLane.matches[static_cast<std::size_t>(vMatch)] = MatchStat{};
            std::string other;
            for (const Json& p : j["participants"]) {
                if (p["id"] != vUserId) other = p["id"];
            }
            vSeat = vUserId < other ? 1 : 2;
            if (vSeat == 1) {
                send({{"eventKey", "Game_Create"},
                      {"Player1", vUserId},
                      {"Player2", other},
                      {"Terrain", "Foot2"},
                      {"MatchId", vMatchId}});
            }
            return;
        }
        if (cls != ".ScriptMessage" || !j.contains("data")) return;
        const Json& d = j["data"];
        if (d.contains("OnConnected")) {
            send({{"@class", ".DeviceAuthenticationRequest"},
                  {"deviceId", "UI_B" + vRun.tag + "_" + std::to_string(vIndex)},
                  {"deviceOS", "bench"}});
            return;
        }
        std::string info = d.value("ServerInfo", "");
        if (info == "onSeatChange") {
            send({{"eventKey", "Game_PlayerReady"},
                  {"SuddendeathVersion", 0},
                  {"Suddendeath", ""},
                  {"TeamDesc", Json::object()},
                  {"MatchId", vMatchId}});
        } else if (info == "onGameStart") {
            vExchange = 1;
            later([self = shared_from_this()] { self->sendExchange(); });
        } else if (info == "onOrders") {
            onOrders();
        } else if (info == "onOpponentLeft" || info == "onFatalError") {
            ++vLane.tally.errors;
        }
    }

    void onOrders() {
        auto now = Clock::now();
        MatchStat& m = vLane.matches[static_cast<std::size_t>(vMatch)];
        auto r = static_cast<std::size_t>(vExchange);
        m.received[r][static_cast<std::size_t>(vSeat - 1)] = now;
        if (++m.receivedCount[r] == 2) {
            auto start = std::max(m.sent[r][0], m.sent[r][1]);
            auto end = std::max(m.received[r][0], m.received[r][1]);
            double ms = std::chrono::duration<double, std::milli>(end - start).count();
            (vExchange <= 2 ? vLane.tally.burstMs : vLane.tally.steadyMs).push_back(ms);
            if (vExchange == EXCHANGES) {
                ++vLane.tally.completed;
                ++vRun.completed;
            }
        }
        if (vExchange == EXCHANGES) {
            // Seat 1 and seat 2 win in turn: the pair's trophy counts stay close enough to meet.
            ++vPlayed;
            send({{"eventKey", "Game_GetRewards"}, {"MatchId", vMatchId}});
            if (vRun.soak) {
                vAwaitingRewards = true;
            } else if (++vLane.playersDone == vLane.playersTotal) {
                ++vRun.lanesDone;
            }
            return;
        }
        ++vExchange;
        later([self = shared_from_this()] { self->sendExchange(); });
    }

    Run& vRun;
    Lane& vLane;
    int vIndex;
    int vMatch;
    wss::Stream vWs;
    asio::steady_timer vTimer;
    std::deque<std::string> vQueue;
    bool vWriting = false;
    int vRequest = 0;
    std::string vUserId, vMatchId;
    int vSeat = 0;
    int vExchange = 0;
    bool vSideToggle = false;
    bool vAwaitingRewards = false;
    int vPlayed = 0;  // matches played to their end
    Clock::time_point vSideSent;
};

// The database after the run: intact, and holding every completed match's result.
std::string checkDatabase(const std::filesystem::path& file, int completed) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open";
    auto scalar = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(s);
        return out;
    };
    std::string integrity = scalar("PRAGMA integrity_check");
    std::string finished = scalar("SELECT count(*) FROM matches WHERE state = 'finished'");
    std::string rewards = scalar("SELECT count(*) FROM rewards");
    sqlite3_close(db);
    bool ok = integrity == "ok" && finished == std::to_string(completed) && rewards == std::to_string(2 * completed);
    return (ok ? "intact (" : "DAMAGED (") + integrity + ", " + finished + " finished matches, " + rewards +
           " reward records)";
}

void loadRun(benchmark::State& state, bool paced) {
    for (auto _ : state) {
        std::vector<std::string> unlimited = {"--request-rate", "1000000", "--request-burst", "1000000"};
        ServerProcess server(loadFlags(paced ? std::vector<std::string>{} : unlimited));
        Run run{server, paced};
        std::vector<std::unique_ptr<Lane>> lanes;
        std::vector<std::shared_ptr<Client>> clients;
        for (int l = 0; l < CLIENT_THREADS; ++l) {
            lanes.push_back(std::make_unique<Lane>(server, 17u + static_cast<unsigned>(l)));
            Lane& lane = *lanes.back();
            int matches = MATCHES / CLIENT_THREADS;
            lane.matches.resize(static_cast<std::size_t>(matches));
            lane.playersTotal = 2 * matches;
            for (int i = 0; i < 2 * matches; ++i) {
                int index = l * 2 * matches + i;
                clients.push_back(std::make_shared<Client>(run, lane, index, i / 2));
            }
            for (int i = 0; i < SIDE_CLIENTS / CLIENT_THREADS; ++i) {
                clients.push_back(std::make_shared<Client>(run, lane, 100000 + l * SIDE_CLIENTS + i, -1));
            }
        }
        for (auto& c : clients) c->start();
        auto started = Clock::now();
        std::vector<std::thread> threads;
        for (auto& lane : lanes) {
            threads.emplace_back([&lane, &run] {
                auto deadline = Clock::now() + std::chrono::seconds(300);
                while (run.lanesDone < CLIENT_THREADS && Clock::now() < deadline) {
                    lane->ioc.run_for(std::chrono::milliseconds(100));
                }
            });
        }
        for (auto& t : threads) t.join();
        double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        run.matchesOver = true;
        double serverCpu = server.cpuSeconds();
        long peakKb = server.memoryKb("VmHWM:");
        long rssKb = server.memoryKb("VmRSS:");
        for (auto& lane : lanes) lane->ioc.stop();
        for (auto& c : clients) c->stop();
        clients.clear();
        server.stop();

        Tally all;
        for (auto& lane : lanes) all.add(lane->tally);
        std::string database = checkDatabase(server.dir / "backend.db", all.completed);
        double burst50 = percentile(all.burstMs, 0.5), burst99 = percentile(all.burstMs, 0.99);
        double steady50 = percentile(all.steadyMs, 0.5), steady99 = percentile(all.steadyMs, 0.99);
        double side50 = percentile(all.sideMs, 0.5), side99 = percentile(all.sideMs, 0.99);
        state.counters["matches_completed"] = all.completed;
        state.counters["frames_per_s"] = static_cast<double>(all.frames) / seconds;
        state.counters["steady_p50_ms"] = steady50;
        state.counters["steady_p99_ms"] = steady99;
        state.counters["burst_p99_ms"] = burst99;
        state.counters["errors"] = static_cast<double>(all.errors);
        state.counters["server_peak_MB"] = static_cast<double>(peakKb) / 1024.0;
        std::printf(
            "backend load (%s): %d/%d matches of %d exchanges completed in %.1f s, %ld frames (%.0f frames/s)\n"
            "  second side's exchange -> both sides' onOrders: first two exchanges p50 %.2f ms p99 %.2f ms;"
            " steady state p50 %.2f ms p99 %.2f ms (%zu samples)\n"
            "  %d side requests (account loads and purchases): p50 %.2f ms p99 %.2f ms\n"
            "  %ld errors; server processor time %.1f s (%.0f%% of one core); server memory peak %.1f MB, at the"
            " end %.1f MB; database %s\n",
            paced ? "paced, 0.5-2 s think time" : "closed loop", all.completed, MATCHES, EXCHANGES, seconds, all.frames,
            static_cast<double>(all.frames) / seconds, burst50, burst99, steady50, steady99, all.steadyMs.size(),
            all.sideRequests, side50, side99, all.errors, serverCpu, 100 * serverCpu / seconds,
            static_cast<double>(peakKb) / 1024.0, static_cast<double>(rssKb) / 1024.0, database.c_str());
        std::fflush(stdout);
    }
}

// Cycles of 2,000 connections that sign in and go: the server's memory after each cycle,
// once the connections are gone, shows whether it keeps anything of them.
void BM_ConnectionStorm(benchmark::State& state) {
    constexpr int CONNECTIONS = 2000;
    constexpr int CYCLES = 8;
    for (auto _ : state) {
        ServerProcess server(loadFlags());
        Run run{server, false};
        std::vector<double> afterMb;
        double peakMb = 0;
        for (int cycle = 0; cycle < CYCLES; ++cycle) {
            Lane lane(server, 7u);
            std::vector<std::shared_ptr<Client>> clients;
            for (int i = 0; i < CONNECTIONS; ++i) {
                clients.push_back(std::make_shared<Client>(run, lane, 200000 + i, Client::STORM));
                clients.back()->start();
            }
            auto deadline = Clock::now() + std::chrono::seconds(120);
            while (lane.signedIn < CONNECTIONS && Clock::now() < deadline) {
                lane.ioc.run_for(std::chrono::milliseconds(50));
            }
            peakMb = std::max(peakMb, static_cast<double>(server.memoryKb("VmRSS:")) / 1024.0);
            for (auto& c : clients) c->stop();
            lane.ioc.run_for(std::chrono::milliseconds(200));
            clients.clear();
            // The memory once the server has let go of the connections: until it stops falling.
            long previous = -1, now = server.memoryKb("VmRSS:");
            for (int i = 0; i < 20 && now != previous; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                previous = now;
                now = server.memoryKb("VmRSS:");
            }
            afterMb.push_back(static_cast<double>(now) / 1024.0);
            if (lane.signedIn < CONNECTIONS) state.SkipWithError("not every connection signed in");
        }
        std::printf("connection storm: %d cycles of %d connections; server memory with them %.1f MB, after each cycle:",
                    CYCLES, CONNECTIONS, peakMb);
        for (double mb : afterMb) std::printf(" %.1f MB", mb);
        std::printf("\n");
        std::fflush(stdout);
        state.counters["after_first_MB"] = afterMb.front();
        state.counters["after_last_MB"] = afterMb.back();
    }
}

// Soak: 100 players (50 pairs) play match after match with a person's think time for
// BROBS_SOAK_SECONDS (600 by default). Reports the matches played, the errors, the relay's
// latency, and the server's memory and database at the start (every player signed in) and
// at the end, with their growth per minute; a line each minute.
void BM_BackendSoak(benchmark::State& state) {
    constexpr int PAIRS = 50;
    const char* env = std::getenv("BROBS_SOAK_SECONDS");
    const int seconds = env ? std::max(10, std::atoi(env)) : 600;
    for (auto _ : state) {
        ServerProcess server(loadFlags());
        Run run{server, true};
        run.soak = true;
        std::vector<std::unique_ptr<Lane>> lanes;
        std::vector<std::shared_ptr<Client>> clients;
        for (int l = 0; l < CLIENT_THREADS; ++l) {
            lanes.push_back(std::make_unique<Lane>(server, 31u + static_cast<unsigned>(l)));
            Lane& lane = *lanes.back();
            int pairs = PAIRS / CLIENT_THREADS;
            lane.matches.resize(static_cast<std::size_t>(pairs));
            for (int i = 0; i < 2 * pairs; ++i) {
                clients.push_back(std::make_shared<Client>(run, lane, l * 2 * pairs + i, i / 2));
            }
        }
        for (auto& c : clients) c->start();
        std::atomic<bool> stopLanes{false};
        std::vector<std::thread> threads;
        for (auto& lane : lanes) {
            threads.emplace_back([&lane, &stopLanes] {
                while (!stopLanes) lane->ioc.run_for(std::chrono::milliseconds(100));
            });
        }
        // The start: once the first matches are under way (every player has signed in and searched).
        auto waitUntil = Clock::now() + std::chrono::seconds(60);
        while (run.playing < 2 * PAIRS && Clock::now() < waitUntil) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        auto started = Clock::now();
        double rss0 = static_cast<double>(server.memoryKb("VmRSS:")) / 1024.0;
        double db0 = server.fileMb("backend.db"), wal0 = server.fileMb("backend.db-wal");
        double cpu0 = server.cpuSeconds();
        for (int minute = 1; minute * 60 <= seconds; ++minute) {
            std::this_thread::sleep_until(started + std::chrono::seconds(60 * minute));
            std::printf("  soak minute %d: server memory %.1f MB, backend.db %.2f MB (journal %.2f MB), ~%d matches\n",
                        minute, static_cast<double>(server.memoryKb("VmRSS:")) / 1024.0, server.fileMb("backend.db"),
                        server.fileMb("backend.db-wal"), run.completed.load());
            std::fflush(stdout);
        }
        std::this_thread::sleep_until(started + std::chrono::seconds(seconds));
        double rss1 = static_cast<double>(server.memoryKb("VmRSS:")) / 1024.0;
        double db1 = server.fileMb("backend.db"), wal1 = server.fileMb("backend.db-wal");
        double cpu1 = server.cpuSeconds();
        long peakKb = server.memoryKb("VmHWM:");
        // No new match starts; those under way are played to their end.
        run.soakOver = true;
        waitUntil = Clock::now() + std::chrono::seconds(120);
        while (run.playing > 0 && Clock::now() < waitUntil) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stopLanes = true;
        for (auto& t : threads) t.join();
        for (auto& c : clients) c->stop();
        clients.clear();
        server.stop();

        Tally all;
        for (auto& lane : lanes) all.add(lane->tally);
        std::vector<double> relay = all.steadyMs;
        relay.insert(relay.end(), all.burstMs.begin(), all.burstMs.end());
        double relay50 = percentile(relay, 0.5), relay99 = percentile(relay, 0.99);
        double minutes = static_cast<double>(seconds) / 60.0;
        std::string database = checkDatabase(server.dir / "backend.db", all.completed);
        state.counters["matches_completed"] = all.completed;
        state.counters["errors"] = static_cast<double>(all.errors);
        state.counters["relay_p50_ms"] = relay50;
        state.counters["relay_p99_ms"] = relay99;
        state.counters["rss_MB_per_min"] = (rss1 - rss0) / minutes;
        state.counters["db_MB_per_min"] = (db1 - db0) / minutes;
        std::printf(
            "backend soak: %d players for %d s, %d matches completed (%d players still playing at the end), %ld"
            " errors\n"
            "  relay (second side's exchange -> both sides' onOrders) p50 %.2f ms p99 %.2f ms (%zu samples)\n"
            "  server memory %.1f -> %.1f MB (%+.3f MB a minute, peak %.1f MB); backend.db %.2f -> %.2f MB (%+.3f MB a"
            " minute), journal %.2f -> %.2f MB; processor %.0f%% of one core; database %s\n",
            2 * PAIRS, seconds, all.completed, run.playing.load(), all.errors, relay50, relay99, relay.size(), rss0,
            rss1, (rss1 - rss0) / minutes, static_cast<double>(peakKb) / 1024.0, db0, db1, (db1 - db0) / minutes, wal0,
            wal1, 100 * (cpu1 - cpu0) / seconds, database.c_str());
        std::fflush(stdout);
    }
}

void BM_BackendPaced(benchmark::State& state) { loadRun(state, true); }
void BM_BackendClosedLoop(benchmark::State& state) { loadRun(state, false); }
BENCHMARK(BM_BackendPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BackendClosedLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ConnectionStorm)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BackendSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
