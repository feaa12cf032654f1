// Magnitude, phase and the packed-spectrum multiply of every build: against double-precision and
// exact references, and against the SSE3 build, whose special values the complex dispatch's tests
// pin down (the builds compute every lane alike, so they must agree to the bit).

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
using namespace primitiveHarness;

// One Newton step on the ~12-bit square-root estimate leaves about 2e-7; the roundings of the sum
// and of the four products add as much again.
constexpr double magnitudeRelativeTolerance = 1e-6;
// Two ~22-bit reciprocals (up to ~2e-7 rad each) and half an ulp of pi.
constexpr double phaseTolerance = 1e-6;

// Components of random sign from 2^-50 to 2^50: every sum of squares is a normal float.
std::vector<float> normalComponents(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-50, 50);
    std::vector<float> v(n);
    for (float& f : v)
        f = static_cast<float>((engine() % 2 != 0 ? -1.0 : 1.0) * std::ldexp(mantissa(engine), exponent(engine)));
    return v;
}

std::vector<int> complexCounts()
{
    std::vector<int> counts;
    for (int count = 1; count <= 19; ++count)
        counts.push_back(count);
    counts.push_back(64);
    counts.push_back(1001);
    return counts;
}

using SpectrumEntry = int (*)(const float* src, float* dst, int n);

// Runs entry over count pairs with dst at dstOffset bytes (-1: in place) and src at srcOffset, and
// hands each (re, im, result) to check; nothing may be written outside the count results.
template <typename Check>
void runOverLayouts(SpectrumEntry entry, const std::vector<float>& pairs, int count, Check check)
{
    for (const int dstOffset : {-1, 0, 4, 8, 12, 1})
        for (const std::size_t srcOffset : {0, 4, 2})
        {
            if (dstOffset < 0 && srcOffset != 0)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "count " << count << ", dst offset " << dstOffset << ", src offset " << srcOffset);
            GuardedFloats src(2 * static_cast<std::size_t>(count), srcOffset);
            src.fill(pairs);
            GuardedFloats separate(static_cast<std::size_t>(count),
                                   dstOffset < 0 ? 0 : static_cast<std::size_t>(dstOffset));
            float* const dst = dstOffset < 0 ? src.data() : separate.data();
            const GuardedFloats& out = dstOffset < 0 ? src : separate;

            ASSERT_EQ(entry(src.data(), dst, count), primStatus::ok);
            for (int k = 0; k < count; ++k)
                check(pairs[2 * k], pairs[2 * k + 1], out.get(static_cast<std::size_t>(k)));
            EXPECT_TRUE(src.guardsIntact() && separate.guardsIntact());
            if (testing::Test::HasFailure())
                return;
        }
}

void expectMagnitudeAndPhaseNearDoublePrecision(SpectrumEntry magnitude, SpectrumEntry phase)
{
    unsigned seed = 11;
    for (const int count : complexCounts())
    {
        const std::vector<float> pairs = normalComponents(2 * static_cast<std::size_t>(count), seed++);
        runOverLayouts(magnitude, pairs, count,
                       [](float re, float im, float result)
                       {
                           const double reference = std::hypot(static_cast<double>(re), static_cast<double>(im));
                           ASSERT_NEAR(result, reference, magnitudeRelativeTolerance * reference)
                               << "of (" << re << ", " << im << ")";
                       });
        runOverLayouts(
            phase, pairs, count,
            [](float re, float im, float result)
            {
                ASSERT_NEAR(result, std::atan2(static_cast<double>(im), static_cast<double>(re)), phaseTolerance)
                    << "of (" << re << ", " << im << ")";
            });
        if (testing::Test::HasFailure())
            return;
    }
}

