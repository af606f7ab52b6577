// Floods from one, four and eight addresses: from each address (127.0.0.2, 127.0.0.3, ...)
// 64 connections (what one address may hold), 48 signed in as guests and 16 that answered the
// challenge and never sign in (what one address may hold of those), each writing its frame
// again and again and reading what comes back, while a bystander on 127.0.0.1 sends a Ping
// every 60 ms. The server runs with its default limits. Reports the bystander's round trip
// (p50, p99) before the flood (the baseline, in the same run) and during it, the server's
// processor time during it, and what the flood got through.
//
// The frames of the signed-in connections: 1 KB (many small requests) or 64 KB (the largest
// a server may be set to take; the default limit ends such a connection at the frame's
// header), and the default limit's 4 KB. Before the sign-in: the limit the server sets there
// (BROBS_FLOOD_UNSIGNED_FRAME bytes, 4096 by default).
#include "BackendRun.h"

#include <benchmark/benchmark.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using benchserver::percentile;
using benchserver::ServerProcess;
using srv::Json;
using wss::Error;
using Clock = std::chrono::steady_clock;

constexpr int SIGNED_FLOODERS = 48;  // per address
constexpr int UNSIGNED_FLOODERS = 16;
constexpr int FLOOD_THREADS = 2;
// Within a player's allowance of requests (20 a second).
constexpr auto PING_EVERY = std::chrono::milliseconds(60);
constexpr auto QUIET_TIME = std::chrono::seconds(30);
constexpr auto WARM_UP = std::chrono::seconds(1);
constexpr auto FLOOD_TIME = std::chrono::seconds(30);

// A request of exactly `bytes` bytes: a Ping carrying an array of zeros (cheap to write,
// costly to parse).
std::string floodFrame(std::size_t bytes) {
    std::string head = R"({"@class":".LogEventRequest","eventKey":"Ping","requestId":"flood","pad":[0)";
    std::string frame = head;
    while (frame.size() + 2 + 2 <= bytes) frame += ",0";
    frame += "]}";
    frame.append(bytes - std::min(bytes, frame.size()), ' ');
    return frame;
}

struct Counts {
    std::atomic<int> ready{0};     // connections set up (signed in, or past the challenge)
    std::atomic<int> failed{0};    // set-ups that failed
    std::atomic<long> sent{0};     // flood frames written
    std::atomic<long> bytes{0};    // their bytes
    std::atomic<long> answers{0};  // messages read during the flood
    std::atomic<long> refused{0};  // of which refusals (TOO_FAST)
    std::atomic<int> closed{0};    // connections the server ended
};

// A client of the backend from `source` (127.0.0.1 or another loopback address): it answers
// the challenge and signs the guest `device` in (without one it stays unsigned), then it is
// ready() and what it reads goes to received() as it came. ended() once, when its set-up
// fails or its connection ends.
class Client : public std::enable_shared_from_this<Client> {
public:
    Client(asio::io_context& ioc, asio::ssl::context& tls, const ServerProcess& server, std::string source,
           std::string device)
        : vWs(ioc, tls), vServer(server), vSource(std::move(source)), vDevice(std::move(device)) {}
    virtual ~Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void start() {
        benchserver::connectTo(
            vWs, vServer,
            [self = shared_from_this()](const Error& e) {
                if (e) return self->end();
                self->read();
            },
            vSource);
    }

    virtual void stop() {
        vStopped = true;
        vWs.closeSocket();
    }

protected:
    virtual void ready() = 0;
    virtual void received(const std::string& text) = 0;
    virtual void ended() {}

    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

    // Writes `j` after what waits before it.
    void send(const Json& j) {
        vQueue.push_back(j.dump());
        if (vQueue.size() == 1) write();
    }

    wss::Stream vWs;
    bool vReady = false, vStopped = false;

private:
    void read() {
        vWs.asyncRead([self = shared_from_this()](const Error& ec, std::string text) {
            if (ec) return self->end();
            if (self->vReady) {
                self->received(text);
            } else {
                self->setUp(Json::parse(text, nullptr, false));
            }
            self->read();
        });
    }

