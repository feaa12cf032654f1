// The bit-reversal permutations and split-block copies of every build against the permutation
// itself, at every size up to 2^16 (and past the copies' loop-order thresholds), aligned and not.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "tests/dsp/primitives/variants/fft/FftVariantHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace fftVariantHarness;

using InPlace = void (*)(void*, std::int64_t, const std::int32_t*);
using Copy = void (*)(const void*, void*, std::int64_t, const std::int32_t*);

enum class Table
{
    swapPairs,
    blockReversal,
};

struct PermutationCase
{
    const char* name;
    Build build;
    std::size_t width;
    Table table;
    InPlace inPlace; // one of the two is set
    Copy copy;
};

// Each build's kernels, one line per kernel; a kernel's builds are those its list entry names.
#define PERMUTATION_CASE(name, width, table, entry, inPlace, copy)                                                     \
    if (hasBuild(FFT_VARIANT_BUILDS(entry), build))                                                                    \
        cases.push_back(                                                                                               \
            {name, build, width, table, inPlace(FFT_VARIANT_IN(entry, build)), copy(FFT_VARIANT_IN(entry, build))});
#define PERMUTATION_KERNEL(kernel) kernel
#define PERMUTATION_NONE(kernel) nullptr

std::vector<PermutationCase> permutationCasesOfEntries()
{
    std::vector<PermutationCase> cases;
    for (const Build build : {Build::avx, Build::sse41, Build::sse3})
    {
        PERMUTATION_CASE("SwapW32", 4, Table::swapPairs, fftBitReverseSwapKernel_W32, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("SwapW32B", 4, Table::swapPairs, fftBitReverseSwapKernel_W32_B, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("SwapW64", 8, Table::swapPairs, fftBitReverseSwapKernel_W64, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("SwapW64A16", 8, Table::swapPairs, fftBitReverseSwapKernel_W64_A16, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("SwapW128", 16, Table::swapPairs, fftBitReverseSwapKernel_W128, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("SwapCopyW32", 4, Table::swapPairs, fftBitReverseSwapCopyKernel_W32, PERMUTATION_NONE,
                         PERMUTATION_KERNEL)
        PERMUTATION_CASE("SwapCopyW64", 8, Table::swapPairs, fftBitReverseSwapCopyKernel_W64, PERMUTATION_NONE,
                         PERMUTATION_KERNEL)
        PERMUTATION_CASE("BlockW32", 4, Table::blockReversal, fftBitReverseBlockKernel_W32, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("BlockW64", 8, Table::blockReversal, fftBitReverseBlockKernel_W64, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("BlockW128", 16, Table::blockReversal, fftBitReverseBlockKernel_W128, PERMUTATION_KERNEL,
                         PERMUTATION_NONE)
        PERMUTATION_CASE("BlockCopyW32", 4, Table::blockReversal, fftBitReverseBlockCopyKernel_W32, PERMUTATION_NONE,
                         PERMUTATION_KERNEL)
        PERMUTATION_CASE("BlockCopyW64", 8, Table::blockReversal, fftBitReverseBlockCopyKernel_W64, PERMUTATION_NONE,
                         PERMUTATION_KERNEL)
        PERMUTATION_CASE("BlockCopyW128", 16, Table::blockReversal, fftBitReverseBlockCopyKernel_W128, PERMUTATION_NONE,
                         PERMUTATION_KERNEL)
    }
    return cases;
}
#undef PERMUTATION_CASE
#undef PERMUTATION_KERNEL
#undef PERMUTATION_NONE

const std::vector<PermutationCase> permutationCases = permutationCasesOfEntries();

std::string permutationLabel(const PermutationCase& c)
{
    return std::string(c.name) + "_" + buildName(c.build);
}

void PrintTo(const PermutationCase& c, std::ostream* os)
{
    *os << permutationLabel(c);
}

std::string permutationName(const testing::TestParamInfo<PermutationCase>& info)
{
    return permutationLabel(info.param);
}

// Random bytes, so that any element moved to a wrong place, or in part, shows.
std::vector<unsigned char> randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(generator());
    return bytes;
}

// out[rev_m(k)] = in[k], element by element.
std::vector<unsigned char> reversedElements(const std::vector<unsigned char>& in, std::size_t width, int order)
{
    std::vector<unsigned char> out(in.size());
    const std::size_t n = std::size_t{1} << order;
    for (std::size_t k = 0; k < n; ++k)
        std::memcpy(&out[reverseBits(static_cast<std::uint32_t>(k), order) * width], &in[k * width], width);
    return out;
}

Guarded<std::int32_t> tableFor(Table table, int order)
{
    // Order 0 and 1 take the order-2 table's storage; the kernels read none of it.
    const int tableOrder = order < 2 ? 2 : order;
    Guarded<std::int32_t> t((std::size_t{1} << (tableOrder - 2)) + 1);
    if (table == Table::swapPairs)
        fftBuildSwapPairTable(tableOrder, t.data());
    else
        fftBuildBlockReversalTable(tableOrder, t.data());
    return t;
}

class Permutation : public testing::TestWithParam<PermutationCase>
{
protected:
    void SetUp() override { FFT_VARIANT_SKIP_UNLESS_RUNNABLE(GetParam().build); }

    // The random elements of an order and their permutation, the same at every offset.
    struct Elements
    {
        std::vector<unsigned char> in, want;
    };

    Elements elementsOf(int order) const
    {
        const std::size_t width = GetParam().width;
        auto in = randomBytes((std::size_t{1} << order) * width, static_cast<unsigned>(order));
        auto want = reversedElements(in, width, order);
        return {std::move(in), std::move(want)};
    }

    // One call at 2^order elements with the data `offset` bytes past a 32-byte boundary; in place
    // kernels run twice, which must restore the input.
    void check(int order, std::size_t offset, const Elements& elements)
    {
        const PermutationCase& c = GetParam();
        SCOPED_TRACE(testing::Message() << "order " << order << ", offset " << offset);
        const std::size_t n = std::size_t{1} << order;
        const std::vector<unsigned char>& in = elements.in;
        const std::vector<unsigned char>& want = elements.want;
        const auto table = tableFor(c.table, order);
        Guarded<unsigned char> data(n * c.width, offset);
        data.fill(in);
        if (c.inPlace != nullptr)
        {
            c.inPlace(data.data(), static_cast<std::int64_t>(n), table.data());
            ASSERT_EQ(data.values(), want);
            c.inPlace(data.data(), static_cast<std::int64_t>(n), table.data());
            ASSERT_EQ(data.values(), in);
        }
        else
        {
            Guarded<unsigned char> out(n * c.width, offset);
            c.copy(data.data(), out.data(), static_cast<std::int64_t>(n), table.data());
            ASSERT_EQ(out.values(), want);
            ASSERT_EQ(data.values(), in);
            ASSERT_TRUE(out.guardsIntact());
        }
        ASSERT_TRUE(data.guardsIntact() && table.guardsIntact());
    }
};

// Every size up to 2^16 at offsets that leave the data 32-, 4- and 8-byte aligned; the block copies
// also one size past the point (2^17 elements of 4 bytes, 2^16 of wider ones) above which they
// walk the destination instead of the source.
TEST_P(Permutation, ReversesEverySizeAtAnyAlignment)
{
    const PermutationCase& c = GetParam();
    const int first = c.table == Table::blockReversal ? 3 : 0;
    for (int order = first; order <= 16; ++order)
    {
        const Elements elements = elementsOf(order);
        for (const std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}})
            check(order, offset, elements);
    }
    if (c.table == Table::blockReversal && c.copy != nullptr)
    {
        const int order = c.width == 4 ? 18 : 17;
        check(order, 4, elementsOf(order));
    }
}

// Small sizes need no table: null proves the kernels read none.
TEST_P(Permutation, SmallSizesReadNoTable)
{
    const PermutationCase& c = GetParam();
    const std::vector<int> orders = c.table == Table::blockReversal ? std::vector<int>{3}
                                    : c.copy != nullptr             ? std::vector<int>{0, 1, 2}
                                                                    : std::vector<int>{0, 1};
    for (const int order : orders)
    {
        const std::size_t n = std::size_t{1} << order;
        const auto in = randomBytes(n * c.width, 9);
        Guarded<unsigned char> data(n * c.width);
        data.fill(in);
        Guarded<unsigned char> out(n * c.width);
        if (c.inPlace != nullptr)
            c.inPlace(data.data(), static_cast<std::int64_t>(n), nullptr);
        else
            c.copy(data.data(), out.data(), static_cast<std::int64_t>(n), nullptr);
        EXPECT_EQ(c.inPlace != nullptr ? data.values() : out.values(), reversedElements(in, c.width, order)) << order;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Permutation, testing::ValuesIn(permutationCases), permutationName);

struct SplitBlockBuild
{
    Build build;
    void (*gather)(const float*, const float*, float*, std::int64_t, std::int32_t, std::int32_t);
    void (*scatter)(float*, float*, const float*, std::int64_t, std::int32_t, std::int32_t);
};

// One row per build of the gather kernel's list entry, with the scatter kernel of that build.
std::vector<SplitBlockBuild> splitBlockBuildsOfEntries()
{
    std::vector<SplitBlockBuild> rows;
    for (const auto& gather : FFT_VARIANT_BUILDS(fftGatherSplitBlocksKernel_F32))
        rows.push_back({gather.build, gather.kernel, FFT_VARIANT_IN(fftScatterSplitBlocksKernel_F32, gather.build)});
    return rows;
}

const std::vector<SplitBlockBuild> splitBlockBuilds = splitBlockBuildsOfEntries();

class SplitBlocks : public testing::TestWithParam<SplitBlockBuild>
{
protected:
    void SetUp() override { FFT_VARIANT_SKIP_UNLESS_RUNNABLE(GetParam().build); }
};

// Gather packs rows x blocks of eight columns (counts of 0 or less acting as 1 row and 1 block, cols
// rounded up), scatter puts the same blocks back; nothing outside the tile or the packed blocks
// is touched. Arrays four bytes off alignment as well as aligned.
TEST_P(SplitBlocks, GatherPacksTheTileAndScatterPutsItBack)
{
    struct Shape
    {
        std::int32_t rows, cols;
        std::size_t usedRows, usedCols;
    };
    const Shape shapes[] = {{3, 16, 3, 16}, {2, 9, 2, 16}, {1, 8, 1, 8}, {0, 0, 1, 8}, {-2, -5, 1, 8}, {5, 1, 5, 8}};
    const std::size_t stride = 40;
    for (const Shape& s : shapes)
        for (const std::size_t offset : {std::size_t{0}, std::size_t{4}})
        {
            SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols << ", offset " << offset);
            const std::size_t floats = stride * 6;
            Guarded<float> a(floats, offset);
            Guarded<float> b(floats, offset);
            for (std::size_t i = 0; i < floats; ++i)
            {
                a[i] = static_cast<float>(i);
                b[i] = -static_cast<float>(i);
            }
            const std::size_t packedFloats = s.usedRows * s.usedCols * 2;
            Guarded<float> packed(packedFloats);
            GetParam().gather(a.data(), b.data(), packed.data(), static_cast<std::int64_t>(stride), s.rows, s.cols);
            std::size_t at = 0;
            for (std::size_t r = 0; r < s.usedRows; ++r)
                for (std::size_t c = 0; c < s.usedCols; c += 8, at += 16)
                    for (std::size_t k = 0; k < 16; ++k)
                    {
                        const std::size_t column = r * stride + c + (k >= 8 ? 4 : 0) + k % 4;
                        ASSERT_EQ(packed[at + k], (k / 4) % 2 == 0 ? a[column] : b[column]) << at + k;
                    }
            ASSERT_TRUE(packed.guardsIntact() && a.guardsIntact() && b.guardsIntact());

            Guarded<float> backA(floats, offset);
            Guarded<float> backB(floats, offset);
            GetParam().scatter(backA.data(), backB.data(), packed.data(), static_cast<std::int64_t>(stride), s.rows,
                               s.cols);
            for (std::size_t i = 0; i < floats; ++i)
            {
                const bool inTile = i / stride < s.usedRows && i % stride < s.usedCols;
                ASSERT_EQ(backA[i], inTile ? a[i] : 0.0f) << i;
                ASSERT_EQ(backB[i], inTile ? b[i] : 0.0f) << i;
            }
            ASSERT_TRUE(backA.guardsIntact() && backB.guardsIntact());
        }
}

INSTANTIATE_TEST_SUITE_P(Builds, SplitBlocks, testing::ValuesIn(splitBlockBuilds),
                         [](const testing::TestParamInfo<SplitBlockBuild>& info)
                         { return std::string(buildName(info.param.build)); });
} // namespace
