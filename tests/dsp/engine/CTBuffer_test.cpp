/*
 * Checks that CTBuffer hands out rows of the requested shape, zero-initialised for float, bool and
 * PitchRegion elements and reachable both through operator[] and the row table. It also checks
 * that a second allocate replaces the first shape entirely, that release can be repeated, and that
 * a failing or negative allocation throws std::bad_alloc and leaves a buffer that still releases.
 * ScopedHookLedger counts the blocks still outstanding; constructed with a number, it lets only
 * that many allocations succeed before one throws.
 */
#include "dsp/engine/CTBuffer.h"

#include "dsp/engine/PitchRegion.h"
#include "tests/dsp/engine/HookLedger.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
TEST(CTBuffer, AllocateGivesZeroedRowsAndReallocateStartsAfresh)
{
    ScopedHookLedger ledger;
    {
        CTBuffer<float> buffer;
        buffer.allocate(2, 5);
        ASSERT_EQ(buffer.getRows(), 2);
        ASSERT_EQ(buffer.getColumns(), 5);
        ASSERT_NE(buffer.getRowTable(), nullptr);
        // The row table's entries are the same row pointers that operator[] returns.
        EXPECT_EQ(buffer.getRowTable()[1], buffer[1]);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c)
            {
                EXPECT_EQ(buffer[r][c], 0.0f);
                buffer[r][c] = static_cast<float>(10 * r + c + 1); // rows must not share memory
            }
        EXPECT_EQ(buffer[0][4], 5.0f);
        EXPECT_EQ(buffer[1][0], 11.0f);

        // A smaller column count with more rows must still come back all zero, including cells the
        // first shape had filled.
        buffer.allocate(3, 4);
        EXPECT_EQ(buffer.getRows(), 3);
        EXPECT_EQ(buffer.getColumns(), 4);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(buffer[r][c], 0.0f);
        EXPECT_EQ(ledger.outstanding(), 4); // the row table and three rows; the first shape is gone
    }
    EXPECT_EQ(ledger.outstanding(), 0);
}

TEST(CTBuffer, FlagsAndRegionsStartZeroed)
{
    // Zeroing has to hold for every element type, including bool flags and every field of the
    // PitchRegion struct.
    CTBuffer<bool> enabled;
    enabled.allocate(1, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(enabled[0][i]);

    CTBuffer<PitchRegion> regions;
    regions.allocate(1, 84);
    for (int i = 0; i < 84; ++i)
    {
        const PitchRegion& r = regions[0][i];
        EXPECT_EQ(r.centre, 0.0f);
        EXPECT_EQ(r.low, 0.0f);
        EXPECT_EQ(r.high, 0.0f);
        EXPECT_EQ(r.ratio, 0.0f);
        EXPECT_FALSE(r.enabled);
    }
}

TEST(CTBuffer, ReleaseEmptiesAndIsHarmlessWhenAlreadyEmpty)
{
    ScopedHookLedger ledger;
    CTBuffer<float> buffer;
    // Releasing a buffer that was never allocated must leave it empty without touching the hooks.
    buffer.release();
    EXPECT_EQ(buffer.getRows(), 0);
    EXPECT_EQ(buffer.getColumns(), 0);
    EXPECT_EQ(buffer.getRowTable(), nullptr);

    buffer.allocate(2, 3);
    buffer.release();
    buffer.release();
    EXPECT_EQ(buffer.getRows(), 0);
    EXPECT_EQ(buffer.getColumns(), 0);
    EXPECT_EQ(buffer.getRowTable(), nullptr);
    EXPECT_EQ(ledger.outstanding(), 0);
}

TEST(CTBuffer, FailedAllocationLeavesAReleasableBufferAndNoLeak)
{
    for (int allowed = 0; allowed < 4; ++allowed) // fail on the table, then on each of three rows
    {
        // The ledger admits `allowed` allocations, so with allowed 2 the table and the first row
        // succeed and the second row throws; the outstanding count of zero then shows the partial
        // rows were freed.
        ScopedHookLedger ledger(allowed);
        {
            CTBuffer<float> buffer;
            EXPECT_THROW(buffer.allocate(3, 8), std::bad_alloc) << allowed;
            // Release must work on whatever state the throw left behind.
            buffer.release();
            EXPECT_EQ(buffer.getRows(), 0);
            EXPECT_EQ(ledger.outstanding(), 0) << allowed;
        }
    }
    CTBuffer<int> negative;
    // A negative dimension in either position is refused with std::bad_alloc.
    EXPECT_THROW(negative.allocate(2, -1), std::bad_alloc);
    EXPECT_THROW(negative.allocate(-1, 2), std::bad_alloc);
}
} // namespace
