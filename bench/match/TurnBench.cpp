// One full turn (150 steps, seven bodies) and one aiming preview (the turn plus the 100 reads
// the preview makes to draw the predicted paths: the events, discarded, and the positions).
// The counters report the heap allocations of each: the storage a computation takes once
// (the copies of the bodies, the frames, the event list, the order reader's lists), and none
// for the steps or the reads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "match/core/Foot2.h"
#include "match/core/MatchContext.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Team.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// The counting replacements of the global allocation functions, over malloc and free (which
// the compiler takes for a mismatched pair once it sees both sides).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* DESC =
    R"({"shirt":"S","player1":{"force":3,"speed":2,"vitality":2},"player2":{"force":1,"speed":4},"player3":{"force":2,"speed":1,"vitality":1}})";
// Every piece ordered, contacts and wall hits all turn long, no goal: the full 150 steps.
const char* ORDERS =
    "0,2000,-9000_1,4000,-6000_2,-3000,-8000_timer,1,240_3,0,9000_4,-5000,7000_5,2000,8500_timer,2,240";

struct Field {
    match::MatchContext ctx;
    Field() {
        ctx.setCurTeam(1);
        ctx.addTeam(1, match::VRN_Team::fromDescription(1, DESC));
        ctx.addTeam(2, match::VRN_Team::fromDescription(2, DESC));
        ctx.prepareTeams();
        ctx.restartRound();
    }
};

void BM_Turn(benchmark::State& state) {
    Field f;
    long before = gAllocations.load();
    for (auto _ : state) {
        match::VRN_Compute c(&f.ctx, f.ctx.brobs(), ORDERS);
        benchmark::DoNotOptimize(c.vMovie.data());
    }
    long allocations = gAllocations.load() - before;
    match::VRN_Compute c(&f.ctx, f.ctx.brobs(), ORDERS);
    state.counters["steps"] = static_cast<double>(c.vMovie.size() - 1);
    state.counters["events"] = static_cast<double>(c.vEvents.size());
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Turn);

void BM_AimingPreview(benchmark::State& state) {
    Field f;
    f.ctx.openOrderPhase();
    long before = gAllocations.load();
    long readAllocations = 0;
    for (auto _ : state) {
        match::VRN_Compute c(&f.ctx, f.ctx.brobs(), ORDERS);
        c.initResolution();
        long readsFrom = gAllocations.load();
        double p = 0;
        for (int i = 0; i < 100; ++i) {
            p = p + 0.01;
            if (p > 1) p = 1;
            auto events = c.getEvents(p);
            benchmark::DoNotOptimize(events.data());
            match::MatchState s = c.getPosAtPercentTime(p);
            benchmark::DoNotOptimize(s.pos.data());
        }
        readAllocations += gAllocations.load() - readsFrom;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(gAllocations.load() - before) / n;
    state.counters["read_allocs"] = static_cast<double>(readAllocations) / n;
}
BENCHMARK(BM_AimingPreview);

}  // namespace

BENCHMARK_MAIN();
