// The moves of the large-order transform on their own, in every build: the plain bit-reversal
// permutations, the tile reversal, the gather and scatter of column groups, and the byte copies
// (argument errors, every alignment, the lengths where a copy changes its method, and the SSE
// copies with streaming stores on and off on a presented processor).

#include "RealFftHarness.h"

#include "dsp/primitives/fft/RealFftKernels.h"
#include "dsp/primitives/fft/RealFftShared.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "tests/dsp/vector/ReferenceDft.h"

#include <cstring>
#include <numeric>

using namespace realFftHarness;

namespace
{
struct KernelCase
{
    BuildCase build;
    const RealFftKernels* kernels;
};

const KernelCase kernelCases[] = {
    {buildCases[0], &realFftKernelsAvx}, {buildCases[1], &realFftKernelsSse41}, {buildCases[2], &realFftKernelsSse3}};

void PrintTo(const KernelCase& c, std::ostream* os)
{
    *os << c.kernels->name;
}

std::string kernelCaseName(const testing::TestParamInfo<KernelCase>& info)
{
    const std::string name = info.param.kernels->name;
    return name == "SSE4.1" ? "SSE41" : name;
}

// n complex values whose real part is their index and imaginary part its negation, each exact.
std::vector<float> indexedValues(std::size_t n)
{
    std::vector<float> v(2 * n);
    for (std::size_t i = 0; i < n; ++i)
    {
        v[2 * i] = static_cast<float>(i);
        v[2 * i + 1] = -static_cast<float>(i);
    }
    return v;
}

// The value at position x is the one of index rev(bits, x).
void expectReversed(const float* got, std::size_t n, int bits)
{
    for (std::size_t x = 0; x < n; ++x)
    {
        const auto want = static_cast<float>(reversedIndex(x, bits));
        ASSERT_TRUE(got[2 * x] == want && got[2 * x + 1] == -want) << "position " << x << " of " << n;
    }
}

class LargeMoves : public testing::TestWithParam<KernelCase>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build.build->name << " build";
    }
};

// A tile whose value at x is x holds rev(12, x) at x afterwards.
TEST_P(LargeMoves, TileReversalReversesTwelveBits)
{
    constexpr int m = 19; // the smallest table that carries a tile table
    std::vector<std::int32_t> table((std::size_t{1} << (m - 12)) + 1025 + 8);
    fftBuildBitReverse2Level(m, table.data());
    OddBlock tile(4096 * 8, 0);
    auto* values = static_cast<float*>(tile.get());
    const std::vector<float> indexed = indexedValues(4096);
    std::memcpy(values, indexed.data(), indexed.size() * 4);
    GetParam().kernels->bitReverseTile(values, 4096, table.data() + (std::size_t{1} << (m - 12)));
    expectReversed(values, 4096, 12);
    EXPECT_TRUE(tile.guardsIntact());
}

// Rows at any 4-byte alignment, stride apart: a gather and a plain scatter restore them; a
// converting scatter of split groups gives interleaved values; nothing between the rows changes.
TEST_P(LargeMoves, GatherAndScatterCopyColumnGroups)
{
    const int lanes = GetParam().kernels->lanes;
    constexpr int count = 5;
    constexpr int columns = 32;
    constexpr int stride = 48;
    for (const std::size_t offset : {0, 4, 8, 12})
    {
        SCOPED_TRACE(testing::Message() << "rows " << offset << " bytes off");
        OddBlock rowsBlock(8 * stride * count, offset);
        auto* rows = static_cast<float*>(rowsBlock.get());
        const std::vector<float> original = referenceDft::noise(2 * stride * count, 9u);
        std::memcpy(rows, original.data(), original.size() * 4);
        OddBlock buffer(8 * columns * count, 0);
        auto* dense = static_cast<float*>(buffer.get());

        GetParam().kernels->gatherTile(rows, dense, stride, count, columns);
        for (int r = 0; r < count; ++r)
            ASSERT_EQ(std::memcmp(dense + 2 * columns * r, original.data() + 2 * stride * r, 8 * columns), 0)
                << "row " << r;

        std::memset(rows, 0, original.size() * 4);
        GetParam().kernels->scatterTile(rows, dense, stride, count, columns, 0);
        for (int r = 0; r < count; ++r)
        {
            EXPECT_EQ(std::memcmp(rows + 2 * stride * r, original.data() + 2 * stride * r, 8 * columns), 0)
                << "row " << r;
            for (int k = 2 * columns; k < 2 * stride; ++k)
                ASSERT_EQ(rows[2 * stride * r + k], 0.0f) << "row " << r << ", float " << k;
        }

        GetParam().kernels->scatterTile(rows, dense, stride, count, columns, 1);
        for (int r = 0; r < count; ++r)
            for (int k = 0; k < columns; ++k)
            {
                const float* group = dense + 2 * columns * r + 2 * lanes * (k / lanes) + k % lanes;
                ASSERT_TRUE(rows[2 * stride * r + 2 * k] == group[0] &&
                            rows[2 * stride * r + 2 * k + 1] == group[lanes])
                    << "row " << r << ", value " << k;
            }
        EXPECT_TRUE(rowsBlock.guardsIntact() && buffer.guardsIntact());
    }
}

