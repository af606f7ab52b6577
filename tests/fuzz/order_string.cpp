// Any text as a turn's joined order string: the reader and a whole turn computation must
// neither crash nor let a NaN or an unbounded value reach a body.
#include <cmath>
#include <cstdint>
#include <string>

#include "match/core/MatchContext.h"
#include "match/core/OrderString.h"
#include "match/core/TerrainXXX.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Team.h"

namespace {

match::MatchContext& field() {
    static match::MatchContext* ctx = [] {
        auto* c = new match::MatchContext();
        const char* desc = R"({"shirt":"S","player1":{"force":10},"player2":{"speed":5},"player3":{"vitality":3}})";
        c->setCurTeam(1);
        c->addTeam(1, match::VRN_Team::fromDescription(1, desc));
        c->addTeam(2, match::VRN_Team::fromDescription(2, desc));
        c->prepareTeams();
        c->restartRound();
        return c;
    }();
    return *ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string orders(reinterpret_cast<const char*>(data), size);
    auto parsed = match::OrderString::read(orders);
    for (const auto& p : parsed.pieces)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1000 || std::fabs(p.y) > 1000)
            __builtin_trap();
    match::MatchContext& ctx = field();
    ctx.vDemoSolo = size % 2 == 0;
    match::VRN_Compute c(&ctx, ctx.brobs(), orders);
    for (const auto& f : c.vMovie)
        for (const auto& p : f.pos)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
    ctx.terrain().readTimeouts(orders);
    return 0;
}