// Specials in every position of peels, groups and padded tails: the same bits as the SSE3 build at
// the same layout (which values share a group of eight depends on the destination's alignment).
void expectTheSse3BuildsBits(SpectrumEntry magnitude, SpectrumEntry phase)
{
    unsigned seed = 500;
    for (const int count : complexCounts())
        for (const std::size_t dstOffset : {0, 4, 8, 12, 1})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << ", dst offset " << dstOffset);
            const std::size_t size = static_cast<std::size_t>(count);
            const std::vector<float> pairs = mixedValues(2 * size, seed++);
            for (const auto& [mine, reference] :
                 {std::pair{magnitude, primitivesSse3.magnitude}, std::pair{phase, primitivesSse3.phase}})
            {
                GuardedFloats expected(size, dstOffset), result(size, dstOffset);
                ASSERT_EQ(reference(pairs.data(), expected.data(), count), primStatus::ok);
                ASSERT_EQ(mine(pairs.data(), result.data(), count), primStatus::ok);
                for (std::size_t k = 0; k < size; ++k)
                    ASSERT_EQ(bits(result.get(k)), bits(expected.get(k)))
                        << "of (" << pairs[2 * k] << ", " << pairs[2 * k + 1] << ")";
                ASSERT_TRUE(result.guardsIntact());
            }
        }
}

// Of a NaN in both parts, the real part's payload, at every place in peels, groups and padded tails:
// the sum of squares takes the real part's square as its first operand in every build.
void expectTheRealPartsNan(SpectrumEntry magnitude)
{
    for (const int count : complexCounts())
        for (const std::size_t dstOffset : {0, 4, 8, 12, 1})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << ", dst offset " << dstOffset);
            const std::size_t size = static_cast<std::size_t>(count);
            std::vector<float> pairs(2 * size);
            for (std::size_t k = 0; k < size; ++k)
            {
                pairs[2 * k] = fromBits(0x7FC00001u + static_cast<std::uint32_t>(k));
                pairs[2 * k + 1] = fromBits(0xFFC10000u + static_cast<std::uint32_t>(k));
            }
            GuardedFloats result(size, dstOffset);
            ASSERT_EQ(magnitude(pairs.data(), result.data(), count), primStatus::ok);
            for (std::size_t k = 0; k < size; ++k)
                ASSERT_EQ(bits(result.get(k)), bits(pairs[2 * k])) << "element " << k;
            ASSERT_TRUE(result.guardsIntact());
        }
}

class ComplexSpectrum : public PerBuild
{
};

TEST_P(ComplexSpectrum, MagnitudeAndPhaseMatchDoublePrecisionAtEveryLayout)
{
    expectMagnitudeAndPhaseNearDoublePrecision(build().magnitude, build().phase);
}

TEST_P(ComplexSpectrum, MagnitudeAndPhaseAgreeWithTheSse3BuildToTheBit)
{
    expectTheSse3BuildsBits(build().magnitude, build().phase);
}

TEST_P(ComplexSpectrum, MagnitudeOfTwoNansIsTheRealPart)
{
    expectTheRealPartsNan(build().magnitude);
}

// The complex dispatch's SSE2 magnitude and phase: the same checks, and the SSE3 build's bits
// wherever both run (two NaNs summed keep the payload the horizontal add keeps).
TEST(ComplexSpectrumSse2, MatchesDoublePrecisionAndTheSse3BuildsBits)
{
    expectMagnitudeAndPhaseNearDoublePrecision(vecMagnitude_SSE2, vecPhase_SSE2);
    expectTheRealPartsNan(vecMagnitude_SSE2);
    if (tvrfChooseLevel(-1) < cpuLevelSse3)
        GTEST_SKIP() << "this processor cannot run the SSE3 build to compare with";
    expectTheSse3BuildsBits(vecMagnitude_SSE2, vecPhase_SSE2);
}

TEST(ComplexSpectrumSse2, ErrorsWriteNothing)
{
    const float src[2] = {3, 4};
    for (const SpectrumEntry entry : {vecMagnitude_SSE2, vecPhase_SSE2})
    {
        float dst[1] = {-7};
        EXPECT_EQ(entry(nullptr, dst, 1), primStatus::nullPointer);
        EXPECT_EQ(entry(src, nullptr, 1), primStatus::nullPointer);
        EXPECT_EQ(entry(src, dst, 0), primStatus::badSize);
        EXPECT_EQ(dst[0], -7.0f);
    }
}

// Each product rounded, then the sum or difference rounded: exact in double, then rounded once.
float productDifference(float a, float b, float c, float d, double sign)
{
    const double ab = static_cast<float>(static_cast<double>(a) * b);
    const double cd = static_cast<float>(static_cast<double>(c) * d);
    return static_cast<float>(ab + sign * cd);
}

