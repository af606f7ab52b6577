#pragma once
// Compile-time guards of the lockstep arithmetic. Both devices must compute every turn to the
// same bits, so the core refuses to build where doubles are not IEEE-754 binary64 evaluated
// at their own precision, or where fast-math may reorder or approximate operations.
// (Contraction into fused multiply-adds cannot be detected here; the core's build switches it
// off and a canary test checks it.)
#include <cfloat>
#include <limits>

#if defined(__FAST_MATH__)
#error "the match core must not be built with fast-math"
#endif

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the match core needs doubles evaluated at double precision (FLT_EVAL_METHOD == 0)"
#endif

static_assert(std::numeric_limits<double>::is_iec559, "the match core needs IEEE-754 doubles");
static_assert(sizeof(double) == 8, "the match core needs 64-bit doubles");

namespace match {
// a*b - 1 for two doubles whose exact product is 1 - 2^-54: 0 unless the multiply and the
// subtraction were fused.
double fusedMultiplyAddCanary();
}  // namespace match
