// Encoding and decoding of a typical request and answer, and round trips of requests
// through rt::WebSocket to a TLS server on 127.0.0.1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "backend/BackendRequestBuilder.h"
#include "backend/api/responses/BackendResponses.h"
#include "runtime/net/NetLoop.h"
#include "runtime/net/WebSocket.h"
#include "runtime_net/LoopbackTlsServer.h"
#include "runtime_net/TestCertificates.h"

using backend::Json;

namespace {

const char* const ORDERS = "0,1234,-567_2,-89,432_4,0,0_timer,1,187_extra,BA";

// Builds a new request on each call, so the timing covers creating it, setting its attributes and
// dumping the JSON. The setters chain on one request, while the id is written straight into its
// data. The id is a fixed prefix with the round modulo 10000 appended, unpadded: round 42 ends in
// "42", round 10042 does too, so ids repeat after 10000 rounds.
std::string encodeOrders(const backend::BackendRequestBuilder& builder, int round) {
    auto request = builder.createLogEventRequest();
    request->setEventKey("Game_Orders")
        .setJSONEventAttribute("MatchId", "5f2b9c1e8a7d4e3f")
        .setJSONEventAttribute("Round", round)
        .setJSONEventAttribute("Orders", ORDERS);
    (*request->getData())["requestId"] = "1767268800000" + std::to_string(round % 10000);
    return request->getData()->dump();
}

// Adjacent raw literals join into one JSON text. BM_DecodeAnswer reads the string under "orders"
// and "2", so that path must stay in it.
const std::string ANSWER =
    R"({"@class":".LogEventResponse","requestId":"17672688000004242","scriptData":{"result":"ok",)"
    R"("orders":{"1":"0,1234,-567_2,-89,432_4,0,0_timer,1,187","2":"1,-234,567_3,89,-432_5,10,0_timer,2,176"},)"
    R"("round":12,"Now":1767268800123}})";

void BM_EncodeRequest(benchmark::State& state) {
    backend::BackendRequestBuilder builder{backend::BackendClientLink()};
    int round = 0;
    // The round rises before each call, so successive iterations encode different values, starting
    // at 1.
    for (auto _ : state) benchmark::DoNotOptimize(encodeOrders(builder, ++round));
}
BENCHMARK(BM_EncodeRequest);

void BM_DecodeAnswer(benchmark::State& state) {
    for (auto _ : state) {
        // Parsing stays inside the loop because it is part of the measured decoding.
        auto answer = std::make_shared<Json>(Json::parse(ANSWER));
        backend::LogEventResponse response(answer);
        bool errors = response.HasErrors();
        auto script = response.getScriptData();
        benchmark::DoNotOptimize(errors);
        // get_ref borrows the stored string instead of copying it, and throws if the value is not
        // a string.
        benchmark::DoNotOptimize((*script)["orders"]["2"].get_ref<const std::string&>().size());
    }
}
BENCHMARK(BM_DecodeAnswer);

// 1,000 requests, one after the other: each is encoded, sent, answered by the server with
// its id, received and decoded before the next goes out.
void BM_LoopbackRoundTrip1000(benchmark::State& state) {
    auto authority = testnet::TestCertificates::makeAuthority("bench authority");
    std::string caFile = testnet::TestCertificates::writeTempFile("bench-ca", authority.certPem);
    testnet::LoopbackTlsServer server(testnet::TestCertificates::makeServer(authority, "127.0.0.1"));
    server.setResponder([](const std::string& text) -> std::optional<std::string> {
        Json in = Json::parse(text);
        return Json{{"@class", ".LogEventResponse"}, {"requestId", in["requestId"]}, {"scriptData", {{"ok", 1}}}}
            .dump();
    });
    rt::NetLoop loop;
    rt::WebSocket ws(loop);
    std::string last;
    bool open = false;
    // Both handlers write to locals captured by reference, and the waiting loops watch these.
    // Client and server are polled in turn on this one thread, so neither side may block waiting
    // for the other.
    ws.onOpen = [&] { open = true; };
    ws.onMessage = [&](const std::string& t) { last = t; };
    rt::WebSocket::Options options;
    options.caFile = caFile;
    ws.connect("wss://127.0.0.1:" + std::to_string(server.port()) + "/ws/BENCH", options);
    while (!open && ws.readyState() != rt::WebSocket::CLOSED) loop.poll(), server.poll();
    if (!open) {
        state.SkipWithError("no connection");
        return;
    }

    backend::BackendRequestBuilder builder{backend::BackendClientLink()};
    std::vector<double> latencies;
    // Room for all 1000 samples is taken beforehand, and clear() keeps it, so push_back does not
    // reallocate during the measurement.
    latencies.reserve(1000);
    using Clock = std::chrono::steady_clock;
    double totalSeconds = 0;
    for (auto _ : state) {
        // Only the samples of the last iteration survive to the percentiles, whereas totalSeconds
        // adds up over all of them.
        latencies.clear();
        auto started = Clock::now();
        for (int i = 0; i < 1000; ++i) {
            auto t0 = Clock::now();
            // An empty string means that no answer has come yet. Without this reset the wait would
            // end at once on the previous answer.
            last.clear();
            ws.send(encodeOrders(builder, i));
            while (last.empty()) loop.poll(), server.poll();
            Json answer = Json::parse(last);
            benchmark::DoNotOptimize(answer);
            // The clock started before encoding and is read after parsing, so a sample covers both
            // as well as the transport.
            latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        totalSeconds += std::chrono::duration<double>(Clock::now() - started).count();
    }
    std::sort(latencies.begin(), latencies.end());
    // Five iterations taking 0.5 s altogether would give 1000 * 5 / 0.5 = 10000 requests per
    // second.
    state.counters["requests_per_s"] = 1000.0 * static_cast<double>(state.iterations()) / totalSeconds;
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    // With 1000 sorted samples the indices are 500 for p50 and 990 for p99.
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    ws.close(1000);
    // The closing handshake needs both sides polled; the limit of 100 passes keeps the benchmark
    // from hanging if it does not finish.
    for (int i = 0; i < 100 && ws.readyState() != rt::WebSocket::CLOSED; ++i) loop.poll(), server.poll();
    std::remove(caFile.c_str());
}
BENCHMARK(BM_LoopbackRoundTrip1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
