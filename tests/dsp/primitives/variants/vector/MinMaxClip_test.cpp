// Element-wise minimum, clipping, double extremes with their index and the 16-bit block pieces:
// every length and alignment against the comparisons in their documented operand order, where
// NaNs and signed zeros show which operand a kernel kept.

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

// A quiet NaN fails every comparison, so it shows which operand a kernel kept.
const float nanF = std::numeric_limits<float>::quiet_NaN();

// Two float inputs that often meet NaNs, zeros of both signs and equal values.
std::array<std::vector<float>, 2> minimumInputs()
{
    // Different seeds for the source values and the destination values.
    std::vector<float> a = mixedFloats(longestLength(), 51), b = mixedFloats(longestLength(), 52);
    // Every fifth element gets a tie: odd i copies a[i] and even i negates it. Zeros therefore
    // meet zeros of the other sign, and NaNs meet NaNs.
    for (std::size_t i = 0; i < a.size(); i += 5)
        b[i] = i % 2 ? a[i] : -a[i];
    return {a, b};
}

// ---- element-wise minimum, in place ----

TEST_P(FillExtremeWideBuilds, MinimumEveryKeepsTheDestinationUnlessTheSourceIsLess)
{
    // The binding copies both arrays, so each layout's run starts from the same b.
    const auto [a, b] = minimumInputs();
    // Sources at the destination's alignment take the aligned loads, the others the unaligned ones.
    for (const bool sameAlignment : {false, true})
        forEveryLayout<float>(
            sizeof(float),
            [&](float* srcDst, const Layout& layout)
            {
                // With sameAlignment the source takes the destination's offset; otherwise it keeps
                // the layout's own source offset.
                Layout sourceLayout = layout;
                if (sameAlignment)
                    sourceLayout.sourceOffset = layout.destinationOffset;
                auto src = sourceArray(a, sourceLayout);
                // The destination starts as b, so the kernel takes the minimum of a into b in
                // place.
                std::memcpy(srcDst, b.data(), sizeof(float) * layout.n);
                kernel().minEvery(src.data(), srcDst, static_cast<std::uint32_t>(layout.n));
            },
            [&](std::size_t i, float got) { return sameBits(got, a[i] < b[i] ? a[i] : b[i]); });
    // A fresh copy of b for the control-word run, which overwrites its first 37 elements.
    std::vector<float> srcDst(b);
    expectControlWordKept([&] { kernel().minEvery(a.data(), srcDst.data(), 37); });
}

TEST_P(FillExtremeWideBuilds, MinimumEveryAtDestinationsOffTheFloatGrid)
{
    const auto [a, b] = minimumInputs();
    // Offsets 1 to 3 put the destination off 4-byte alignment, with a few short lengths and one of
    // 40.
    for (const std::size_t n : {1u, 2u, 3u, 5u, 9u, 40u})
        for (std::size_t offset = 1; offset < 4; ++offset)
        {
            // Room for exactly n floats; the guard check after the reads fails any store past
            // them.
            Guarded<unsigned char> bytes(n * sizeof(float), offset);
            std::memcpy(bytes.data(), b.data(), n * sizeof(float));
            kernel().minEvery(a.data(), reinterpret_cast<float*>(bytes.data()), static_cast<std::uint32_t>(n));
            for (std::size_t i = 0; i < n; ++i)
            {
                float got;
                // Read byte-wise, because the address is not float-aligned.
                std::memcpy(&got, bytes.data() + i * sizeof(float), sizeof got);
                ASSERT_TRUE(sameBits(got, a[i] < b[i] ? a[i] : b[i])) << i << " of " << n << " at " << offset;
            }
            ASSERT_TRUE(bytes.guardsIntact());
        }
}

// Traced through the rule: 0 < NaN is false, so the NaN destination stays. NaN < 1 is false, so 1
// stays. +0 < -0 is false, so -0 stays.
TEST_P(FillExtremeWideBuilds, MinimumEveryKeepsTheDestinationOnNanAndEqualZeros)
{
    float srcDst[] = {nanF, 1.0f, -0.0f};
    const float src[] = {0.0f, nanF, 0.0f};
    kernel().minEvery(src, srcDst, 3);
    EXPECT_TRUE(std::isnan(srcDst[0]));
    EXPECT_EQ(srcDst[1], 1.0f);
    EXPECT_TRUE(sameBits(srcDst[2], -0.0f));
}

