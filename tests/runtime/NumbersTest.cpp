/*
 * Checks number conversions against tables of inputs and exact expected results: rounding,
 * narrowing to 32 bits, reading text and writing text. NaN results are tested with isnan, because
 * NaN is not equal to itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/value/Numbers.h"

namespace {

// Halves go up, so -2.5 gives -2. The value just below 0.5 gives 1 because adding 0.5 to it
// already rounds to 1.0 in a double.
TEST(Numbers, RoundHalfUp) {
    struct Case {
        double in, out;
    } cases[] = {
        {2.5, 3}, {-2.5, -2}, {1.49, 1}, {-0.5, 0}, {0.49999999999999994, 1}, {1e300, 1e300},
    };
    for (auto c : cases) EXPECT_EQ(rt::roundHalfUp(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(rt::roundHalfUp(rt::NaN)));
}

// The fraction is dropped first, then the value wraps modulo 2^32: 2147483648 becomes the smallest
// int, and 1e300, a multiple of 2^32, becomes 0.
TEST(Numbers, ToIntTruncatesAndWraps) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {2.5, 2},
        {-2.5, -2},
        {-0.9, 0},
        {rt::NaN, 0},
        {INFINITY, 0},
        {-INFINITY, 0},
        {2147483647.9, 2147483647},
        {2147483648.0, -2147483647 - 1},
        {4294967296.0 + 5, 5},
        {-4294967296.0 - 5, -5},
        {1e300, 0},
    };
    for (auto c : cases) EXPECT_EQ(rt::toInt(c.in), c.out) << c.in;
}

// Outer blanks are ignored, but the remaining text must be a number as a whole.
TEST(Numbers, ToNumberReadsTexts) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"", 0},      {"   ", 0},  {" 12 ", 12},           {"-3.5", -3.5},           {"+4", 4},           {"1e3", 1000},
        {"0x1F", 31}, {".5", 0.5}, {"Infinity", INFINITY}, {"-Infinity", -INFINITY}, {"1e999", INFINITY},
    };
    for (auto c : cases) EXPECT_EQ(rt::toNumber(c.in), c.out) << c.in;
    for (const char* bad : {"12abc", "abc", "--1", "1 2", "nan", "inf", "0x", "+-1", "0xZZ"})
        EXPECT_TRUE(std::isnan(rt::toNumber(bad))) << bad;
}

// Exponents start at 1e21.
TEST(Numbers, NumberToText) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123456789012, "123456789012"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"},
        {rt::NaN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (auto c : cases) EXPECT_EQ(rt::numberToText(c.in), c.out) << c.in;
}

}  // namespace
