#include "dsp/vector/platform/PrimitiveAlloc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{
bool aligned32(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

TEST(PrimitiveAlloc, SizesOfZeroOrLessGiveNull)
{
    for (const int size : {0, -1, -5, INT_MIN})
        EXPECT_EQ(primAlignedAlloc(size), nullptr) << size;
}

// Many sizes, so that malloc's results fall at different offsets modulo 32; writing the whole
// block and freeing it lets the address sanitizer check the bounds and the stored raw pointer.
TEST(PrimitiveAlloc, BlocksAreAlignedWritableAndReleasable)
{
    for (int size = 1; size <= 300; ++size)
    {
        void* block = primAlignedAlloc(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(aligned32(block)) << size;
        std::memset(block, 0x5A, static_cast<std::size_t>(size));
        primAlignedFree(block);
    }
    primAlignedFree(nullptr); // ignored
}

TEST(PrimitiveAlloc, LargestSizeDoesNotOverflowTheRequest)
{
    // With the 40 extra bytes added in int the request would wrap and fail; 2 GB of address space
    // is there on any test machine, and only the touched pages are committed.
    auto* block = static_cast<unsigned char*>(primAlignedAlloc(INT_MAX));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(aligned32(block));
    block[0] = 1;
    block[INT_MAX - 1] = 2;
    primAlignedFree(block);
}
} // namespace
