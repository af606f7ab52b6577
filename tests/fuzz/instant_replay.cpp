// Any text as an instant-replay record: refused with a reason, or read with bounded values;
// a record written back from what was read reads again.
#include <cstdint>
#include <string>

#include "match/core/InstantReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    match::InstantReplay::Record r;
    std::string error;
    if (!match::InstantReplay::parse(text, r, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& b : r.bodies)
        if (b.x > 100000 || b.x < -100000 || b.y > 100000 || b.y < -100000) __builtin_trap();
    std::string again = match::InstantReplay::write(r.orders, r.team1, r.team2, r.nbRound, {});
    match::InstantReplay::Record r2;
    if (!match::InstantReplay::parse(again, r2, error)) __builtin_trap();
    return 0;
}
