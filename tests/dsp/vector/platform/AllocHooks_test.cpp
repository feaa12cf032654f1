/*
 * Tests tvrfAlloc and tvrfFree, which go through the replaceable global hooks tvrfAllocHook and
 * tvrfFreeHook. Recording and failing hooks show that sizes, alignments and pointers pass through
 * unchanged and that a null block becomes std::bad_alloc. The runtime's own hooks are checked for
 * alignment, usable size and refusal of impossible requests. The fixture captures the hooks when
 * it is built and restores them in TearDown, so a test may replace them freely.
 */
#include "dsp/vector/platform/AllocHooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
struct Recorded
{
    int size = -1, alignment = -1, allocCalls = 0, freeCalls = 0;
    // Starts at a value no hook stores, so a free hook that records nullptr is observable.
    void* freed = reinterpret_cast<void*>(1);
};
Recorded recorded;
// Only its address is returned and compared; nothing is written into it.
unsigned char arena[64];

void* recordingAlloc(int size, int alignment)
{
    recorded.size = size;
    recorded.alignment = alignment;
    ++recorded.allocCalls;
    return arena;
}

void* failingAlloc(int, int)
{
    return nullptr;
}

void recordingFree(void* block)
{
    recorded.freed = block;
    ++recorded.freeCalls;
}

// Puts the runtime's hooks back after each test.
class AllocHooks : public ::testing::Test
{
protected:
    // recorded is global, so each test starts from the defaults.
    void SetUp() override { recorded = {}; }

    void TearDown() override
    {
        tvrfAllocHook = savedAlloc;
        tvrfFreeHook = savedFree;
    }

private:
    // Member initializers run when the fixture is constructed, before the test body swaps the
    // hooks.
    tvrfAllocFunction savedAlloc = tvrfAllocHook;
    tvrfFreeFunction savedFree = tvrfFreeHook;
};

TEST_F(AllocHooks, NullFromTheHookThrowsBadAllocation)
{
    tvrfAllocHook = failingAlloc;
    try
    {
        tvrfAlloc(1024, 16);
        FAIL() << "no exception";
    }
    catch (const std::bad_alloc& e)
    {
        // The exception's message text is checked exactly.
        EXPECT_STREQ(e.what(), "bad allocation");
    }
}

TEST_F(AllocHooks, RequestsAndReleasesPassThroughUnchanged)
{
    tvrfAllocHook = recordingAlloc;
    tvrfFreeHook = recordingFree;

    EXPECT_EQ(tvrfAlloc(4000, 32), arena);
    EXPECT_EQ(recorded.size, 4000);
    EXPECT_EQ(recorded.alignment, 32);
    EXPECT_EQ(recorded.allocCalls, 1);

    tvrfFree(arena);
    EXPECT_EQ(recorded.freed, arena);
    tvrfFree(nullptr); // reaches the hook, which decides
    EXPECT_EQ(recorded.freed, nullptr);
    EXPECT_EQ(recorded.freeCalls, 2);
}

TEST_F(AllocHooks, RuntimeHooksAlignUsableBlocks)
{
    // An alignment of 4096 goes past the usual allocator guarantee, and size 0 must still give a
    // non-null block. The memset writes all size bytes to show the block is usable.
    for (const int alignment : {1, 4, 8, 16, 32, 64, 4096})
        for (const int size : {0, 1, 100, 65536})
        {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << " size " << size);
            void* block = tvrfAlloc(size, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
            std::memset(block, 0xA5, static_cast<std::size_t>(size));
            tvrfFree(block);
        }
    tvrfFree(nullptr);
}

// A negative size (say an overflowed n * 4) or an impossible alignment is exhaustion, not a crash.
TEST_F(AllocHooks, RuntimeHooksRefuseImpossibleRequestsWithBadAlloc)
{
    struct Request
    {
        int size, alignment;
    };
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 is not an int.
    // Alignment 24 is not a power of two, and 0 and -32 are not alignments at all.
    for (const Request r :
         {Request{-1, 16}, Request{-2147483647 - 1, 8}, Request{64, 24}, Request{64, 0}, Request{64, -32}})
    {
        SCOPED_TRACE(testing::Message() << "size " << r.size << " alignment " << r.alignment);
        EXPECT_THROW(tvrfAlloc(r.size, r.alignment), std::bad_alloc);
    }
}
} // namespace