// Every failure before anything is written; counts of 1 to 200 at every pair of offsets within 16;
// the lengths where the AVX copy turns to string moves, from two alignments.
TEST_P(LargeMoves, ByteCopyChecksItsArgumentsAndCopiesExactly)
{
    const auto copy = GetParam().kernels->byteCopy;
    unsigned char source[4] = {1, 2, 3, 4};
    unsigned char destination[4] = {9, 9, 9, 9};
    EXPECT_EQ(copy(nullptr, destination, 4), -8);
    EXPECT_EQ(copy(source, nullptr, 4), -8);
    EXPECT_EQ(copy(nullptr, nullptr, 0), -8);
    EXPECT_EQ(copy(source, destination, 0), -6);
    EXPECT_EQ(copy(source, destination, -5), -6);
    EXPECT_TRUE(std::all_of(destination, destination + 4, [](unsigned char b) { return b == 9; }));

    const std::vector<float> pattern = referenceDft::noise(20000, 3u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto check = [&](std::size_t n, std::size_t from, std::size_t to)
    {
        OddBlock target(static_cast<int>(n), to);
        ASSERT_EQ(copy(bytes + from, target.get(), static_cast<int>(n)), 0);
        ASSERT_EQ(std::memcmp(target.get(), bytes + from, n), 0) << n << " bytes, offsets " << from << ", " << to;
        ASSERT_TRUE(target.guardsIntact()) << n << " bytes, offsets " << from << ", " << to;
    };
    for (std::size_t n = 1; n <= 200; ++n)
        for (std::size_t from = 0; from < 16; ++from)
            for (std::size_t to = 0; to < 16; ++to)
                check(n, from, to);
    for (const std::size_t n : {32767u, 32768u, 32769u, 70001u})
        for (const std::size_t offset : {0u, 5u})
            check(n, offset, 3 * offset);
}

INSTANTIATE_TEST_SUITE_P(Builds, LargeMoves, testing::ValuesIn(kernelCases), kernelCaseName);

// The permutation step at the smallest m of each method: plain (below the build's first blocked
// m), blocked, and copied first, then permuted in place (SSE3 from 2^18 values, the others from
// 2^23); in place and into another buffer, whose source stays as it was.
struct PermutationCase
{
    KernelCase kernels;
    int m;
    bool blocked; // the table is the blocked form
};

void PrintTo(const PermutationCase& c, std::ostream* os)
{
    *os << c.kernels.kernels->name << "_" << c.m;
}

const PermutationCase permutationCases[] = {
    {kernelCases[0], 19, true}, {kernelCases[0], 23, true},  {kernelCases[1], 18, false}, {kernelCases[1], 19, true},
    {kernelCases[1], 23, true}, {kernelCases[2], 17, false}, {kernelCases[2], 18, false}, {kernelCases[2], 20, true},
};

class PermutationStep : public testing::TestWithParam<PermutationCase>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().kernels.build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().kernels.build.build->name << " build";
    }
};