    void setUp(const Json& j) {
        if (Json answer = benchserver::challengeAnswer(j, vServer.secret); !answer.is_null()) return send(answer);
        if (benchserver::isConnected(j)) {
            if (vDevice.empty()) return becomeReady();
            return send({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", vDevice}, {"requestId", "in"}});
        }
        if (j.is_object() && j.value("requestId", "") == "in") {
            if (j.contains("userId")) return becomeReady();
            end();
        }
    }

    void becomeReady() {
        vReady = true;
        ready();
    }

    void end() {
        if (vEnded) return;
        vEnded = true;
        ended();
    }

    void write() {
        vWs.asyncWrite(vQueue.front(), [self = shared_from_this()](const Error& ec) {
            if (ec) return self->end();
            self->vQueue.pop_front();
            if (!self->vQueue.empty()) self->write();
        });
    }

    const ServerProcess& vServer;
    std::string vSource, vDevice;
    std::deque<std::string> vQueue;
    bool vEnded = false;
};

// A connection of the flood: once set up, and once told to flood, it writes its frame again
// and again, and counts what it reads without looking at it.
class Flooder : public Client {
public:
    Flooder(asio::io_context& ioc, asio::ssl::context& tls, const ServerProcess& server, std::string source,
            std::string device, std::string frame, Counts& counts)
        : Client(ioc, tls, server, std::move(source), std::move(device)), vFrame(std::move(frame)), vCounts(counts) {}

    void flood() {
        if (vFlooding || !vReady || vGone) return;
        vFlooding = true;
        write();
    }

private:
    void ready() override { ++vCounts.ready; }
    void received(const std::string& text) override {
        if (!vFlooding) return;
        ++vCounts.answers;
        if (text.find("TOO_FAST") != std::string::npos) ++vCounts.refused;
    }
    void ended() override {
        if (!vReady) {
            ++vCounts.failed;
        } else if (!vStopped) {
            ++vCounts.closed;
        }
        vGone = true;
    }

    void write() {
        vWs.asyncWrite(vFrame, [self = self<Flooder>()](const Error& ec) {
            if (ec || self->vStopped) return;
            ++self->vCounts.sent;
            self->vCounts.bytes += static_cast<long>(self->vFrame.size());
            self->write();
        });
    }

    std::string vFrame;
    Counts& vCounts;
    bool vFlooding = false, vGone = false;
};

// The bystander: signed in from 127.0.0.1, a Ping every 60 ms, its round trips by phase.
class Bystander : public Client {
public:
    Bystander(asio::io_context& ioc, asio::ssl::context& tls, const ServerProcess& server, std::string device)
        : Client(ioc, tls, server, "", std::move(device)), vTimer(ioc) {}

    std::atomic<bool> signedIn{false};
    std::atomic<int> phase{0};    // samples go to rounds[phase]: 0 quiet, 1 the flood, others not kept
    std::atomic<int> lost{0};     // pings unanswered after a second
    std::atomic<int> refused{0};  // pings answered with an error
    std::mutex mutex;
    std::map<int, std::vector<double>> rounds;

    void stop() override {
        vTimer.cancel();
        Client::stop();
    }

private:
    void ready() override {
        signedIn = true;
        ping();
    }

    void received(const std::string& text) override {
        Json j = Json::parse(text, nullptr, false);
        if (!j.is_object()) return;
        auto it = vSent.find(j.value("requestId", ""));
        if (it == vSent.end()) return;
        if (j.contains("error")) ++refused;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - it->second.first).count();
        {
            std::lock_guard<std::mutex> lock(mutex);
            rounds[it->second.second].push_back(ms);
        }
        vSent.erase(it);
    }

    void ping() {
        auto now = Clock::now();
        for (auto it = vSent.begin(); it != vSent.end();) {
            if (now - it->second.first > std::chrono::seconds(1)) {
                ++lost;
                it = vSent.erase(it);
            } else {
                ++it;
            }
        }
        std::string id = "p" + std::to_string(++vNext);
        vSent[id] = {now, phase.load()};
        send({{"@class", ".LogEventRequest"}, {"eventKey", "Ping"}, {"cKey", "bystander"}, {"requestId", id}});
        vTimer.expires_at(now + PING_EVERY);
        vTimer.async_wait([self = self<Bystander>()](const Error& ec) {
            if (!ec) self->ping();
        });
    }

    asio::steady_timer vTimer;
    std::map<std::string, std::pair<Clock::time_point, int>> vSent;
    long vNext = 0;
};

// Runs `ioc` on a thread of its own until `stop`, with work or without.
struct Loop {
    asio::io_context ioc{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
    std::atomic<bool> stop{false};
    std::thread thread;
    void start() {
        thread = std::thread([this] {
            while (!stop) ioc.run_for(std::chrono::milliseconds(50));
        });
    }
    void join() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    ~Loop() { join(); }
};

bool waitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
    auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Runs `run(addresses, frame bytes)`: the flood of state.range(0) addresses with frames of
// state.range(1) bytes.
void BM_Flood(benchmark::State& state) {
    const int addresses = static_cast<int>(state.range(0));
    const auto signedFrameBytes = static_cast<std::size_t>(state.range(1));
    const char* env = std::getenv("BROBS_FLOOD_UNSIGNED_FRAME");
    const std::size_t unsignedFrame = env ? std::strtoul(env, nullptr, 10) : 4096;
    const int perAddress = SIGNED_FLOODERS + UNSIGNED_FLOODERS;
    for (auto _ : state) {
        ServerProcess server;
        std::string tag = srv::Crypto::randomToken(4);
        asio::ssl::context tls(asio::ssl::context::tls_client);
        benchserver::trustBackend(tls, server);

        Loop quiet;
        auto bystander = std::make_shared<Bystander>(quiet.ioc, tls, server, "UI_BYSTANDER" + tag);
        asio::post(quiet.ioc, [bystander] { bystander->start(); });
        quiet.start();
        if (!waitFor([&] { return bystander->signedIn.load(); }, std::chrono::seconds(20))) {
            state.SkipWithError("the bystander did not sign in");
            break;
        }
        std::this_thread::sleep_for(QUIET_TIME);
        bystander->phase = 2;

        // The flood's connections, set up a few at a time from each address: those signing
        // in count as not signed in until they have, and an address may hold only 16 of them.
        Counts counts;
        std::vector<std::unique_ptr<Loop>> loops;
        for (int i = 0; i < FLOOD_THREADS; ++i) loops.push_back(std::make_unique<Loop>());
        for (auto& l : loops) l->start();
        std::vector<std::shared_ptr<Flooder>> flooders;
        const std::string signedFrame = floodFrame(signedFrameBytes);
        const std::string smallFrame = floodFrame(unsignedFrame);
        auto source = [](int address) { return "127.0.0." + std::to_string(2 + address); };
        auto add = [&](int address, const std::string& device, const std::string& frame) {
            auto& loop = *loops[flooders.size() % loops.size()];
            auto f = std::make_shared<Flooder>(loop.ioc, tls, server, source(address), device, frame, counts);
            flooders.push_back(f);
            asio::post(loop.ioc, [f] { f->start(); });
        };
        bool setUp = true;
        for (int i = 0; i < SIGNED_FLOODERS && setUp; i += 8) {
            for (int a = 0; a < addresses; ++a) {
                for (int k = i; k < i + 8; ++k)
                    add(a, "UI_FLOOD" + tag + "_" + std::to_string(a) + "_" + std::to_string(k), signedFrame);
            }
            setUp =
                waitFor([&] { return counts.ready + counts.failed >= (i + 8) * addresses; }, std::chrono::seconds(30));
        }
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < UNSIGNED_FLOODERS; ++i) add(a, "", smallFrame);
        }
        setUp = setUp && waitFor([&] { return counts.ready + counts.failed >= perAddress * addresses; },
                                 std::chrono::seconds(30));
        int ready = counts.ready;

