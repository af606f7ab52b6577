// Any text as a peer's team description: refused, or three pieces with attributes in range
// and a positive mass balance.
#include <cstdint>
#include <string>

#include "match/core/VRN_Team.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string desc(reinterpret_cast<const char*>(data), size);
    match::VRN_Team t;
    if (!t.parseTeam(2, desc)) {
        if (!t.vBrobs.empty()) __builtin_trap();
        return 0;
    }
    if (t.vBrobs.size() != 3) __builtin_trap();
    for (const auto& b : t.vBrobs) {
        if (b->vAttributeForce < 0 || b->vAttributeForce > match::VRN_Team::MAX_ATTRIBUTE) __builtin_trap();
        if (!(b->vCoefMass >= 1) || !(b->vCoefInput > 0)) __builtin_trap();
    }
    return 0;
}