// ---- clipping against one level ----

float clipped(float x, float level, std::int32_t mode)
{
    // Mode 1 clips from above; every other mode, including 0, -1 and 2, clips from below. A NaN
    // input fails both comparisons and becomes the level.
    if (mode == 1)
        return x < level ? x : level;
    return x > level ? x : level;
}

TEST_P(FillExtremeSseBuilds, ClippingAtEveryLayoutModeAndLevel)
{
    std::vector<float> input = mixedFloats(longestLength(), 53);
    // Every fourth element lies on a level: those at multiples of 8 become -0 and the others 1.5,
    // so ties are decided by the operand order.
    for (std::size_t i = 0; i < input.size(); i += 4)
        input[i] = i % 8 ? 1.5f : -0.0f; // on the levels
    // Modes 0 and -1 both take the clip-from-below branch of the reference, so both must match it.
    for (const std::int32_t mode : {1, 0, -1})
        for (const float level : {-0.0f, 1.5f})
            for (const bool inPlace : {false, true})
                forEveryLayout<float>(
                    sizeof(float),
                    [&](float* dst, const Layout& layout)
                    {
                        auto src = sourceArray(input, layout);
                        const auto n = static_cast<std::int32_t>(layout.n);
                        // In place, the destination first receives the input; out of place, the
                        // kernel reads the laid-out source.
                        if (inPlace)
                        {
                            std::memcpy(dst, input.data(), sizeof(float) * layout.n);
                            kernel().clipInPlace(&level, dst, n, mode);
                        }
                        else
                            kernel().clip(&level, src.data(), dst, n, mode);
                    },
                    [&](std::size_t i, float got) { return sameBits(got, clipped(input[i], level, mode)); });
    // Both clipping entry points run inside one control-word check.
    std::vector<float> dst(37);
    const float level = 0.25f;
    expectControlWordKept(
        [&]
        {
            kernel().clip(&level, input.data(), dst.data(), 37, 1);
            kernel().clipInPlace(&level, dst.data(), 37, 0);
        });
}

// With level +0 and mode 1, -1 stays, 3 becomes +0, and NaN becomes +0 because both comparisons
// are false. Mode 2 then clips from below, lifting -1 to +0.
TEST_P(FillExtremeSseBuilds, ClippingFromAboveOnlyForModeOne)
{
    const float level = 0.0f;
    float values[] = {-1.0f, 3.0f, nanF};
    kernel().clipInPlace(&level, values, 3, 1);
    EXPECT_EQ(values[0], -1.0f);
    EXPECT_TRUE(sameBits(values[1], 0.0f));
    EXPECT_TRUE(sameBits(values[2], 0.0f));
    const float src[] = {-1.0f, 3.0f};
    float dst[2];
    kernel().clip(&level, src, dst, 2, 2);
    EXPECT_TRUE(sameBits(dst[0], 0.0f));
    EXPECT_EQ(dst[1], 3.0f);
}

// ---- double extremes with their first index ----

double step(bool greatest, double acc, double x)
{
    // The accumulator is replaced only when x lies strictly beyond it, so ties keep acc. A NaN x
    // never replaces acc, while a NaN acc is always replaced by x.
    return greatest ? (acc > x ? acc : x) : (acc < x ? acc : x);
}