        for (std::size_t i = 0; i < flooders.size(); ++i) {
            auto f = flooders[i];
            asio::post(loops[i % loops.size()]->ioc, [f] { f->flood(); });
        }
        std::this_thread::sleep_for(WARM_UP);
        bystander->phase = 1;
        double cpu0 = server.cpuSeconds();
        long sent0 = counts.sent, bytes0 = counts.bytes, answers0 = counts.answers, refused0 = counts.refused;
        std::this_thread::sleep_for(FLOOD_TIME);
        bystander->phase = 3;
        double cpu1 = server.cpuSeconds();
        long sent1 = counts.sent, bytes1 = counts.bytes, answers1 = counts.answers, refused1 = counts.refused;
        int closed = counts.closed;
        for (std::size_t i = 0; i < flooders.size(); ++i) {
            auto f = flooders[i];
            asio::post(loops[i % loops.size()]->ioc, [f] { f->stop(); });
        }
        asio::post(quiet.ioc, [bystander] { bystander->stop(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (auto& l : loops) l->join();
        quiet.join();
        server.stop();

        std::vector<double> before, during;
        {
            std::lock_guard<std::mutex> lock(bystander->mutex);
            before = bystander->rounds[0];
            during = bystander->rounds[1];
        }
        double seconds = std::chrono::duration<double>(FLOOD_TIME).count();
        state.counters["base_p50_ms"] = percentile(before, 0.5);
        state.counters["base_p99_ms"] = percentile(before, 0.99);
        state.counters["ping_p50_ms"] = percentile(during, 0.5);
        state.counters["ping_p99_ms"] = percentile(during, 0.99);
        state.counters["server_cpu_pct"] = 100 * (cpu1 - cpu0) / seconds;
        std::printf(
            "flood from %d address(es), %zu-byte frames: %d of %d connections set up (%d signed in with %zu-byte"
            " frames and %d not with %zu-byte frames per address)%s\n"
            "  bystander's Ping before the flood p50 %.2f ms p99 %.2f ms (%zu); during it p50 %.2f ms p99 %.2f ms"
            " max %.2f ms (%zu), %d refused, %d unanswered after 1 s\n"
            "  the flood wrote %.0f frames/s (%.1f MB/s) and read %.0f answers/s (%.0f handled, %.0f refused);"
            " %d of its connections ended by the server; server processor %.0f%% of one core\n",
            addresses, signedFrameBytes, ready, perAddress * addresses, SIGNED_FLOODERS, signedFrameBytes,
            UNSIGNED_FLOODERS, unsignedFrame, setUp ? "" : " (set-up incomplete)", percentile(before, 0.5),
            percentile(before, 0.99), before.size(), percentile(during, 0.5), percentile(during, 0.99),
            percentile(during, 1.0), during.size(), bystander->refused.load(), bystander->lost.load(),
            static_cast<double>(sent1 - sent0) / seconds, static_cast<double>(bytes1 - bytes0) / seconds / (1 << 20),
            static_cast<double>(answers1 - answers0) / seconds,
            static_cast<double>((answers1 - answers0) - (refused1 - refused0)) / seconds,
            static_cast<double>(refused1 - refused0) / seconds, closed, 100 * (cpu1 - cpu0) / seconds);
        std::fflush(stdout);
    }
}

// One, four and eight addresses with 1 KB and 64 KB frames; eight with 4 KB frames (the
// largest the default limits take after the sign-in).
BENCHMARK(BM_Flood)
    ->ArgNames({"addresses", "frame"})
    ->Args({1, 1024})
    ->Args({4, 1024})
    ->Args({8, 1024})
    ->Args({1, 65536})
    ->Args({4, 65536})
    ->Args({8, 65536})
    ->Args({8, 4096})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
