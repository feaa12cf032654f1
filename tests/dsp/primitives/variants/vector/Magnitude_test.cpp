// Magnitudes with floating-point results: split floats, interleaved and split doubles, and
// interleaved 16-bit pairs, in every build, against references computed here.

#include "AlignmentPairs.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// One Newton step on a 1.5 * 2^-12 estimate leaves about 3.4 * 2^-24 of relative error, and the
// rounding of the float sum of squares and of four float steps adds a little over 2 units more.
constexpr double estimatedRootUlps = 8;

// The processor's reciprocal-square-root estimate (the kernels' vector estimate gives the same
// bits lane by lane) and the stated float steps; the exact root below the smallest normal.
float estimatedRoot(float s)
{
    // A NaN sum is handed back as it stands, so its bits never pass through the estimate and the
    // four float steps.
    if (std::isnan(s))
        return s;
    // Zero and subnormal sums take the exact root, because the estimate path cannot serve them:
    // for s = 0 the estimate is +inf, and t = 0 * inf is NaN.
    if (s < 0x1p-126f)
        return static_cast<float>(std::sqrt(static_cast<double>(s))); // 53 >= 2 * 24 + 2: one rounding
    // An infinite sum stays +inf, and such a sum comes from float squares that overflow. The
    // estimate of +inf is 0, and t = inf * 0 would turn the result into NaN.
    if (std::isinf(s))
        return s;
    // A single-lane estimate of 1 / sqrt(s), read back from lane 0. Its relative error bound is
    // what estimatedRootUlps is built on.
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
    // t = s * r approximates sqrt(s) and u = r * t approximates s * r * r, so the result is t * (3
    // - u) / 2, one Newton step. Each product rounds in float in exactly this order, and
    // regrouping any of them could move the last bit that the bit-for-bit checks compare.
    const float t = s * r;
    const float u = r * t;
    const float v = 3.0f - u;
    const float w = v * 0.5f;
    return w * t;
}

