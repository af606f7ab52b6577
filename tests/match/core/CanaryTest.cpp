/*
 * Fails when the build fuses a multiply and add into one rounding, which would shift computed
 * positions.
 */
#include <gtest/gtest.h>

#include "match/core/Determinism.h"

namespace {

TEST(Canary, MultiplyAddIsNotFused) { EXPECT_EQ(match::fusedMultiplyAddCanary(), 0.0); }

}  // namespace
