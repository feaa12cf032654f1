#include "dsp/vector/platform/PowerOfTwo.h"

#include "dsp/vector/FftInterface.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
struct PowerCase
{
    int n;
    int next;
    int order;
};

const PowerCase powerCases[] = {
    {1, 1, 0},
    {2, 2, 1},
    {3, 4, 2},
    {4, 4, 2},
    {5, 8, 3},
    {2048, 2048, 11},
    {3000, 4096, 12},
    {4096, 4096, 12},
    {4097, 8192, 13},
    {32767, 32768, 15},
    {1 << 30, 1 << 30, 30},
    // Below 1 and above 2^30: no power of two in range, defined results all the same.
    {0, 1, 0},
    {-5, 1, 0},
    {INT_MIN, 1, 0},
    {(1 << 30) + 1, 0, 31},
    {INT_MAX, 0, 31},
};

TEST(PowerOfTwo, Table)
{
    for (const auto& c : powerCases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next);
        EXPECT_EQ(CtvrfFFT_If::log2Ceil(c.n), c.order);
    }
}

// Checked against the definition (the smallest power of two >= n), not against each other only.
TEST(PowerOfTwo, NextPowerIsTwoToTheLog2CeilAndTheSmallestAtOrAboveN)
{
    auto check = [](int n)
    {
        const int next = nextPowerOfTwo(n);
        const int order = CtvrfFFT_If::log2Ceil(n);
        ASSERT_EQ(next, 1 << order) << n;
        ASSERT_GE(next, n) << n;
        ASSERT_LT(next / 2, n) << n;
    };
    for (int n = 1; n <= 70000; ++n)
        check(n);
    for (int order = 17; order <= 30; ++order)
        for (int d = -2; d <= 2; ++d)
            if (order < 30 || d <= 0)
                check((1 << order) + d);
}
} // namespace
