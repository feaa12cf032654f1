/*
 * Tests AnalysisRing, a fixed number of slots holding pointers to AnalysisFrame objects that the
 * caller owns. push stores a frame in the next slot, wraps after the last one and returns the slot
 * it used; newestIndex names that slot and is -1 while the ring is empty. wrap maps any index,
 * negative or far out of range, into [0, size). init keeps the slots when the size is unchanged
 * and refuses a size of zero.
 */
#include "dsp/engine/AnalysisRing.h"

#include "dsp/engine/AnalysisFrame.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
TEST(AnalysisRing, PushFillsSlotsInTurnAndWrapsAfterTheLast)
{
    constexpr int size = 3;
    AnalysisRing ring;
    ASSERT_TRUE(ring.init(size));
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.newestIndex(), -1);
    for (int i = 0; i < size; ++i)
        EXPECT_EQ(ring.at(i), nullptr);

    AnalysisFrame frames[4];
    for (int k = 0; k < 4; ++k)
    {
        frames[k].index = 99;
        // Four pushes into three slots: the fourth, k = 3, lands in slot 0 and replaces frames[0].
        EXPECT_EQ(ring.push(frames[k]), k % size);
        EXPECT_EQ(frames[k].index, 99); // the caller records the slot
        EXPECT_EQ(ring.newestIndex(), k % size);
    }
    EXPECT_EQ(ring.at(0), &frames[3]);
    EXPECT_EQ(ring.at(1), &frames[1]);
    EXPECT_EQ(ring.at(2), &frames[2]);

    ring.clear();
    EXPECT_TRUE(ring.empty());
    for (int i = 0; i < size; ++i)
        EXPECT_EQ(ring.at(i), nullptr);
    EXPECT_EQ(ring.push(frames[0]), 0);
}

TEST(AnalysisRing, WrapAddsOrTakesTheSizeAndNeverLeavesTheRing)
{
    AnalysisRing ring;
    ASSERT_TRUE(ring.init(40));
    // Each input is taken modulo 40 into [0, 40): -81 + 3 * 40 = 39, and 1000 = 25 * 40 gives 0.
    const int cases[][2] = {{0, 0},   {39, 39}, {40, 0},  {45, 5},   {-1, 39},
                            {-40, 0}, {-5, 35}, {79, 39}, {-81, 39}, {1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ring.wrap(c[0]), c[1]) << c[0];
}

TEST(AnalysisRing, InitKeepsARingOfTheSameSizeAndRefusesAnEmptyOne)
{
    AnalysisRing ring;
    EXPECT_FALSE(ring.init(0));
    EXPECT_EQ(ring.at(0), nullptr); // no entries: nothing to read
    AnalysisFrame frame;
    // With no slots, push has nowhere to store the frame and returns -1.
    EXPECT_EQ(ring.push(frame), -1);

    ASSERT_TRUE(ring.init(5));
    ring.push(frame);
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        // An unchanged size keeps the slots without allocating but empties them, as the empty
        // check below shows.
        EXPECT_TRUE(ring.init(5));
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(ring.empty());
    ASSERT_TRUE(ring.init(7));
    EXPECT_EQ(ring.size(), 7);
    EXPECT_EQ(ring.wrap(-1), 6);
}
} // namespace
