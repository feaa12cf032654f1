/*
 * Tests a fixed pool of AnalysisFrame entries. init sizes every entry for one FFT size, peak
 * capacity and channel count. acquire hands out free entries until none is left and then returns
 * null, and release takes back only pointers the pool itself handed out. reset and a same-size
 * init mark every entry free and clear it without allocating, and a pool of zero entries or zero
 * channels is refused.
 */
#include "dsp/engine/AnalysisFramePool.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
constexpr int poolFftSize = 256;
// A quarter of the FFT size, the same ratio as the 4096 / 1024 pairs in the AnalysisFrame tests.
constexpr int poolPeakCapacity = poolFftSize / 4;

TEST(AnalysisFramePool, HandsOutTheLowestFreeEntryAndTakesFramesBackByIdentity)
{
    AnalysisFramePool pool;
    ASSERT_TRUE(pool.init(4, poolFftSize, poolPeakCapacity, 2));
    std::vector<AnalysisFrame*> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(pool.acquire());
    // Putting the four pointers in a set proves they are four distinct entries, not one entry
    // handed out twice.
    EXPECT_EQ(std::set<AnalysisFrame*>(frames.begin(), frames.end()).size(), 4u);
    EXPECT_EQ(pool.acquire(), nullptr) << "every entry is in use";
    for (AnalysisFrame* f : frames)
    {
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->initialised);
        EXPECT_EQ(f->channels, 2);
        EXPECT_EQ(f->magnitude.getSize(), poolFftSize / 2 + 1);
    }

    // Entries are released out of order, 2 before 1, so the next two acquires show the pool picks
    // by position, not by order of release.
    EXPECT_TRUE(pool.release(frames[2]));
    EXPECT_TRUE(pool.release(frames[1]));
    EXPECT_EQ(pool.getInUse(), 2);
    EXPECT_EQ(pool.acquire(), frames[1]) << "lowest free entry first";
    EXPECT_EQ(pool.acquire(), frames[2]);

    // A valid frame the pool never handed out is refused, and the in-use count stays at 4.
    AnalysisFrame stranger;
    EXPECT_FALSE(pool.release(&stranger));
    EXPECT_FALSE(pool.release(nullptr));
    EXPECT_EQ(pool.getInUse(), 4);
}

TEST(AnalysisFramePool, ResetAndSameSizeInitFreeEverythingWithoutAllocating)
{
    AnalysisFramePool pool;
    ASSERT_TRUE(pool.init(3, poolFftSize, poolPeakCapacity, 1));
    AnalysisFrame* first = pool.acquire();
    first->peaks.resize(5);
    first->magnitude[3] = 1.0f;
    pool.acquire();

    // Counting starts before reset, so the zero below covers reset, acquire and the repeated init
    // together.
    ScopedAllocationCount allocations;
    pool.reset();
    EXPECT_EQ(pool.getInUse(), 0);
    EXPECT_TRUE(first->peaks.empty());
    EXPECT_EQ(first->magnitude[3], 0.0f);
    EXPECT_EQ(pool.acquire(), first);
    EXPECT_TRUE(pool.init(3, poolFftSize, poolPeakCapacity, 1));
    EXPECT_EQ(pool.getInUse(), 0);
    EXPECT_EQ(pool.acquire(), first) << "same entries kept";
    EXPECT_EQ(allocations.count(), 0);
}

TEST(AnalysisFramePool, RefusesSizesItCannotHold)
{
    AnalysisFramePool pool;
    EXPECT_FALSE(pool.init(0, poolFftSize, poolPeakCapacity, 1));
    EXPECT_FALSE(pool.init(2, poolFftSize, poolPeakCapacity, 0));
    EXPECT_EQ(pool.getSize(), 0);
    EXPECT_EQ(pool.acquire(), nullptr);
}
} // namespace