TEST_P(ComplexSpectrum, PackedMultiplyMatchesTheExactReference)
{
    unsigned seed = 900;
    std::vector<int> lengths;
    for (int n = 1; n <= 40; ++n)
        lengths.push_back(n);
    lengths.push_back(1001);
    lengths.push_back(1024);
    for (const int n : lengths)
        for (const std::size_t dstOffset : {0, 4, 8, 1})
            for (const std::size_t srcOffset : {0, 12, 3})
            {
                SCOPED_TRACE(testing::Message()
                             << "n " << n << ", dst offset " << dstOffset << ", src offset " << srcOffset);
                const std::size_t size = static_cast<std::size_t>(n);
                GuardedFloats src(size, srcOffset), dst(size, dstOffset);
                src.fill(mixedValues(size, seed++));
                dst.fill(mixedValues(size, seed++));
                const std::vector<float> s = src.values(), d = dst.values();
                ASSERT_EQ(build().mulPackedSpectrum(src.data(), dst.data(), n), primStatus::ok);

                std::vector<float> expected = d;
                expected[0] = static_cast<float>(static_cast<double>(s[0]) * d[0]);
                std::size_t first = 1;
                if (n % 2 == 0)
                {
                    expected[1] = static_cast<float>(static_cast<double>(s[1]) * d[1]);
                    first = 2;
                }
                for (std::size_t i = first; i + 1 < size; i += 2)
                {
                    expected[i] = productDifference(s[i], d[i], s[i + 1], d[i + 1], -1.0);
                    expected[i + 1] = productDifference(s[i + 1], d[i], s[i], d[i + 1], 1.0);
                }
                for (std::size_t i = 0; i < size; ++i)
                    ASSERT_TRUE(sameResult(dst.get(i), expected[i], true))
                        << i << ": " << dst.get(i) << ", expected " << expected[i];
                for (std::size_t i = 0; i < size; ++i)
                    ASSERT_EQ(bits(src.get(i)), bits(s[i])) << "source changed at " << i;
                ASSERT_TRUE(src.guardsIntact() && dst.guardsIntact());
            }
}

INSTANTIATE_TEST_SUITE_P(Builds, ComplexSpectrum, testing::ValuesIn(buildCases), buildName);

// Entry 5 of the complex dispatch's add and subtract: the same exact sums as entry 0.
TEST(ComplexPairEntriesAvx, ExactAtEveryLayoutAndErrorsWriteNothing)
{
    if (tvrfChooseLevel(-1) < cpuLevelAvx)
        GTEST_SKIP() << "this processor cannot run the AVX build";
    unsigned seed = 77;
    for (int count = 1; count <= 40; ++count)
        for (const std::size_t dstOffset : {0, 4, 20, 1})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << ", dst offset " << dstOffset);
            const std::size_t n = 2 * static_cast<std::size_t>(count);
            GuardedFloats a(n, 8), b(n, 4), sum(n, dstOffset), difference(n, dstOffset);
            a.fill(mixedValues(n, seed++));
            b.fill(mixedValues(n, seed++));
            ASSERT_EQ(complexAddEntry_AVX(a.data(), b.data(), sum.data(), count), primStatus::ok);
            ASSERT_EQ(complexSubEntry_AVX(a.data(), b.data(), difference.data(), count), primStatus::ok);
            for (std::size_t i = 0; i < n; ++i)
            {
                const double x = a.get(i), y = b.get(i);
                ASSERT_TRUE(sameResult(sum.get(i), static_cast<float>(x + y), true)) << i;
                ASSERT_TRUE(sameResult(difference.get(i), static_cast<float>(y - x), true)) << i;
            }
            ASSERT_TRUE(sum.guardsIntact() && difference.guardsIntact());
        }

    GuardedFloats out(4, 0);
    const float in[4] = {1, 2, 3, 4};
    EXPECT_EQ(complexAddEntry_AVX(in, in, out.data(), 0), primStatus::badSize);
    EXPECT_EQ(complexAddEntry_AVX(nullptr, in, out.data(), 0), primStatus::badSize); // the count comes first
    EXPECT_EQ(complexSubEntry_AVX(in, in, out.data(), INT_MAX / 2 + 1), primStatus::badSize);
    EXPECT_EQ(complexSubEntry_AVX(in, nullptr, out.data(), 2), primStatus::nullPointer);
    EXPECT_TRUE(out.guardsIntact());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bits(out.get(i)), 0xA5A5A5A5u);
}
} // namespace
