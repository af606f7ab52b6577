// Load run of the local backend on loopback: 200 concurrent matches (400 clients), each
// relaying 20 turns of orders. Reports the matches completed, the frames per second, the
// latency from the second side's orders to both sides' onOrders (p50, p99) and the
// server's peak memory. The server is the real executable, started with a throw-away
// data directory on a free port.
#include "server/Crypto.h"
#include "server/Json.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using srv::Json;
using Clock = std::chrono::steady_clock;

constexpr int MATCHES = 200;
constexpr int ROUNDS = 20;

// The backend process, stopped and reaped at the end.
struct ServerProcess {
    pid_t pid = -1;
    unsigned short port = 0;
    std::filesystem::path dir;
    std::string apiKey, secret;

    ServerProcess() {
        char tmpl[] = "/tmp/brobs-backend-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string exe = BROBS_BACKEND_EXE;
        std::vector<std::string> args = {
            exe,   "--data-dir",    dir.string(), "--port", "0", "--quiet", "--matchmaking-timeout",
            "120", "--max-pending", "64"};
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
    // Peak resident memory of the server in kB.
    long peakKb() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        }
        return -1;
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct MatchStat {
    std::array<std::array<Clock::time_point, 2>, ROUNDS + 1> sent{};
    std::array<std::array<Clock::time_point, 2>, ROUNDS + 1> received{};
    std::array<int, ROUNDS + 1> receivedCount{};
};

struct Load {
    asio::io_context ioc{1};
    asio::ssl::context tls{asio::ssl::context::tls_client};
    const ServerProcess& server;
    std::string run = srv::Crypto::randomToken(4);
    std::map<std::string, MatchStat> matches;
    std::vector<double> latenciesMs;
    long frames = 0;
    long errors = 0;
    int completed = 0;
    int clientsDone = 0;
    Clock::time_point firstOrders{}, lastDone{};
    explicit Load(const ServerProcess& s) : server(s) {
        tls.load_verify_file((s.dir / "ca.pem").string());
        tls.set_verify_mode(asio::ssl::verify_peer);
        tls.set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
    }
};

class Client : public std::enable_shared_from_this<Client> {
public:
    Client(Load& load, int index) : vLoad(load), vIndex(index), vWs(load.ioc, load.tls) {}

    void start() {
        auto self = shared_from_this();
        beast::get_lowest_layer(vWs).async_connect(
            tcp::endpoint(asio::ip::make_address("127.0.0.1"), vLoad.server.port), [self](beast::error_code ec) {
                if (ec) return self->fail();
                self->vWs.next_layer().async_handshake(asio::ssl::stream_base::client, [self](beast::error_code e) {
                    if (e) return self->fail();
                    self->vWs.async_handshake("127.0.0.1", "/ws/" + self->vLoad.server.apiKey,
                                              [self](beast::error_code e2) {
                                                  if (e2) return self->fail();
                                                  self->read();
                                              });
                });
            });
    }

private:
    void fail() { ++vLoad.errors; }

    void read() {
        auto self = shared_from_this();
        vWs.async_read(vBuffer, [self](beast::error_code ec, std::size_t) {
            if (ec) return;
            ++self->vLoad.frames;
            Json j = Json::parse(beast::buffers_to_string(self->vBuffer.data()), nullptr, false);
            self->vBuffer.consume(self->vBuffer.size());
            self->onMessage(j);
            self->read();
        });
    }

    void send(Json j) {
        if (!j.contains("@class")) {
            j["@class"] = ".LogEventRequest";
        }
        j["requestId"] = std::to_string(++vRequest);
        vQueue.push_back(j.dump());
        if (!vWriting) write();
    }

    void write() {
        vWriting = true;
        auto self = shared_from_this();
        vWs.text(true);
        vWs.async_write(asio::buffer(vQueue.front()), [self](beast::error_code ec, std::size_t) {
            self->vWriting = false;
            if (ec) return self->fail();
            ++self->vLoad.frames;
            self->vQueue.pop_front();
            if (!self->vQueue.empty()) self->write();
        });
    }

