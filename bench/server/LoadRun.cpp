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
#include "server/Crypto.h"
#include "server/Json.h"
#include "wss/Stream.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using srv::Json;
using wss::Error;
using Clock = std::chrono::steady_clock;

constexpr int MATCHES = 1000;
constexpr int SIDE_CLIENTS = 200;
constexpr int TURNS = 20;
constexpr int CLIENT_THREADS = 2;
// Turns 1..20 with a goal for seat 1 after turns 10 and 20, then the game over.
constexpr int EXCHANGES = TURNS + 3;

std::string exchangeText(int exchange, int seat) {
    if (exchange == 11 || exchange == EXCHANGES - 1) return "goal:1";
    if (exchange == EXCHANGES) return "gameover";
    int turn = exchange <= 10 ? exchange : exchange - 1;
    int first = (seat - 1) * 3;
    std::string orders;
    for (int i = 0; i < 3; ++i)
        orders += std::to_string(first + i) + "," + std::to_string(turn * 7 % 300 - i * 20) + ",150_";
    return orders + "timer," + std::to_string(seat) + "," + std::to_string(240 - turn * 5);
}

// The backend process, stopped and reaped at the end.
struct ServerProcess {
    pid_t pid = -1;
    unsigned short port = 0;
    std::filesystem::path dir;
    std::string apiKey, secret;

    explicit ServerProcess(const std::vector<std::string>& extraArgs = {}) {
        char tmpl[] = "/tmp/brobs-backend-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        // Gold enough for every purchase of the run.
        std::ofstream(dir / "server-config.json") << R"({"starter": {"gold": 1000000000}})";
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string exe = BROBS_BACKEND_EXE;
        std::vector<std::string> args = {exe,
                                         "--data-dir",
                                         dir.string(),
                                         "--port",
                                         "0",
                                         "--quiet",
                                         "--matchmaking-timeout",
                                         "300",
                                         "--leaver-timeout",
                                         "300",
                                         "--max-pending",
                                         "64",
                                         "--max-connections",
                                         "10000",
                                         "--accounts-per-connection",
                                         "10",
                                         "--accounts-per-address",
                                         "1000000",
                                         "--signin-timeout",
                                         "300",
                                         "--exempt-loopback"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn " + exe);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        FILE* f = ::fdopen(out[0], "r");
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            std::string s = line;
            auto at = s.find("wss://127.0.0.1:");
            if (at != std::string::npos && s.find("listening") != std::string::npos) {
                port = static_cast<unsigned short>(std::stoi(s.substr(at + 16)));
                break;
            }
        }
        std::fclose(f);
        if (!port) throw std::runtime_error("the backend did not start");
        auto read = [&](const char* name) {
            std::ifstream in(dir / name);
            std::string v;
            std::getline(in, v);
            return v;
        };
        apiKey = read("api-key");
        secret = read("app-secret");
    }
    long memoryKb(const char* field) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
        }
        return -1;
    }
    // Processor time the server has used, in seconds.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto close = text.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14 || i == 15) ticks += std::stod(f);
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~ServerProcess() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct MatchStat {
    std::array<std::array<Clock::time_point, 2>, EXCHANGES + 1> sent{};
    std::array<std::array<Clock::time_point, 2>, EXCHANGES + 1> received{};
    std::array<int, EXCHANGES + 1> receivedCount{};
};

// What one client thread saw.
struct Tally {
    std::vector<double> burstMs, steadyMs, sideMs;
    long frames = 0;
    long errors = 0;
    int completed = 0;
    int sideRequests = 0;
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
    explicit Lane(const ServerProcess& s, unsigned seed) : random(seed) {
        tls.load_verify_file((s.dir / "ca.pem").string());
        tls.set_verify_mode(asio::ssl::verify_peer);
        tls.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
    }
    std::chrono::milliseconds think() { return std::chrono::milliseconds(500 + random() % 1501); }
};

