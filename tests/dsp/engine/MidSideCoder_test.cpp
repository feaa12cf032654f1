/*
 * Tests a mid/side coder. Encode replaces a pair in place with its sum and difference. Decode
 * recovers the pair from them, within a few float roundings. Encode allocates nothing, and both
 * calls touch only the first samples up to the length given to init.
 */
#include "dsp/engine/MidSideCoder.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace
{
// A sum, a difference and a halving, each rounded once in single precision.
constexpr float roundTrip = 4 * FLT_EPSILON;

// Fixed seeds make every run see the same samples, drawn from [-1, 1).
void fillRandom(Vector<float>& v, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < v.getSize(); ++i)
        v[i] = dist(rng);
}

TEST(MidSideCoder, EncodeGivesSumAndDifferenceAndDecodeReturnsThePair)
{
    constexpr int length = 4096;
    MidSideCoder coder;
    ASSERT_TRUE(coder.init(length));
    // The full frame and a hop-sized pair through the same coder.
    for (const int n : {length, length / 8})
    {
        Vector<float> left, right, a, b;
        for (Vector<float>* v : {&left, &right, &a, &b})
            v->allocate(n);
        fillRandom(left, 1);
        fillRandom(right, 2);
        a.copyFrom(left);
        b.copyFrom(right);

        // Starts at -1 so the check fails unless the counter scope ran; only encode is counted.
        int allocations = -1;
        {
            ScopedAllocationCount counter;
            coder.encode(a, b);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0);
        for (int i = 0; i < n; ++i)
        {
            // Exact equality holds because encode forms the same single float sum and difference
            // as this expression.
            ASSERT_EQ(a[i], left[i] + right[i]) << i;
            ASSERT_EQ(b[i], left[i] - right[i]) << i;
        }

        coder.decode(a, b);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR(a[i], left[i], roundTrip) << n << ", " << i;
            ASSERT_NEAR(b[i], right[i], roundTrip) << n << ", " << i;
        }
    }
}

TEST(MidSideCoder, IdenticalChannelsGiveZeroSide)
{
    constexpr int n = 512;
    MidSideCoder coder;
    ASSERT_TRUE(coder.init(n));
    Vector<float> a, b;
    a.allocate(n);
    b.allocate(n);
    fillRandom(a, 3);
    b.copyFrom(a);
    coder.encode(a, b);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(b[i], 0.0f) << i;
        // The mid is twice a random sample, so it is zero only if the sample is.
        ASSERT_NE(a[i], 0.0f) << i;
    }
}

TEST(MidSideCoder, WorksOnTheSamplesBothVectorsAndItsLengthHold)
{
    MidSideCoder coder;
    // A zero length is refused; the later init(4) sets up the same coder again.
    EXPECT_FALSE(coder.init(0));
    ASSERT_TRUE(coder.init(4));
    // Vectors of different sizes, both longer than the length.
    Vector<float> a, b;
    a.allocate(6);
    b.allocate(5);
    a.fill(1.0f);
    b.fill(2.0f);
    coder.encode(a, b);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a[i], 3.0f) << i;
        EXPECT_EQ(b[i], -1.0f) << i;
    }
    // Samples past the length of 4 keep their fill values in both vectors.
    EXPECT_EQ(a[4], 1.0f);
    EXPECT_EQ(b[4], 2.0f);
    EXPECT_EQ(a[5], 1.0f);

    a.fill(3.0f);
    b.fill(1.0f);
    // Traced with a=3, b=1: (3+1)/2 gives 2 and (3-1)/2 gives 1, matching the checks below.
    coder.decode(a, b);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(a[i], 2.0f) << i;
        EXPECT_EQ(b[i], 1.0f) << i;
    }
    EXPECT_EQ(a[4], 3.0f);
    EXPECT_EQ(b[4], 1.0f);
}
} // namespace