// The documented order, lane by lane: which NaN or which zero wins depends on it.
double orderedExtreme(const double* src, std::uint32_t count, bool greatest)
{
    // Both lanes of both accumulators start from element 0, so the function reads src[0] and needs
    // a count of at least one.
    std::array<double, 2> a{src[0], src[0]}, b = a;
    std::uint32_t i = 0;
    // A source 8 bytes past a 16-byte boundary folds one head element into lane 0 of A before the
    // pairs start.
    if ((reinterpret_cast<std::uintptr_t>(src) & 8) != 0)
        a[0] = step(greatest, a[0], src[i++]);
    // Steps of four: elements i and i + 1 go into the lanes of A, and i + 2 and i + 3 into B. With
    // a count of at least one, i never exceeds count, so the unsigned difference cannot wrap.
    for (; count - i >= 4; i += 4)
    {
        a = {step(greatest, a[0], src[i]), step(greatest, a[1], src[i + 1])};
        b = {step(greatest, b[0], src[i + 2]), step(greatest, b[1], src[i + 3])};
    }
    // The remaining zero to three elements go into lane 0 of A, one at a time.
    for (; i < count; ++i)
        a[0] = step(greatest, a[0], src[i]);
    // The fold pairs lane 0 of A with lane 0 of B and lane 1 with lane 1, then combines the two
    // results. This order settles which NaN or zero wins.
    return step(greatest, step(greatest, a[0], b[0]), step(greatest, a[1], b[1]));
}

// A linear search for the first element with exactly these bits. orderedExtreme only ever returns
// an element of src, so the search stops inside the data. Comparing bits separates -0 from +0 and
// matches a NaN, which == never would.
std::int32_t firstWithBits(const double* src, double value)
{
    std::int32_t i = 0;
    while (std::bit_cast<std::uint64_t>(src[i]) != std::bit_cast<std::uint64_t>(value))
        ++i;
    return i;
}

TEST_P(FillExtremeSseBuilds, IndexedExtremeAtEveryLengthAndAlignment)
{
    std::vector<double> mixed = mixedDoubles(longestLength(), 54);
    // Every eleventh element from 3 on copies an earlier one. This makes repeated values, whose
    // first position is what the index must report.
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
                    (greatest ? kernel().maxIndexF64 : kernel().minIndexF64)(src.data(), count, &value, &index);
                    // The reference runs on the same src pointer, so its head choice follows the
                    // address the kernel actually sees.
                    const double expected = orderedExtreme(src.data(), count, greatest);
                    ASSERT_TRUE(sameBits(value, expected))
                        << (greatest ? "max" : "min") << " of " << n << " at " << offset;
                    // The index must point at the first element bit-equal to the extreme, not at
                    // any later copy.
                    ASSERT_EQ(index, firstWithBits(src.data(), expected))
                        << (greatest ? "max" : "min") << " of " << n << " at " << offset;
                }
            }
    double value;
    std::int32_t index;
    expectControlWordKept(
        [&]
        {
            kernel().minIndexF64(mixed.data(), 37, &value, &index);
            kernel().maxIndexF64(mixed.data(), 37, &value, &index);
        });
}

