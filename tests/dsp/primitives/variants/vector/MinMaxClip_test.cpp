// Element-wise minimum, clipping, double extremes with their index and the 16-bit block pieces:
// every length and alignment against the comparisons in their stated operand order, where NaNs and
// signed zeros show which operand a kernel kept.

#include "FillExtremeHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace min_max_clip_test
{
using namespace vectorVariantHarness;
using fillExtremeHarness::crowdedTies;
using fillExtremeHarness::sameBits;

const float nanF = std::numeric_limits<float>::quiet_NaN();

// Two float inputs that often meet NaNs, zeros of both signs and equal values.
std::array<std::vector<float>, 2> minimumInputs()
{
    std::vector<float> a = mixedFloats(longestLength(), 51), b = mixedFloats(longestLength(), 52);
    for (std::size_t i = 0; i < a.size(); i += 5)
        b[i] = i % 2 ? a[i] : -a[i];
    return {a, b};
}

// ---- element-wise minimum, in place ----

using MinimumKernel = void (*)(const float*, float*, std::uint32_t);

class ElementwiseMinimumKernels : public PerKernel<MinimumKernel>
{
};

TEST_P(ElementwiseMinimumKernels, EveryLayoutKeepsTheDestinationUnlessTheSourceIsLess)
{
    const auto [a, b] = minimumInputs();
    // Sources at the destination's alignment take the aligned loads, the others the unaligned ones.
    for (const bool sameAlignment : {false, true})
        forEveryLayout<float>(
            sizeof(float),
            [&](float* srcDst, const Layout& layout) {
                Layout sourceLayout = layout;
                if (sameAlignment)
                    sourceLayout.sourceOffset = layout.destinationOffset;
                auto src = sourceArray(a, sourceLayout);
                std::memcpy(srcDst, b.data(), sizeof(float) * layout.n);
                kernel()(src.data(), srcDst, static_cast<std::uint32_t>(layout.n));
            },
            [&](std::size_t i, float got) { return sameBits(got, a[i] < b[i] ? a[i] : b[i]); });
    std::vector<float> srcDst(b);
    expectControlWordKept([&] { kernel()(a.data(), srcDst.data(), 37); });
}

TEST_P(ElementwiseMinimumKernels, DestinationsOffTheFloatGrid)
{
    const auto [a, b] = minimumInputs();
    for (const std::size_t n : {1u, 2u, 3u, 5u, 9u, 40u})
        for (std::size_t offset = 1; offset < 4; ++offset)
        {
            Guarded<unsigned char> bytes(n * sizeof(float), offset);
            std::memcpy(bytes.data(), b.data(), n * sizeof(float));
            kernel()(a.data(), reinterpret_cast<float*>(bytes.data()), static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i)
            {
                float got;
                std::memcpy(&got, bytes.data() + i * sizeof(float), sizeof got);
                ASSERT_TRUE(sameBits(got, a[i] < b[i] ? a[i] : b[i])) << i << " of " << n << " at " << offset;
            }
            ASSERT_TRUE(bytes.guardsIntact());
        }
}

TEST_P(ElementwiseMinimumKernels, NanOrEqualZerosKeepTheDestination)
{
    float srcDst[] = {nanF, 1.0f, -0.0f};
    const float src[] = {0.0f, nanF, 0.0f};
    kernel()(src, srcDst, 3);
    EXPECT_TRUE(std::isnan(srcDst[0]));
    EXPECT_EQ(srcDst[1], 1.0f);
    EXPECT_TRUE(sameBits(srcDst[2], -0.0f));
}

INSTANTIATE_TEST_SUITE_P(Builds, ElementwiseMinimumKernels, testing::ValuesIn({VARIANT_CASES_AVX_SSE(minEveryKernel_F32)}),
                         caseName<MinimumKernel>);

// ---- clipping against one level ----

struct ClipKernels
{
    void (*outOfPlace)(const float* level, const float* src, float* dst, std::int32_t count, std::int32_t mode);
    void (*inPlace)(const float* level, float* srcDst, std::int32_t count, std::int32_t mode);
};

#define CLIP_ROW(build, suffix) \
    KernelCase<ClipKernels> { "clip", build, {thresholdKernel_F32##suffix, thresholdKernel_F32_InPlace##suffix} }

class ClippingKernels : public PerKernel<ClipKernels>
{
};

float clipped(float x, float level, std::int32_t mode)
{
    if (mode == 1)
        return x < level ? x : level;
    return x > level ? x : level;
}

TEST_P(ClippingKernels, EveryLayoutModeAndLevel)
{
    std::vector<float> input = mixedFloats(longestLength(), 53);
    for (std::size_t i = 0; i < input.size(); i += 4)
        input[i] = i % 8 ? 1.5f : -0.0f; // on the levels
    for (const std::int32_t mode : {1, 0, -1})
        for (const float level : {-0.0f, 1.5f})
            for (const bool inPlace : {false, true})
                forEveryLayout<float>(
                    sizeof(float),
                    [&](float* dst, const Layout& layout) {
                        auto src = sourceArray(input, layout);
                        const auto n = static_cast<std::int32_t>(layout.n);
                        if (inPlace)
                        {
                            std::memcpy(dst, input.data(), sizeof(float) * layout.n);
                            kernel().inPlace(&level, dst, n, mode);
                        }
                        else
                            kernel().outOfPlace(&level, src.data(), dst, n, mode);
                    },
                    [&](std::size_t i, float got) { return sameBits(got, clipped(input[i], level, mode)); });
    std::vector<float> dst(37);
    const float level = 0.25f;
    expectControlWordKept([&] {
        kernel().outOfPlace(&level, input.data(), dst.data(), 37, 1);
        kernel().inPlace(&level, dst.data(), 37, 0);
    });
}

TEST_P(ClippingKernels, OnlyModeOneClipsFromAbove)
{
    const float level = 0.0f;
    float values[] = {-1.0f, 3.0f, nanF};
    kernel().inPlace(&level, values, 3, 1);
    EXPECT_EQ(values[0], -1.0f);
    EXPECT_TRUE(sameBits(values[1], 0.0f));
    EXPECT_TRUE(sameBits(values[2], 0.0f));
    const float src[] = {-1.0f, 3.0f};
    float dst[2];
    kernel().outOfPlace(&level, src, dst, 2, 2);
    EXPECT_TRUE(sameBits(dst[0], 0.0f));
    EXPECT_EQ(dst[1], 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Builds, ClippingKernels, testing::Values(CLIP_ROW(Build::sse41, _SSE41), CLIP_ROW(Build::sse3, _SSE3)),
                         caseName<ClipKernels>);

// ---- double extremes with their first index ----

struct IndexKernels
{
    void (*minimum)(const double*, std::uint32_t, double*, std::int32_t*);
    void (*maximum)(const double*, std::uint32_t, double*, std::int32_t*);
};

#define INDEX_ROW(build, suffix) \
    KernelCase<IndexKernels> { "extremeIndex", build, {minIndexKernel_F64##suffix, maxIndexKernel_F64##suffix} }

class IndexedExtremeF64Kernels : public PerKernel<IndexKernels>
{
};

double step(bool greatest, double acc, double x)
{
    return greatest ? (acc > x ? acc : x) : (acc < x ? acc : x);
}

// The stated order, lane by lane: which NaN or which zero wins depends on it.
double orderedExtreme(const double* src, std::uint32_t count, bool greatest)
{
    std::array<double, 2> a{src[0], src[0]}, b = a;
    std::uint32_t i = 0;
    if ((reinterpret_cast<std::uintptr_t>(src) & 8) != 0)
        a[0] = step(greatest, a[0], src[i++]);
    for (; count - i >= 4; i += 4)
    {
        a = {step(greatest, a[0], src[i]), step(greatest, a[1], src[i + 1])};
        b = {step(greatest, b[0], src[i + 2]), step(greatest, b[1], src[i + 3])};
    }
    for (; i < count; ++i)
        a[0] = step(greatest, a[0], src[i]);
    return step(greatest, step(greatest, a[0], b[0]), step(greatest, a[1], b[1]));
}

std::int32_t firstWithBits(const double* src, double value)
{
    std::int32_t i = 0;
    while (std::bit_cast<std::uint64_t>(src[i]) != std::bit_cast<std::uint64_t>(value))
        ++i;
    return i;
}

TEST_P(IndexedExtremeF64Kernels, EveryLengthAndAlignment)
{
    std::vector<double> mixed = mixedDoubles(longestLength(), 54);
    for (std::size_t i = 3; i < mixed.size(); i += 11)
        mixed[i] = mixed[i / 2]; // repeats, so that the first index counts
    const std::vector<double> crowded = crowdedTies(longestLength(), 56);
    for (const std::vector<double>& input : {mixed, crowded})
        for (const std::size_t n : lengths())
            for (const std::size_t offset : {0u, 8u, 16u, 24u})
            {
                Layout layout{n, 0, offset};
                auto src = sourceArray(input, layout);
                const auto count = static_cast<std::uint32_t>(n);
                for (const bool greatest : {false, true})
                {
                    double value = 0;
                    std::int32_t index = -1;
                    (greatest ? kernel().maximum : kernel().minimum)(src.data(), count, &value, &index);
                    const double expected = orderedExtreme(src.data(), count, greatest);
                    ASSERT_TRUE(sameBits(value, expected)) << (greatest ? "max" : "min") << " of " << n << " at " << offset;
                    ASSERT_EQ(index, firstWithBits(src.data(), expected)) << (greatest ? "max" : "min") << " of " << n << " at " << offset;
                }
            }
    double value;
    std::int32_t index;
    expectControlWordKept([&] {
        kernel().minimum(mixed.data(), 37, &value, &index);
        kernel().maximum(mixed.data(), 37, &value, &index);
    });
}

// Without NaNs and signed zeros the order cannot show: the true extreme and its first index.
TEST_P(IndexedExtremeF64Kernels, FirstOfEqualExtremes)
{
    for (const std::size_t offset : {0u, 8u})
    {
        Guarded<double> x(4, offset);
        x.fill({3, 1, 2, 1});
        double value = 0;
        std::int32_t index = -1;
        kernel().minimum(x.data(), 4, &value, &index);
        EXPECT_EQ(value, 1.0);
        EXPECT_EQ(index, 1);
        kernel().maximum(x.data(), 4, &value, &index);
        EXPECT_EQ(value, 3.0);
        EXPECT_EQ(index, 0);
    }
    // Every value of -50 .. 50 about three times, in a scrambled order.
    std::vector<double> scrambled(300);
    for (std::size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<double>((i * 37) % 101) - 50;
    Guarded<double> large(300, 8);
    large.fill(scrambled);
    double value;
    std::int32_t index;
    kernel().maximum(large.data(), 300, &value, &index);
    EXPECT_EQ(value, 50.0);
    EXPECT_EQ(index, std::max_element(scrambled.begin(), scrambled.end()) - scrambled.begin());
    kernel().minimum(large.data(), 300, &value, &index);
    EXPECT_EQ(value, -50.0);
    EXPECT_EQ(index, std::min_element(scrambled.begin(), scrambled.end()) - scrambled.begin());
}

// Element 0's untouched copies in lane 1 of A and in B win the last steps over +0.
TEST_P(IndexedExtremeF64Kernels, ZerosOfBothSigns)
{
    Guarded<double> x(2, 0);
    x.fill({-0.0, 0.0});
    double value = 1;
    std::int32_t index = -1;
    kernel().minimum(x.data(), 2, &value, &index);
    EXPECT_TRUE(sameBits(value, -0.0));
    EXPECT_EQ(index, 0);
}

TEST_P(IndexedExtremeF64Kernels, CountZeroWritesNothing)
{
    double value = 7;
    std::int32_t index = 7;
    kernel().minimum(nullptr, 0, &value, &index);
    kernel().maximum(nullptr, 0, &value, &index);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(index, 7);
}

INSTANTIATE_TEST_SUITE_P(Builds, IndexedExtremeF64Kernels, testing::Values(INDEX_ROW(Build::sse41, _SSE41), INDEX_ROW(Build::sse3, _SSE3)),
                         caseName<IndexKernels>);

// ---- 16-bit block pieces ----

struct BlockKernels
{
    std::int32_t (*minimum)(const std::int16_t*, std::uint32_t);
    std::int32_t (*maximum)(const std::int16_t*, std::uint32_t);
    std::int32_t (*findFirst)(const std::int16_t*, std::int32_t);
};

#define BLOCK_ROW(build, suffix)                                                                     \
    KernelCase<BlockKernels>                                                                         \
    {                                                                                                \
        "blocks16", build, { blockMinKernel_I16##suffix, blockMaxKernel_I16##suffix, findFirstKernel_I16##suffix } \
    }

class BlockExtreme16Kernels : public PerKernel<BlockKernels>
{
};

TEST_P(BlockExtreme16Kernels, ExtremeOfEveryBlockCountAndItsFirstIndex)
{
    const std::vector<std::int16_t> input = mixedIntegers<std::int16_t>(1024, 55);
    for (std::size_t n = 16; n <= input.size(); n += n < 256 ? 16 : 256)
    {
        Guarded<std::int16_t> src(n, 0);
        src.fill(input);
        const auto least = std::min_element(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
        const auto most = std::max_element(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
        const auto count = static_cast<std::uint32_t>(n);
        ASSERT_EQ(kernel().minimum(src.data(), count), *least) << n;
        ASSERT_EQ(kernel().maximum(src.data(), count), *most) << n;
        ASSERT_EQ(kernel().findFirst(src.data(), *least), least - input.begin()) << n;
        ASSERT_EQ(kernel().findFirst(src.data(), *most), most - input.begin()) << n;
    }
}

TEST_P(BlockExtreme16Kernels, SignExtensionAndTheSearchsGroups)
{
    Guarded<std::int16_t> lowest(16, 0);
    lowest.fill(std::vector<std::int16_t>(16, -32768));
    EXPECT_EQ(kernel().maximum(lowest.data(), 16), -32768);
    EXPECT_EQ(kernel().minimum(lowest.data(), 16), -32768);
    Guarded<std::int16_t> x(48, 0);
    std::vector<std::int16_t> values(48, 5);
    values[17] = -9;
    values[40] = -9;
    x.fill(values);
    // Only the low 16 bits of the value count.
    EXPECT_EQ(kernel().findFirst(x.data(), 0x7FFFFFF7), 17);
    EXPECT_EQ(kernel().findFirst(x.data(), 5), 0);
    expectControlWordKept([&] {
        kernel().minimum(x.data(), 48);
        kernel().findFirst(x.data(), -9);
    });
}

INSTANTIATE_TEST_SUITE_P(Builds, BlockExtreme16Kernels, testing::Values(BLOCK_ROW(Build::sse41, _SSE41), BLOCK_ROW(Build::sse3, _SSE3)),
                         caseName<BlockKernels>);
} // namespace min_max_clip_test