TEST_P(PermutationStep, ReversesEveryIndex)
{
    const int m = GetParam().m;
    const std::size_t n = std::size_t{1} << m;
    std::vector<std::int32_t> table(n / 4 + 1024 + 16);
    if (GetParam().blocked)
        fftBuildBitReverse2Level(m, table.data());
    else
        fftBuildBitReverse(m, table.data());
    OddBlock work(65536, 0);
    const auto permute = GetParam().kernels.kernels->bitReversePermutation;
    const std::vector<float> indexed = indexedValues(n);

    OddBlock target(static_cast<int>(8 * n), 4);
    auto* dst = static_cast<float*>(target.get());
    permute(indexed.data(), dst, m, table.data(), static_cast<float*>(work.get()));
    expectReversed(dst, n, m);
    EXPECT_EQ(indexed, indexedValues(n)) << "the source changed";

    std::memcpy(dst, indexed.data(), 8 * n);
    permute(dst, dst, m, table.data(), static_cast<float*>(work.get()));
    expectReversed(dst, n, m);
    EXPECT_TRUE(target.guardsIntact() && work.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Builds, PermutationStep, testing::ValuesIn(permutationCases),
                         [](const testing::TestParamInfo<PermutationCase>& info)
                         {
                             const std::string name = info.param.kernels.kernels->name;
                             return (name == "SSE4.1" ? std::string("SSE41") : name) + "_" +
                                    std::to_string(info.param.m);
                         });

// ---- The SSE builds' plain permutations and byte copy kernels ----

struct SseCase
{
    BuildCase build;
    const RealFftSseKernels* kernels;
    std::size_t streamingFrom; // the count from which the copy asks about the caches
};

const SseCase sseCases[] = {{buildCases[1], &realFftSseKernelsSse41, 0x100000},
                            {buildCases[2], &realFftSseKernelsSse3, 0x80000}};

void PrintTo(const SseCase& c, std::ostream* os)
{
    *os << c.kernels->name;
}

// A processor that reports a 512 KiB cache in identification leaf 2 (one core per package in leaf
// 4), as Intel's or as another vendor's, with SSE3 or without; every other leaf answers as this
// processor does. Counts the leaf-2 queries.
struct PresentedCaches
{
    static inline bool intel = true;
    static inline bool sse3 = true;
    static inline int cacheQueries = 0;

    static void query(CpuRegisters& out, int leaf, int subleaf)
    {
        nativeCpuIdentification().query(out, leaf, subleaf);
        if (leaf == 0)
        {
            std::memcpy(&out.ebx, intel ? "Genu" : "Auth", 4);
            std::memcpy(&out.edx, intel ? "ineI" : "enti", 4);
            std::memcpy(&out.ecx, intel ? "ntel" : "cAMD", 4);
            out.eax = out.eax < 4 ? 4 : out.eax;
        }
        else if (leaf == 1 && !sse3)
            out.ecx &= ~1u;
        else if (leaf == 2)
        {
            ++cacheQueries;
            out = {0x00004301, 0, 0, 0}; // one query; descriptor 0x43, 512 KiB
        }
        else if (leaf == 4)
            out.eax = (out.eax & 0x03FFFFFF); // one core
    }
};

class SseMoves : public testing::TestWithParam<SseCase>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build.build->name << " build";
    }

    void TearDown() override { setCpuIdentification(nativeCpuIdentification()); }

    static void present(bool intel, bool sse3 = true)
    {
        CpuIdentification presented = nativeCpuIdentification();
        presented.query = PresentedCaches::query;
        PresentedCaches::intel = intel;
        PresentedCaches::sse3 = sse3;
        PresentedCaches::cacheQueries = 0;
        setCpuIdentification(presented);
    }
};