// Without NaNs and signed zeros the order cannot show: the true extreme and its first index.
TEST_P(FillExtremeSseBuilds, IndexedExtremeFirstOfEqualExtremes)
{
    for (const std::size_t offset : {0u, 8u})
    {
        Guarded<double> x(4, offset);
        // In {3, 1, 2, 1} the minimum 1 appears at 1 and 3 and must be reported at 1; the maximum
        // 3 is at 0.
        x.fill({3, 1, 2, 1});
        double value = 0;
        std::int32_t index = -1;
        kernel().minIndexF64(x.data(), 4, &value, &index);
        EXPECT_EQ(value, 1.0);
        EXPECT_EQ(index, 1);
        kernel().maxIndexF64(x.data(), 4, &value, &index);
        EXPECT_EQ(value, 3.0);
        EXPECT_EQ(index, 0);
    }
    // Every value of -50 .. 50 about three times, in a scrambled order.
    std::vector<double> scrambled(300);
    // 37 and 101 share no factor, so i * 37 mod 101 runs through all of 0..100 once in every 101
    // consecutive i. 300 elements give two full rounds and 98 more, shifted to -50..50.
    for (std::size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<double>((i * 37) % 101) - 50;
    Guarded<double> large(300, 8);
    large.fill(scrambled);
    double value;
    std::int32_t index;
    kernel().maxIndexF64(large.data(), 300, &value, &index);
    EXPECT_EQ(value, 50.0);
    // std::max_element returns the first of equal maxima, matching the first-index rule;
    // std::min_element below does the same for minima.
    EXPECT_EQ(index, std::max_element(scrambled.begin(), scrambled.end()) - scrambled.begin());
    kernel().minIndexF64(large.data(), 300, &value, &index);
    EXPECT_EQ(value, -50.0);
    EXPECT_EQ(index, std::min_element(scrambled.begin(), scrambled.end()) - scrambled.begin());
}

// Element 0's untouched copies in lane 1 of A and in B win the last steps over +0.
TEST_P(FillExtremeSseBuilds, IndexedExtremeOfZerosOfBothSigns)
{
    Guarded<double> x(2, 0);
    x.fill({-0.0, 0.0});
    double value = 1;
    std::int32_t index = -1;
    // Traced through orderedExtreme: the tail replaces lane 0 of A with +0, since -0 < +0 is
    // false. The fold then meets B's -0 and keeps it.
    kernel().minIndexF64(x.data(), 2, &value, &index);
    EXPECT_TRUE(sameBits(value, -0.0));
    EXPECT_EQ(index, 0);
}

TEST_P(FillExtremeSseBuilds, IndexedExtremeOfNoElementWritesNothing)
{
    // A null source with a count of 0; the sentinel 7s must survive both calls.
    double value = 7;
    std::int32_t index = 7;
    kernel().minIndexF64(nullptr, 0, &value, &index);
    kernel().maxIndexF64(nullptr, 0, &value, &index);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(index, 7);
}

// ---- 16-bit block pieces ----

TEST_P(FillExtremeSseBuilds, BlockExtremeOfEveryBlockCountAndItsFirstIndex)
{
    const std::vector<std::int16_t> input = mixedIntegers<std::int16_t>(1024, 55);
    // Counts run from 16 to 256 in steps of 16, then 512, 768 and 1024, so every count is a
    // multiple of 16.
    for (std::size_t n = 16; n <= input.size(); n += n < 256 ? 16 : 256)
    {
        Guarded<std::int16_t> src(n, 0);
        src.fill(input);
        // Expected values come from the standard algorithms over the same first n inputs; both
        // return the first position among equal values.
        const auto least = std::min_element(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
        const auto most = std::max_element(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
        const auto count = static_cast<std::uint32_t>(n);
        ASSERT_EQ(kernel().blockMinI16(src.data(), count), *least) << n;
        ASSERT_EQ(kernel().blockMaxI16(src.data(), count), *most) << n;
        // findFirstI16 takes no count. The sought value is present among the first n elements, so
        // the expected index lies there.
        ASSERT_EQ(kernel().findFirstI16(src.data(), *least), least - input.begin()) << n;
        ASSERT_EQ(kernel().findFirstI16(src.data(), *most), most - input.begin()) << n;
    }
}

TEST_P(FillExtremeSseBuilds, BlockExtremeSignExtensionAndTheSearchsGroups)
{
    // Sixteen copies of -32768, the value where a wrong widening of the block result would show as
    // a changed sign.
    Guarded<std::int16_t> lowest(16, 0);
    lowest.fill(std::vector<std::int16_t>(16, -32768));
    EXPECT_EQ(kernel().blockMaxI16(lowest.data(), 16), -32768);
    EXPECT_EQ(kernel().blockMinI16(lowest.data(), 16), -32768);
    Guarded<std::int16_t> x(48, 0);
    std::vector<std::int16_t> values(48, 5);
    // -9 sits in the second group of 16 and again in the third, so the search must return 17.
    // 0x7FFFFFF7, whose low 16 bits 0xFFF7 are -9 as a 16-bit value, must find it too.
    values[17] = -9;
    values[40] = -9;
    x.fill(values);
    // Only the low 16 bits of the value count.
    EXPECT_EQ(kernel().findFirstI16(x.data(), 0x7FFFFFF7), 17);
    // 5 fills element 0, so the search must stop at the very first element.
    EXPECT_EQ(kernel().findFirstI16(x.data(), 5), 0);
    expectControlWordKept(
        [&]
        {
            kernel().blockMinI16(x.data(), 48);
            kernel().findFirstI16(x.data(), -9);
        });
}
// Every 16-bit value once: the extremes, and long searches for every 61st value and the ends.
TEST_P(FillExtremeSseBuilds, BlockExtremeAndSearchOverEveryShortValue)
{
    const std::vector<std::int16_t> values = fillExtremeHarness::everyShort(57);
    Guarded<std::int16_t> src(values.size(), 0);
    src.fill(values);
    const auto count = static_cast<std::uint32_t>(values.size());
    EXPECT_EQ(kernel().blockMinI16(src.data(), count), -32768);
    EXPECT_EQ(kernel().blockMaxI16(src.data(), count), 32767);
    // Maps each value, shifted by 32768 to an index 0..65535, to its position in the input.
    std::vector<std::int32_t> position(65536);
    for (std::size_t i = 0; i < values.size(); ++i)
        position[static_cast<std::size_t>(values[i] + 32768)] = static_cast<std::int32_t>(i);
    // Steps of 61 from -32768 end at 32746, since 65535 = 61 * 1074 + 21. The largest value is
    // therefore searched separately after the loop.
    for (std::int32_t v = -32768; v <= 32767; v += 61)
        ASSERT_EQ(kernel().findFirstI16(src.data(), v), position[static_cast<std::size_t>(v + 32768)]) << v;
    EXPECT_EQ(kernel().findFirstI16(src.data(), 32767), position[65535]);
}

// Every value sought once, among 64 elements of its neighbour, placed in one of the first three
// groups of 16 and again a group later.
TEST_P(FillExtremeSseBuilds, SearchFindsEveryShortValue)
{
    Guarded<std::int16_t> src(64, 0);
    for (std::int32_t v = -32768; v <= 32767; ++v)
    {
        const auto value = static_cast<std::int16_t>(v);
        // The buffer is filled with v + 1 so that nothing else matches. For v = 32767 the cast
        // wraps v + 1 to -32768, which still differs.
        std::fill(src.data(), src.data() + 64, static_cast<std::int16_t>(v + 1));
        // at runs over 0..47 in a scrambled order, so at + 16 stays inside the 64 elements and the
        // first copy sits in one of the first three groups.
        const auto at = static_cast<std::size_t>((v + 32768) * 37 % 48);
        src[at] = value;
        // The second copy, one group later, makes a search that returns a later match fail.
        src[at + 16] = value;
        ASSERT_EQ(kernel().findFirstI16(src.data(), v), static_cast<std::int32_t>(at)) << v;
    }
}

// Counts below 1 leave the destination alone, head element included.
TEST_P(FillExtremeSseBuilds, ElementwiseKernelsWithoutElementsWriteNothing)
{
    // A zero count and two negative counts, each run over buffers offset by one element's size.
    for (const std::int32_t count : {0, -1, -100})
    {
        Guarded<double> doubles(4, 8);
        Guarded<std::int16_t> shorts(4, 2);
        Guarded<std::int32_t> ints(4, 4);
        Guarded<float> floats(4, 4);
        Guarded<std::uint8_t> bytes(4, 1);
        doubles.fill({-1, -2, -3, -4});
        shorts.fill({-1, -2, -3, -4});
        ints.fill({-1, -2, -3, -4});
        floats.fill({-1, -2, -3, -4});
        bytes.fill({1, 2, 3, 4});
        const float level = 0;
        // An all-zero table, so any byte the lookup wrote would become 0 and differ from the 1 to
        // 4 filled in.
        std::uint8_t table[256] = {};
        kernel().absF64(doubles.data(), doubles.data(), count);
        kernel().absI16(shorts.data(), shorts.data(), count);
        kernel().absI32(ints.data(), ints.data(), count);
        kernel().clipInPlace(&level, floats.data(), count, 0);
        kernel().clip(&level, floats.data(), floats.data(), count, 1);
        kernel().tableLookup(bytes.data(), bytes.data(), count, table);
        // All five buffers must still hold what was filled in.
        EXPECT_EQ(doubles.values(), (std::vector<double>{-1, -2, -3, -4})) << count;
        EXPECT_EQ(shorts.values(), (std::vector<std::int16_t>{-1, -2, -3, -4})) << count;
        EXPECT_EQ(ints.values(), (std::vector<std::int32_t>{-1, -2, -3, -4})) << count;
        EXPECT_EQ(floats.values(), (std::vector<float>{-1, -2, -3, -4})) << count;
        EXPECT_EQ(bytes.values(), (std::vector<std::uint8_t>{1, 2, 3, 4})) << count;
    }
}
} // namespace min_max_clip_test
