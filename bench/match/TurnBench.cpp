// One full turn (150 steps, seven bodies) and one aiming preview (the turn plus the 100
// position reads the preview makes to draw the predicted paths).
#include <benchmark/benchmark.h>

#include "match/core/Foot2.h"
#include "match/core/MatchContext.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Team.h"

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
    for (auto _ : state) {
        match::VRN_Compute c(&f.ctx, f.ctx.brobs(), ORDERS);
        benchmark::DoNotOptimize(c.vMovie.data());
    }
    match::VRN_Compute c(&f.ctx, f.ctx.brobs(), ORDERS);
    state.counters["steps"] = static_cast<double>(c.vMovie.size() - 1);
}
BENCHMARK(BM_Turn);

void BM_AimingPreview(benchmark::State& state) {
    Field f;
    f.ctx.openOrderPhase();
    for (auto _ : state) {
        match::VRN_Compute c(&f.ctx, f.ctx.brobs(), ORDERS);
        for (int i = 0; i < 100; ++i) {
            match::MatchState s = c.getPosAtPercentTime(i / 100.0);
            benchmark::DoNotOptimize(s.pos.data());
        }
    }
}
BENCHMARK(BM_AimingPreview);

}  // namespace

BENCHMARK_MAIN();