struct Run {
    const ServerProcess& server;
    bool paced;
    std::string tag = srv::Crypto::randomToken(4);
    std::atomic<int> lanesDone{0};
    std::atomic<bool> matchesOver{false};
};

class Client : public std::enable_shared_from_this<Client> {
public:
    static constexpr int STORM = -2;

    // `match` >= 0: a player of that match (index within the lane); -1: a side client;
    // STORM: a client that signs in and stays idle.
    Client(Run& run, Lane& lane, int index, int match)
        : vRun(run), vLane(lane), vIndex(index), vMatch(match), vWs(lane.ioc, lane.tls), vTimer(lane.ioc) {}

    void start() {
        auto self = shared_from_this();
        vWs.asyncConnect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), vRun.server.port), [self](const Error& ec) {
            if (ec) return self->fail();
            self->vWs.setNoDelay();
            self->vWs.asyncTlsHandshake(wss::Stream::Side::Client, [self](const Error& e) {
                if (e) return self->fail();
                self->vWs.asyncHandshake("127.0.0.1", "/ws/" + self->vRun.server.apiKey, [self](const Error& e2) {
                    if (e2) return self->fail();
                    self->read();
                });
            });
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

    void sendExchange() {
        auto now = Clock::now();
        vLane.matches[static_cast<std::size_t>(vMatch)]
            .sent[static_cast<std::size_t>(vExchange)][static_cast<std::size_t>(vSeat - 1)] = now;
        send({{"eventKey", "Game_Orders"},
              {"MatchId", vMatchId},
              {"Round", vExchange},
              {"Orders", exchangeText(vExchange, vSeat)}});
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
        if (j.contains("nonce")) {
            send({{"@class", ".AuthenticatedConnectRequest"},
                  {"hmac", srv::Crypto::hmacBase64(vRun.server.secret, j["nonce"].get<std::string>())}});
            return;
        }
        if (j.contains("requestId") && j.contains("userId") && vUserId.empty()) {
            vUserId = j["userId"];
            if (vMatch == STORM) {
                ++vLane.signedIn;
                return;
            }
            if (vMatch < 0) return later([self = shared_from_this()] { self->sideStep(); });
            send({{"@class", ".MatchmakingRequest"},
                  {"matchShortCode", "Match_STD"},
                  {"skill", 0},
                  {"matchGroup", "g" + vRun.tag + "-" + std::to_string(vIndex / 2)}});
            return;
        }
        if (vMatch < 0 && j.contains("requestId") && !vUserId.empty()) {
            vLane.tally.sideMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - vSideSent).count());
            ++vLane.tally.sideRequests;
            return later([self = shared_from_this()] { self->sideStep(); });
        }
        if (cls == ".MatchFoundMessage") {
            vMatchId = j["matchId"];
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
            if (vExchange == EXCHANGES) ++vLane.tally.completed;
        }
        if (vExchange == EXCHANGES) {
            send({{"eventKey", "Game_GetRewards"}, {"MatchId", vMatchId}});
            if (++vLane.playersDone == vLane.playersTotal) ++vRun.lanesDone;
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
    Clock::time_point vSideSent;
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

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
        ServerProcess server(paced ? std::vector<std::string>{} : unlimited);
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
        for (auto& lane : lanes) {
            Tally& t = lane->tally;
            all.burstMs.insert(all.burstMs.end(), t.burstMs.begin(), t.burstMs.end());
            all.steadyMs.insert(all.steadyMs.end(), t.steadyMs.begin(), t.steadyMs.end());
            all.sideMs.insert(all.sideMs.end(), t.sideMs.begin(), t.sideMs.end());
            all.frames += t.frames;
            all.errors += t.errors;
            all.completed += t.completed;
            all.sideRequests += t.sideRequests;
        }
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
        ServerProcess server;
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

void BM_BackendPaced(benchmark::State& state) { loadRun(state, true); }
void BM_BackendClosedLoop(benchmark::State& state) { loadRun(state, false); }
BENCHMARK(BM_BackendPaced)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_BackendClosedLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ConnectionStorm)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