// In place (twice restores the input) and into another buffer at 2^16 values, whose copy reads
// the source backwards, and above, where it writes the destination front to back; the source
// stays as it was.
TEST_P(SseMoves, PlainPermutationsReverseEveryIndex)
{
    for (const int m : {4, 10, 16, 17})
    {
        SCOPED_TRACE(testing::Message() << "2^" << m << " values");
        const std::size_t n = std::size_t{1} << m;
        std::vector<std::int32_t> table(n / 4 + 16);
        fftBuildBitReverse(m, table.data());
        const std::vector<float> indexed = indexedValues(n);

        std::vector<float> data(indexed);
        GetParam().kernels->bitReverseInPlace(data.data(), n, table.data());
        expectReversed(data.data(), n, m);
        GetParam().kernels->bitReverseInPlace(data.data(), n, table.data());
        EXPECT_EQ(data, indexed);

        OddBlock target(static_cast<int>(8 * n), 4);
        GetParam().kernels->bitReverseCopy(indexed.data(), static_cast<float*>(target.get()), n, table.data());
        expectReversed(static_cast<float*>(target.get()), n, m);
        EXPECT_EQ(indexed, indexedValues(n));
        EXPECT_TRUE(target.guardsIntact());
    }
}

// Exact copies at the offsets that choose the copy's loads (aligned, 4, 8, 12 and 1 byte off) and
// the destination's head, at lengths on both sides of the streaming threshold, with streaming
// stores refused (another vendor) and chosen (an Intel processor whose cache is small); the caches
// are asked about from the threshold on, and not when the head leaves both pointers aligned.
TEST_P(SseMoves, CopyBytesAroundTheStreamingThreshold)
{
    const std::size_t threshold = GetParam().streamingFrom;
    const std::size_t longest = threshold + 4096;
    const std::vector<float> pattern = referenceDft::noise(static_cast<int>(longest / 4 + 64), 17u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pattern.data());
    for (const bool intel : {false, true})
    {
        present(intel);
        for (const std::size_t n : {threshold - 1, threshold, threshold + 4095})
            for (const std::size_t from : {0u, 1u, 4u, 8u, 12u})
                for (const std::size_t to : {0u, 4u, 7u})
                {
                    SCOPED_TRACE(testing::Message() << (intel ? "Intel, " : "other vendor, ") << n << " bytes, offsets "
                                                    << from << ", " << to);
                    OddBlock target(static_cast<int>(n), to);
                    const int queriesBefore = PresentedCaches::cacheQueries;
                    EXPECT_EQ(GetParam().kernels->copyBytes(bytes + from, target.get(), static_cast<int>(n)),
                              target.get());
                    ASSERT_EQ(std::memcmp(target.get(), bytes + from, n), 0);
                    ASSERT_TRUE(target.guardsIntact());
                    // The count the check sees is what is left once the destination is aligned.
                    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(target.get()) % 16) % 16;
                    const bool headAlignsSource =
                        head != 0 && (reinterpret_cast<std::uintptr_t>(bytes + from) + head) % 16 == 0;
                    const bool asks = n - head >= threshold && !headAlignsSource;
                    EXPECT_EQ(PresentedCaches::cacheQueries > queriesBefore, asks && intel) << "the caches asked about";
                }
    }
}

// On a processor with SSE3 and on one without (whose unaligned sources take SSE2's load).
TEST_P(SseMoves, CopyBytesOfEveryShortLengthAtEveryPairOfOffsets)
{
    const std::vector<float> pattern = referenceDft::noise(256, 19u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pattern.data());
    for (const bool sse3 : {true, false})
    {
        present(true, sse3);
        for (std::size_t n = 0; n <= 300; ++n)
            for (std::size_t from = 0; from < 16; ++from)
                for (std::size_t to = 0; to < 16; ++to)
                {
                    OddBlock target(static_cast<int>(n) + 1, to);
                    std::memset(target.get(), 0xEE, n + 1);
                    GetParam().kernels->copyBytes(bytes + from, target.get(), static_cast<int>(n));
                    const auto* got = static_cast<const unsigned char*>(target.get());
                    ASSERT_TRUE(std::memcmp(got, bytes + from, n) == 0 && got[n] == 0xEE && target.guardsIntact())
                        << n << " bytes, offsets " << from << ", " << to << (sse3 ? "" : ", no SSE3");
                }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, SseMoves, testing::ValuesIn(sseCases),
                         [](const testing::TestParamInfo<SseCase>& info)
                         {
                             const std::string name = info.param.kernels->name;
                             return name == "SSE4.1" ? std::string("SSE41") : name;
                         });
} // namespace
