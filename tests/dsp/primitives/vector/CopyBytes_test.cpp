// The AVX build's byte copies against plain byte copies: every length up to 600, the lengths around
// each size class, every byte offset of source and destination within 64, guard bytes around the
// destination and an untouched source.

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/Dispatch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct CopyKernel
{
    const char* name;
    void (*copy)(const void* source, void* destination, int bytes);
};

void PrintTo(const CopyKernel& k, std::ostream* os)
{
    *os << k.name;
}

const CopyKernel copyKernels[] = {{"copyBytes_AVX", copyBytes_AVX}, {"moveBytes", moveBytes}};

class ByteCopy : public testing::TestWithParam<CopyKernel>
{
protected:
    void SetUp() override
    {
        if (tvrfChooseLevel(-1) < cpuLevelAvx)
            GTEST_SKIP() << "this processor cannot run the AVX build";
    }
};

// A source of n + 64 patterned bytes and a destination of n + 64 bytes between two guard zones,
// both starting on a 64-byte boundary, reused for every pair of offsets.
class CopyBench
{
public:
    static constexpr std::size_t guardBytes = 64;
    static constexpr unsigned char guard = 0x5A;

    explicit CopyBench(std::size_t nIn) : n(nIn), sourceStorage(n + 128), destinationStorage(n + 2 * guardBytes + 128)
    {
        source = sourceStorage.data() + (64 - address(sourceStorage.data()) % 64) % 64;
        destination = destinationStorage.data() + (64 - address(destinationStorage.data()) % 64) % 64 + guardBytes;
        std::uint32_t state = 0x12345u ^ static_cast<std::uint32_t>(n);
        for (unsigned char& byte : sourceStorage)
        {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        sourceBefore = sourceStorage;
    }

    // Empty when the copy is right, else what went wrong.
    std::string check(const CopyKernel& kernel, std::size_t sourceOffset, std::size_t destinationOffset)
    {
        std::memset(destinationStorage.data(), guard, destinationStorage.size());
        unsigned char* to = destination + destinationOffset;
        const unsigned char* from = source + sourceOffset;
        kernel.copy(from, to, static_cast<int>(n));

        if (std::memcmp(to, from, n) != 0)
            return "copied bytes differ";
        for (const unsigned char* p = destinationStorage.data();
             p != destinationStorage.data() + destinationStorage.size(); ++p)
            if ((p < to || p >= to + n) && *p != guard)
                return "byte " + std::to_string(p - to) + " outside the destination written";
        if (sourceStorage != sourceBefore)
            return "source changed";
        return {};
    }

private:
    static std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

    std::size_t n;
    std::vector<unsigned char> sourceStorage, destinationStorage, sourceBefore;
    unsigned char* source = nullptr;
    unsigned char* destination = nullptr;
};

void checkLayouts(const CopyKernel& kernel, std::size_t n, const std::vector<std::size_t>& destinationOffsets)
{
    CopyBench bench(n);
    for (std::size_t sourceOffset = 0; sourceOffset < 64; ++sourceOffset)
        for (const std::size_t destinationOffset : destinationOffsets)
        {
            const std::string fault = bench.check(kernel, sourceOffset, destinationOffset);
            ASSERT_TRUE(fault.empty()) << fault << "; " << n << " bytes, source offset " << sourceOffset
                                       << ", destination offset " << destinationOffset;
        }
}

std::vector<std::size_t> everyOffset()
{
    std::vector<std::size_t> offsets(64);
    for (std::size_t i = 0; i < 64; ++i)
        offsets[i] = i;
    return offsets;
}

TEST_P(ByteCopy, EveryShortLengthAtEveryPairOfOffsets)
{
    const std::vector<std::size_t> offsets = everyOffset();
    for (std::size_t n = 1; n <= 600; ++n)
    {
        checkLayouts(GetParam(), n, offsets);
        if (HasFatalFailure())
            return;
    }
}

// The destination's head shortens the block by up to 31 bytes before the size class is chosen,
// hence the lengths up to 32 past the 16384 boundary.
TEST_P(ByteCopy, AroundEachSizeClassAndLarge)
{
    const std::vector<std::size_t> offsets = {0, 1, 2, 4, 8, 15, 16, 17, 31, 32, 33, 48, 63};
    for (const std::size_t n :
         {16383u, 16384u, 16385u, 16415u, 16416u, 16447u, 32767u, 32768u, 32769u, 100003u, 1048576u})
    {
        checkLayouts(GetParam(), n, n > 100000 ? std::vector<std::size_t>{0, 7, 33} : offsets);
        if (HasFatalFailure())
            return;
    }
}

TEST_P(ByteCopy, CountsBelowOneCopyNothing)
{
    const unsigned char source[4] = {1, 2, 3, 4};
    unsigned char destination[4] = {9, 9, 9, 9};
    for (const int bytes : {0, -1, -100000})
    {
        GetParam().copy(source, destination, bytes);
        for (const unsigned char byte : destination)
            EXPECT_EQ(byte, 9) << bytes;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ByteCopy, testing::ValuesIn(copyKernels),
                         [](const testing::TestParamInfo<CopyKernel>& info) { return std::string(info.param.name); });

// The flags, read through the stack below the 128-byte red zone; the direction flag cleared again.
std::uint64_t flagsThenCld()
{
    std::uint64_t flags;
    asm volatile("lea -128(%%rsp), %%rsp\n\tpushfq\n\tpopq %0\n\tlea 128(%%rsp), %%rsp\n\tcld"
                 : "=r"(flags)
                 :
                 : "memory", "cc");
    return flags;
}

// A caller that runs with the direction flag set finds it set again; one that runs without finds
// it clear. Either way the copy goes forwards.
TEST(MoveBytesDirectionFlag, LeftAsOnEntry)
{
    if (tvrfChooseLevel(-1) < cpuLevelAvx)
        GTEST_SKIP() << "this processor cannot run the AVX build";
    constexpr std::uint64_t directionFlag = 0x400;
    constexpr int n = 40000;
    std::vector<unsigned char> source(n + 3), destination(n + 3, 0);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 7 + 1);

    for (const bool set : {true, false})
    {
        SCOPED_TRACE(set ? "set on entry" : "clear on entry");
        std::fill(destination.begin(), destination.end(), 0);
        if (set)
            asm volatile("std" ::: "memory", "cc");
        moveBytes(source.data() + 1, destination.data() + 2, n); // 1-byte units
        const std::uint64_t flags = flagsThenCld();
        EXPECT_EQ((flags & directionFlag) != 0, set);
        EXPECT_EQ(std::memcmp(destination.data() + 2, source.data() + 1, n), 0);
        EXPECT_EQ(destination[1], 0);
        EXPECT_EQ(destination[n + 2], 0);
    }
}
} // namespace