    void sendOrders() {
        auto now = Clock::now();
        if (vLoad.firstOrders == Clock::time_point{}) vLoad.firstOrders = now;
        vLoad.matches[vMatchId].sent[static_cast<std::size_t>(vRound)][static_cast<std::size_t>(vSeat - 1)] = now;
        int first = (vSeat - 1) * 3;
        std::string orders;
        for (int i = 0; i < 3; ++i)
            orders += std::to_string(first + i) + "," + std::to_string(vRound * 7 % 300 - i) + ",150_";
        orders += "timer," + std::to_string(vSeat) + "," + std::to_string(240 - vRound * 5);
        send({{"eventKey", "Game_Orders"}, {"MatchId", vMatchId}, {"Round", vRound}, {"Orders", orders}});
    }

    void onMessage(const Json& j) {
        if (j.contains("error")) ++vLoad.errors;
        std::string cls = j.value("@class", "");
        if (j.contains("nonce")) {
            send({{"@class", ".AuthenticatedConnectRequest"},
                  {"hmac", srv::Crypto::hmacBase64(vLoad.server.secret, j["nonce"].get<std::string>())}});
            return;
        }
        if (j.contains("requestId") && j.contains("userId") && vUserId.empty()) {
            vUserId = j["userId"];
            send({{"@class", ".MatchmakingRequest"},
                  {"matchShortCode", "Match_STD"},
                  {"skill", 0},
                  {"matchGroup", "g" + vLoad.run + "-" + std::to_string(vIndex / 2)}});
            return;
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
                  {"deviceId", "UI_B" + vLoad.run + "_" + std::to_string(vIndex)},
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
            vRound = 1;
            sendOrders();
        } else if (info == "onOrders") {
            auto now = Clock::now();
            MatchStat& m = vLoad.matches[vMatchId];
            auto r = static_cast<std::size_t>(vRound);
            m.received[r][static_cast<std::size_t>(vSeat - 1)] = now;
            if (++m.receivedCount[r] == 2) {
                auto start = std::max(m.sent[r][0], m.sent[r][1]);
                auto end = std::max(m.received[r][0], m.received[r][1]);
                vLoad.latenciesMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                if (vRound == ROUNDS) ++vLoad.completed;
            }
            if (vRound == ROUNDS) {
                ++vLoad.clientsDone;
                vLoad.lastDone = now;
                if (vLoad.clientsDone == 2 * MATCHES) vLoad.ioc.stop();
                return;
            }
            ++vRound;
            sendOrders();
        } else if (info == "onOpponentLeft" || info == "onFatalError") {
            ++vLoad.errors;
        }
    }

    Load& vLoad;
    int vIndex;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> vWs;
    beast::flat_buffer vBuffer;
    std::deque<std::string> vQueue;
    bool vWriting = false;
    int vRequest = 0;
    std::string vUserId, vMatchId;
    int vSeat = 0;
    int vRound = 0;
};

void BM_BackendLoad(benchmark::State& state) {
    for (auto _ : state) {
        ServerProcess server;
        Load load(server);
        std::vector<std::shared_ptr<Client>> clients;
        for (int i = 0; i < 2 * MATCHES; ++i) {
            clients.push_back(std::make_shared<Client>(load, i));
            clients.back()->start();
        }
        load.ioc.run_for(std::chrono::seconds(120));
        std::vector<double>& l = load.latenciesMs;
        std::sort(l.begin(), l.end());
        auto pct = [&](double p) {
            return l.empty() ? -1.0
                             : l[std::min(l.size() - 1, static_cast<std::size_t>(p * static_cast<double>(l.size())))];
        };
        double seconds = std::chrono::duration<double>(load.lastDone - load.firstOrders).count();
        state.counters["matches_completed"] = load.completed;
        state.counters["frames_per_s"] = seconds > 0 ? static_cast<double>(load.frames) / seconds : 0;
        state.counters["latency_p50_ms"] = pct(0.50);
        state.counters["latency_p99_ms"] = pct(0.99);
        state.counters["server_peak_MB"] = static_cast<double>(server.peakKb()) / 1024.0;
        state.counters["errors"] = static_cast<double>(load.errors);
        std::printf(
            "backend load: %d/%d matches completed, %ld frames in %.2f s (%.0f frames/s), "
            "latency p50 %.2f ms p99 %.2f ms, server peak memory %.1f MB, %ld errors\n",
            load.completed, MATCHES, load.frames, seconds, seconds > 0 ? static_cast<double>(load.frames) / seconds : 0,
            pct(0.5), pct(0.99), static_cast<double>(server.peakKb()) / 1024.0, load.errors);
        clients.clear();
    }
}
BENCHMARK(BM_BackendLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
