// The cost of a player's own rank on the trophy boards as the number of accounts grows:
// LeaderboardsEntriesRequest answered by the backend's protocol core on a database of
// 10,000 and of 200,000 accounts (random trophy counts up to 3,000, five countries), for
// the requests the game sends (the world board, the player's country board) and for one
// naming the world board eight times. The player has no trophies: every other account of
// the board ranks above it. Prints, at the end, the cost at each size and their ratio,
// which should stay under 2.
#include "server/AccountService.h"
#include "server/Backend.h"
#include "server/BoardService.h"
#include "server/Crypto.h"
#include "server/GameConfig.h"
#include "server/Storage.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using srv::Json;

// Keeps the last text the backend sent.
struct LastText : srv::Transport {
    std::string last;
    void send(srv::ConnId, std::string text, bool) override { last = std::move(text); }
    void close(srv::ConnId) override {}
    void abort(srv::ConnId) override {}
};

int64_t wallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A database of `accounts` accounts and a backend over it with one of them signed in.
struct Population {
    std::filesystem::path dir;
    std::unique_ptr<srv::Storage> storage;
    LastText transport;
    std::unique_ptr<srv::Backend> backend;
    std::unique_ptr<srv::AccountService> accountService;
    std::unique_ptr<srv::BoardService> boards;

    explicit Population(int accounts) {
        char tmpl[] = "/tmp/brobs-rank-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
        dir = tmpl;
        srv::GameConfig config = srv::GameConfig::load(dir / "server-config.json");
        storage = std::make_unique<srv::Storage>(dir / "backend.db");
        std::mt19937 random(7);
        const char* countries[] = {"FR", "DE", "US", "GB", "ES"};
        {
            srv::Storage::Transaction t(*storage);
            for (int i = 0; i < accounts; ++i) {
                srv::Account a = srv::Account::starter(srv::Account::newUserId(), config, wallMs());
                a.deviceId = "BENCH_" + std::to_string(i);
                a.trophies = i == 0 ? 0 : static_cast<int>(random() % 301) * 10;
                a.country = i == 0 ? "FR" : countries[random() % 5];
                storage->insertAccount(a);
            }
            t.commit();
        }
        srv::BackendOptions o;
        o.apiKey = "bench";
        o.appSecret = "bench-secret";
        o.quiet = true;
        o.accountsPerAddressPerHour = 1000000;
        o.requestsPerSecond = 1e9;
        o.requestBurst = 1000000000;
        o.exemptLoopback = true;
        backend = std::make_unique<srv::Backend>(*storage, config, o, transport, wallMs);
        accountService = std::make_unique<srv::AccountService>(*backend);
        boards = std::make_unique<srv::BoardService>(*backend);
        backend->onOpen(1, "bench", "127.0.0.1");
        std::string nonce = Json::parse(transport.last)["nonce"];
        send({{"@class", ".AuthenticatedConnectRequest"}, {"hmac", srv::Crypto::hmacBase64("bench-secret", nonce)}});
        send({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "BENCH_0"}});
        if (!Json::parse(transport.last).contains("userId"))
            throw std::runtime_error("the bench player did not sign in");
    }
    ~Population() {
        boards.reset();
        accountService.reset();
        backend.reset();
        storage.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void send(const Json& message) { backend->onText(1, message.dump()); }
};

Population& population(int accounts) {
    static std::map<int, std::unique_ptr<Population>> made;
    auto& p = made[accounts];
    if (!p) p = std::make_unique<Population>(accounts);
    return *p;
}

const char* const KINDS[] = {"world board", "country board", "world board named 8 times"};

// Microseconds per request by (accounts, request kind), of the last run of each benchmark
// (the one measured); printed when the program ends.
struct Costs {
    std::map<std::pair<int, int>, double> us;
    ~Costs() {
        for (int kind = 0; kind < 3; ++kind) {
            auto small = us.find({10000, kind}), large = us.find({200000, kind});
            if (small == us.end() || large == us.end()) continue;
            std::printf("own rank (%s): %.1f us at 10,000 accounts, %.1f us at 200,000 accounts: ratio %.2f\n",
                        KINDS[kind], small->second, large->second, large->second / small->second);
        }
    }
} gCost;

void BM_OwnRank(benchmark::State& state) {
    int accounts = static_cast<int>(state.range(0));
    int kind = static_cast<int>(state.range(1));
    Population& p = population(accounts);
    Json request = {{"@class", ".LeaderboardsEntriesRequest"}, {"requestId", "r"}};
    request["leaderboards"] = kind == 0   ? Json::array({"Trophies"})
                              : kind == 1 ? Json::array({"TrophiesPerCountry.country.FR"})
                                          : Json(std::vector<std::string>(8, "Trophies"));
    std::string text = request.dump();
    auto started = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        p.backend->onText(1, text);
        benchmark::DoNotOptimize(p.transport.last.data());
        ++n;
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count() /
                static_cast<double>(std::max<int64_t>(1, n));
    Json answer = Json::parse(p.transport.last);
    if (answer.contains("error") || !answer.contains("results")) state.SkipWithError("the request failed");
    gCost.us[{accounts, kind}] = us;
    state.counters["us_per_request"] = us;
}

BENCHMARK(BM_OwnRank)
    ->ArgsProduct({{10000, 200000}, {0, 1, 2}})
    ->ArgNames({"accounts", "request"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

}  // namespace