// Passes when the kernel's float lies within estimatedRootUlps float units of the double root. It
// also passes without checking where the float sum of squares cannot stand for the exact one: a
// NaN or infinite exact root, or one outside the range where float squares neither overflow nor
// lose bits.
testing::AssertionResult closeToExactRoot(float got, double exact)
{
    // Beyond 2^64 the float sum of squares overflows, below 2^-60 it loses bits to underflow.
    if (!std::isfinite(exact) || exact >= 0x1p64 || exact < 0x1p-60)
        return testing::AssertionSuccess();
    // A double's significand carries 29 more bits than a float's, so one float unit spans 2^29
    // double units. A result one float unit above 5, for example, is 2^29 double units from 5 and
    // counts as 1.
    const double ulps = ulpDistance(static_cast<double>(got), exact) / 0x1p29; // double ulps to float ulps
    if (ulps <= estimatedRootUlps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << got << " is " << ulps << " units from " << exact;
}

using SplitF32 = void (*)(const float*, const float*, float*, std::int32_t);
using InterleavedF64 = void (*)(const double*, double*, std::int32_t);
using SplitF64 = void (*)(const double*, const double*, double*, std::int32_t);
using InterleavedI16 = void (*)(const std::int16_t*, float*, std::int32_t);

// Each instantiated case gives the fixture one build of the split-float kernel, and every test
// reaches that build through kernel().
class SplitFloatMagnitude : public PerKernel<SplitF32>
{
};

// Each element gets two checks: its bits must equal the float model of the kernel, and that model
// must stay within the error bound of the exact magnitude. The second check runs only after the
// first holds, so a bit mismatch is the failure reported.
TEST_P(SplitFloatMagnitude, EveryElementFollowsTheRefinedEstimate)
{
    // Different seeds keep the two sources apart, so a kernel that reads one array twice gets
    // wrong sums.
    const std::vector<float> re = mixedFloats(longestLength(), 1);
    const std::vector<float> im = mixedFloats(longestLength(), 2);
    forEveryLayout<float>(
        sizeof(float),
        [&](float* dst, const Layout& layout)
        {
            auto a = sourceArray(re, layout);
            auto b = sourceArray(im, layout);
            // The count goes in as a signed 32-bit integer, the kernel's parameter type.
            kernel()(a.data(), b.data(), dst, static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, float got)
        {
            // The reference squares and adds in float, rounding each product and the sum, and
            // takes estimatedRoot of that rounded sum. The exact root is left to the second check.
            const testing::AssertionResult same = sameValue(got, estimatedRoot(re[i] * re[i] + im[i] * im[i]));
            return same ? closeToExactRoot(got, std::hypot(static_cast<double>(re[i]), static_cast<double>(im[i])))
                        : same;
        });
}

// Sources at every alignment against every destination alignment: the loop for all three arrays
// aligned, the block routine's loop for the others, and their heads and tails.
TEST_P(SplitFloatMagnitude, EveryAlignmentOfTheSourcesAgainstTheDestination)
{
    const std::vector<float> re = mixedFloats(131, 15);
    const std::vector<float> im = mixedFloats(131, 16);
    // Only bit equality with the model is checked here; accuracy against the exact root is covered
    // by the test above.
    forEveryAlignmentPair<float>(
        Sources::everyAlignment, sizeof(float),
        [&](float* dst, const Layout& layout)
        {
            auto a = sourceArray(re, layout);
            auto b = sourceArray(im, layout);
            kernel()(a.data(), b.data(), dst, static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, float got) { return sameValue(got, estimatedRoot(re[i] * re[i] + im[i] * im[i])); });
}

// A destination that is not even 4-byte aligned never becomes 16-byte aligned: the head stops
// within 4 bytes past a boundary and unaligned stores take the rest. Read back byte-wise.
template <class Kernel, class Expected>
void expectOffAlignmentDestinations(Kernel run, Expected expected)
{
    // None of these offsets is a multiple of 4, so the destination is never float-aligned. The
    // lengths fall just below, on and just above 4, 8 and 16.
    for (const std::size_t offset : {1, 2, 3, 5, 6, 7, 9, 13, 15})
        for (const std::size_t n : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 67})
        {
            // Room for exactly n floats as raw bytes at the odd offset. guardsIntact is asserted
            // after the reads, so a store past the n elements fails the case.
            Guarded<unsigned char> bytes(4 * n, offset);
            run(reinterpret_cast<float*>(bytes.data()), n);
            for (std::size_t i = 0; i < n; ++i)
            {
                float got;
                // The float is copied out byte-wise, because reading it through a float pointer at
                // an address off its alignment is undefined.
                std::memcpy(&got, bytes.data() + 4 * i, sizeof got);
                ASSERT_TRUE(sameValue(got, expected(i))) << "element " << i << " of " << n << " at " << offset;
            }
            ASSERT_TRUE(bytes.guardsIntact()) << n << " at " << offset;
        }
}

// The sources stay where their vectors put them; only the destination moves off the float grid.
TEST_P(SplitFloatMagnitude, DestinationOffItsElementAlignment)
{
    // 67 elements, enough for the longest length that expectOffAlignmentDestinations runs.
    const std::vector<float> re = mixedFloats(67, 17), im = mixedFloats(67, 18);
    expectOffAlignmentDestinations([&](float* dst, std::size_t n)
                                   { kernel()(re.data(), im.data(), dst, static_cast<std::int32_t>(n)); },
                                   [&](std::size_t i) { return estimatedRoot(re[i] * re[i] + im[i] * im[i]); });
}

TEST_P(SplitFloatMagnitude, SpecialSums)
{
    struct Case
    {
        float re, im, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Worked sums: 1e-20 squared is 1e-40, below 2^-126 (about 1.2e-38), so the expected value is
    // the exact root, as in estimatedRoot. 1e20 squared is 1e40, above the largest float (about
    // 3.4e38), so the sum is +inf. An infinite input squares to +inf whatever its sign.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},
        {-0.0f, -0.0f, 0.0f},
        {1e-20f, 0.0f, static_cast<float>(std::sqrt(static_cast<double>(1e-20f * 1e-20f)))}, // sum below 2^-126
        {1e20f, 1e20f, inf}, // the sum overflows: +inf rather than the estimate's NaN
        {-inf, 1.0f, inf},
    };
    for (const Case& c : cases)
    {
        // Both slots start at -1, a value no magnitude takes, so a slot the kernel leaves
        // unwritten fails.
        float got[2] = {-1.0f, -1.0f};
        // Each case also runs with its sources exchanged. Float addition is commutative, so both
        // orders must give the same bits.
        kernel()(&c.re, &c.im, got, 1);
        kernel()(&c.im, &c.re, got + 1, 1);
        EXPECT_TRUE(sameValue(got[0], c.expected)) << c.re << ", " << c.im;
        EXPECT_TRUE(sameValue(got[1], c.expected)) << "exchanged: " << c.re << ", " << c.im;
    }
    // For a NaN input only NaN-ness is checked, not the payload.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float one = 1.0f;
    float got = 0;
    kernel()(&nan, &one, &got, 1);
    EXPECT_TRUE(std::isnan(got));
}

TEST_P(SplitFloatMagnitude, ExchangingTheArraysChangesNoBit)
{
    const std::vector<float> re = mixedFloats(67, 3);
    const std::vector<float> im = mixedFloats(67, 4);
    std::vector<float> straight(67), exchanged(67);
    // Starting re one element in shifts it by 4 bytes, so exchanging the arguments exchanges which
    // source sits at which offset. The float sums are the same either way, so the two outputs must
    // agree bit for bit.
    kernel()(re.data() + 1, im.data(), straight.data(), 66);
    kernel()(im.data(), re.data() + 1, exchanged.data(), 66);
    for (std::size_t i = 0; i < 66; ++i)
        ASSERT_TRUE(sameValue(exchanged[i], straight[i])) << i;
}

TEST_P(SplitFloatMagnitude, LeavesTheControlWordAsFound)
{
    const std::vector<float> re = mixedFloats(37, 5), im = mixedFloats(37, 6);
    std::vector<float> dst(37);
    expectControlWordKept([&] { kernel()(re.data(), im.data(), dst.data(), 37); });
}

// One test instance per build of magnitudeKernel_F32_Split that VARIANT_CASES lists, each named by
// caseName.
INSTANTIATE_TEST_SUITE_P(Kernels, SplitFloatMagnitude, testing::ValuesIn(VARIANT_CASES(magnitudeKernel_F32_Split)),
                         caseName<SplitF32>);

class Int16Magnitude : public PerKernel<InterleavedI16>
{
};

// The squares are summed in 64 bits, where no pair can overflow, and then rounded once to float.
// For a sum above 2^24, such as 32767^2 + 32768^2 = 2147418113, that conversion already rounds
// before the estimate.
float int16Magnitude(std::int16_t re, std::int16_t im)
{
    const std::int64_t s = std::int64_t{re} * re + std::int64_t{im} * im;
    return estimatedRoot(static_cast<float>(s)); // 2^31 for (-32768, -32768), never negative
}

TEST_P(Int16Magnitude, EveryElementFollowsTheRefinedEstimate)
{
    // Twice the longest length: one real and one imaginary value per output element.
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(2 * longestLength(), 7);
    forEveryLayout<float>(
        2 * sizeof(std::int16_t),
        [&](float* dst, const Layout& layout)
        {
            auto src = sourceArray(pairs, layout, 2);
            kernel()(src.data(), dst, static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, float got)
        {
            // Element i reads the pair at 2i and 2i + 1 of the interleaved input.
            const testing::AssertionResult same = sameValue(got, int16Magnitude(pairs[2 * i], pairs[2 * i + 1]));
            return same ? closeToExactRoot(
                              got, std::hypot(static_cast<double>(pairs[2 * i]), static_cast<double>(pairs[2 * i + 1])))
                        : same;
        });
}

// Sources at every 2-byte alignment (pairs that are not 4-byte aligned take the unaligned loop)
// against every destination alignment.
TEST_P(Int16Magnitude, EveryAlignmentOfTheSourceAgainstTheDestination)
{
    // Not const, because a few pairs are overwritten below before any layout runs.
    std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(2 * 131, 19);
    for (const std::size_t zero : {5, 6, 30}) // blocks with zero and wrapped sums, and blocks without
        pairs[2 * zero] = pairs[2 * zero + 1] = 0;
    // Pair 21 is the one whose sum of squares, 2^31, does not fit a signed 32-bit value.
    pairs[2 * 21] = pairs[2 * 21 + 1] = -32768;
    forEveryAlignmentPair<float>(
        Sources::everyAlignment, sizeof(std::int16_t),
        [&](float* dst, const Layout& layout)
        {
            auto src = sourceArray(pairs, layout, 2);
            kernel()(src.data(), dst, static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, float got) { return sameValue(got, int16Magnitude(pairs[2 * i], pairs[2 * i + 1])); });
}

TEST_P(Int16Magnitude, DestinationOffItsElementAlignment)
{
    // 67 pairs, matching the longest length in expectOffAlignmentDestinations.
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(2 * 67, 20);
    expectOffAlignmentDestinations([&](float* dst, std::size_t n)
                                   { kernel()(pairs.data(), dst, static_cast<std::int32_t>(n)); },
                                   [&](std::size_t i) { return int16Magnitude(pairs[2 * i], pairs[2 * i + 1]); });
}

TEST_P(Int16Magnitude, ExtremePairs)
{
    // Four pairs: the largest sum 2^31, the 3-4-5 triangle, zero, and the largest mixed-sign pair.
    const std::int16_t pairs[] = {-32768, -32768, 3, 4, 0, 0, 32767, -32768};
    float got[4];
    kernel()(pairs, got, 4);
    // 46340 squared is 2147395600, just under 2^31. Anything above 46340 therefore rules out a sum
    // that wrapped to -2^31 or was read as negative.
    EXPECT_GT(got[0], 46340.0f); // sqrt(2^31) = 46340.95, not a wrapped or negative value
    EXPECT_TRUE(closeToExactRoot(got[0], std::sqrt(2147483648.0)));
    EXPECT_TRUE(closeToExactRoot(got[1], 5.0));
    // Zero takes the exact-root branch of the reference, so it must come out as exactly +0.
    EXPECT_TRUE(sameValue(got[2], 0.0f));
    EXPECT_TRUE(closeToExactRoot(got[3], std::hypot(32767.0, 32768.0)));
}

TEST_P(Int16Magnitude, LeavesTheControlWordAsFound)
{
    // 74 values make the 37 pairs for the 37 outputs.
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(74, 8);
    std::vector<float> dst(37);
    expectControlWordKept([&] { kernel()(pairs.data(), dst.data(), 37); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, Int16Magnitude, testing::ValuesIn(VARIANT_CASES(magnitudeKernel_CI16toF32)),
                         caseName<InterleavedI16>);

// The double kernels: one correctly rounded root of the double sum, exact against std::sqrt.
double doubleMagnitude(double re, double im)
{
    // The squares and their sum round in double, then std::sqrt rounds the root correctly.
    // std::hypot is not used, so squares that overflow give +inf, as the 1e200 case below expects.
    return std::sqrt(re * re + im * im);
}

class InterleavedDoubleMagnitude : public PerKernel<InterleavedF64>
{
};

TEST_P(InterleavedDoubleMagnitude, EveryElementIsTheRoundedRoot)
{
    const std::vector<double> pairs = mixedDoubles(2 * longestLength(), 9);
    forEveryLayout<double>(
        2 * sizeof(double),
        [&](double* dst, const Layout& layout)
        {
            auto src = sourceArray(pairs, layout, 2);
            kernel()(src.data(), dst, static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, double got) { return sameValue(got, doubleMagnitude(pairs[2 * i], pairs[2 * i + 1])); });
    // (3, 4) gives exactly 5, and (-0, -0) must give +0, since -0 * -0 is +0.
    const double values[] = {3, 4, -0.0, -0.0};
    double got[2];
    kernel()(values, got, 2);
    EXPECT_TRUE(sameValue(got[0], 5.0));
    EXPECT_TRUE(sameValue(got[1], 0.0));
}

TEST_P(InterleavedDoubleMagnitude, LeavesTheControlWordAsFound)
{
    // 74 doubles are the 37 pairs written to dst.
    const std::vector<double> pairs = mixedDoubles(74, 10);
    std::vector<double> dst(37);
    expectControlWordKept([&] { kernel()(pairs.data(), dst.data(), 37); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, InterleavedDoubleMagnitude, testing::ValuesIn(VARIANT_CASES(magnitudeKernel_CF64)),
                         caseName<InterleavedF64>);

class SplitDoubleMagnitude : public PerKernel<SplitF64>
{
};

TEST_P(SplitDoubleMagnitude, EveryElementIsTheRoundedRoot)
{
    const std::vector<double> re = mixedDoubles(longestLength(), 11);
    const std::vector<double> im = mixedDoubles(longestLength(), 12);
    forEveryLayout<double>(
        sizeof(double),
        [&](double* dst, const Layout& layout)
        {
            auto a = sourceArray(re, layout);
            auto b = sourceArray(im, layout);
            kernel()(a.data(), b.data(), dst, static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, double got) { return sameValue(got, doubleMagnitude(re[i], im[i])); });
    // 1e200 squared is 1e400, beyond the largest double (about 1.8e308). The third magnitude is
    // therefore +inf, not the roughly 1.41e200 that std::hypot would give.
    const double a[] = {3, -0.0, 1e200}, b[] = {4, -0.0, 1e200};
    double got[3];
    kernel()(a, b, got, 3);
    EXPECT_TRUE(sameValue(got[0], 5.0));
    EXPECT_TRUE(sameValue(got[1], 0.0));
    EXPECT_TRUE(sameValue(got[2], std::numeric_limits<double>::infinity()));
}

TEST_P(SplitDoubleMagnitude, LeavesTheControlWordAsFound)
{
    const std::vector<double> re = mixedDoubles(37, 13), im = mixedDoubles(37, 14);
    std::vector<double> dst(37);
    expectControlWordKept([&] { kernel()(re.data(), im.data(), dst.data(), 37); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, SplitDoubleMagnitude, testing::ValuesIn(VARIANT_CASES(magnitudeKernel_F64_Split)),
                         caseName<SplitF64>);
} // namespace
