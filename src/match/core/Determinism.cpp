#include "match/core/Determinism.h"

namespace match {

// Compiled with the core's own switches, so that the canary test sees what the core does:
// with a = 1 + 2^-27 and b = 1 - 2^-27, a*b = 1 - 2^-54 rounds to 1, and a*b - 1 is exactly
// 0; a fused multiply-add would keep -2^-54.
double fusedMultiplyAddCanary() {
    volatile double a = 1 + 0x1p-27;
    volatile double b = 1 - 0x1p-27;
    double x = a;
    double y = b;
    return x * y - 1.0;
}

}  // namespace match
