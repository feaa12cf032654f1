// Principal square roots of complex 16-bit integers in both builds: the unscaled kernel against an
// exact integer reference, the two scaled kernels against long double roots rounded to nearest
// even at every scale factor, the worked values, and the caller's rounding mode and control word.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace complex_sqrt_i16_test
{
using namespace vectorVariantHarness;

struct PairI16
{
    std::int16_t re, im;
};

using UnscaledRoot = void (*)(const std::int16_t*, std::int16_t*, std::int32_t);
using ScaledRoot = void (*)(const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);

// floor(sqrt(w)), exact.
std::uint64_t floorRoot(std::uint64_t w)
{
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(w)));
    while (r * r > w)
        --r;
    while ((r + 1) * (r + 1) <= w)
        ++r;
    return r;
}

// sqrt(w) rounded to the nearest integer (no integer lies on a tie).
std::int64_t nearestRoot(std::uint64_t w)
{
    const std::uint64_t r = floorRoot(w);
    return static_cast<std::int64_t>(w > r * r + r ? r + 1 : r);
}

PairI16 unscaledRoot(PairI16 z)
{
    const std::int64_t q = std::min<std::int64_t>(std::int64_t{z.re} * z.re + std::int64_t{z.im} * z.im, INT32_MAX);
    const std::int64_t A = nearestRoot(static_cast<std::uint64_t>(q));
    const auto real = nearestRoot(static_cast<std::uint64_t>((A + z.re + 1) / 2));
    const auto imag = nearestRoot(static_cast<std::uint64_t>((A - z.re + 1) / 2));
    return {static_cast<std::int16_t>(real), static_cast<std::int16_t>(z.im < 0 ? -imag : imag)};
}

// Every pair with a real part of every value and a few imaginary parts, then random pairs.
std::vector<PairI16> pairSweep(std::initializer_list<std::int16_t> imaginaryParts, std::size_t randomCount,
                               unsigned seed)
{
    std::vector<PairI16> pairs;
    for (const std::int16_t im : imaginaryParts)
        for (int re = -32768; re <= 32767; ++re)
            pairs.push_back({static_cast<std::int16_t>(re), im});
    const std::vector<std::int16_t> parts = mixedIntegers<std::int16_t>(2 * randomCount, seed);
    for (std::size_t i = 0; i < randomCount; ++i)
        pairs.push_back({parts[2 * i], parts[2 * i + 1]});
    return pairs;
}

const std::int16_t* partsOf(const PairI16* p)
{
    return reinterpret_cast<const std::int16_t*>(p);
}

std::int16_t* partsOf(PairI16* p)
{
    return reinterpret_cast<std::int16_t*>(p);
}

testing::AssertionResult samePair(PairI16 z, PairI16 got, PairI16 expected)
{
    if (got.re == expected.re && got.im == expected.im)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "root of " << z.re << " + " << z.im << "i came out as " << got.re << " + "
                                       << got.im << "i, not " << expected.re << " + " << expected.im << "i";
}

class ComplexSqrtI16Unscaled : public PerKernel<UnscaledRoot>
{
};

TEST_P(ComplexSqrtI16Unscaled, EveryLayoutMatchesTheIntegerReference)
{
    const std::vector<PairI16> pairs = pairSweep({}, longestLength(), 91);
    forEveryLayout<PairI16>(
        sizeof(PairI16),
        [&](PairI16* dst, const Layout& layout)
        {
            auto src = sourceArray(pairs, layout);
            kernel()(partsOf(src.data()), partsOf(dst), static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, PairI16 got) { return samePair(pairs[i], got, unscaledRoot(pairs[i])); });
}

// Every real part against the imaginary parts that matter most (0, the smallest, the extremes).
TEST_P(ComplexSqrtI16Unscaled, EveryRealPartMatchesTheIntegerReference)
{
    const std::vector<PairI16> pairs = pairSweep({0, 1, -1, 181, -32768, 32767}, 1 << 16, 92);
    std::vector<PairI16> got(pairs.size());
    kernel()(partsOf(pairs.data()), partsOf(got.data()), static_cast<std::int32_t>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i)
        ASSERT_TRUE(samePair(pairs[i], got[i], unscaledRoot(pairs[i])));
}

TEST_P(ComplexSqrtI16Unscaled, WorkedValues)
{
    const PairI16 in[] = {{4, 0}, {-4, 0}, {0, 2}, {3, -4}, {0, 0}, {-32768, -32768}, {2, 0}};
    const PairI16 out[] = {{2, 0}, {0, 2}, {1, 1}, {2, -1}, {0, 0}, {82, -199}, {1, 0}};
    PairI16 got[7];
    kernel()(partsOf(in), partsOf(got), 7);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(samePair(in[i], got[i], out[i]));
}

TEST_P(ComplexSqrtI16Unscaled, LeavesTheControlWordAsFound)
{
    const std::vector<PairI16> pairs = pairSweep({}, 37, 93);
    std::vector<PairI16> got(pairs.size());
    for (const std::int32_t n : {1, 3, 37})
        expectControlWordKept([&] { kernel()(partsOf(pairs.data()), partsOf(got.data()), n); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, ComplexSqrtI16Unscaled, testing::ValuesIn(VARIANT_CASES(complexSqrtKernel_CI16)),
                         caseName<UnscaledRoot>);

// One part of a scaled root: the true value sqrt(base / 2) 2^-sf (base = |z| +- re), and how far
// the kernel's double arithmetic may be off it: a few units of 2^-53 relative, plus, where base
// cancels (|z| - |re| small), the rounding of |z| carried into it.
struct TruePart
{
    long double value;
    long double slack;
};

TruePart truePart(long double base, long double magnitude, int sf)
{
    const long double value = std::ldexp(std::sqrt(base / 2), -std::clamp(sf, -200, 200));
    const long double cancellation = base > 0 ? 0x1p-51L * magnitude / base : 0;
    return {value, value * (cancellation + 0x1p-48L)};
}

// The value rounded to nearest even and saturated; within `slack` of a tie either neighbour.
bool acceptable(std::int16_t got, TruePart part, bool negative)
{
    const auto rounded = [negative](long double v)
    {
        const long double r = std::nearbyint(negative ? -v : v);
        return static_cast<std::int16_t>(std::clamp(r, -32768.0L, 32767.0L));
    };
    if (got == rounded(part.value))
        return true;
    const long double tie = std::floor(part.value) + 0.5L;
    return std::fabs(part.value - tie) <= part.slack && (got == rounded(tie - 0.5L) || got == rounded(tie + 0.5L));
}

testing::AssertionResult scaledRootOf(PairI16 z, int sf, PairI16 got)
{
    const long double magnitude =
        std::sqrt(static_cast<long double>(std::int64_t{z.re} * z.re + std::int64_t{z.im} * z.im));
    const TruePart real = truePart(magnitude + z.re, magnitude, sf);
    const TruePart imag = truePart(magnitude - z.re, magnitude, sf);
    if (acceptable(got.re, real, false) && acceptable(got.im, imag, z.im < 0))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "root of " << z.re << " + " << z.im << "i at scale factor " << sf
                                       << " came out as " << got.re << " + " << got.im << "i, the true one being "
                                       << static_cast<double>(real.value) << " + " << (z.im < 0 ? "-" : "")
                                       << static_cast<double>(imag.value) << "i";
}

class ComplexSqrtI16Scaled : public PerKernel<ScaledRoot>
{
};

TEST_P(ComplexSqrtI16Scaled, EveryLayoutNearestToTheTrueRoots)
{
    const std::vector<PairI16> pairs = pairSweep({}, longestLength(), 94);
    for (const int sf : {0, -5, 4})
        forEveryLayout<PairI16>(
            sizeof(PairI16),
            [&](PairI16* dst, const Layout& layout)
            {
                auto src = sourceArray(pairs, layout);
                kernel()(partsOf(src.data()), partsOf(dst), static_cast<std::int32_t>(layout.n), sf);
            },
            [&](std::size_t i, PairI16 got) { return scaledRootOf(pairs[i], sf, got); });
}

// Every scale factor that gives results of more than one value, and far beyond both ends, where
// the results must still be the saturated or vanishing true ones: random pairs at each, and every
// real part (imaginary parts 0 and 1, where the roots cancel most) at the edges.
TEST_P(ComplexSqrtI16Scaled, EveryScaleFactorNearestToTheTrueRoots)
{
    const std::vector<PairI16> sample = pairSweep({}, 2048, 95);
    const std::vector<PairI16> sweep = pairSweep({0, 1}, 0, 95);
    std::vector<int> factors = {INT_MIN, -100000, -600, 600, 100000, INT_MAX};
    for (int sf = -32; sf <= 20; ++sf)
        factors.push_back(sf);
    for (const int sf : factors)
    {
        const bool edge = sf == 0 || sf == 1 || sf == -23;
        const std::vector<PairI16>& pairs = edge ? sweep : sample;
        std::vector<PairI16> got(pairs.size());
        kernel()(partsOf(pairs.data()), partsOf(got.data()), static_cast<std::int32_t>(pairs.size()), sf);
        for (std::size_t i = 0; i < pairs.size(); ++i)
            ASSERT_TRUE(scaledRootOf(pairs[i], sf, got[i]));
    }
}

TEST_P(ComplexSqrtI16Scaled, WorkedValues)
{
    struct Case
    {
        PairI16 in;
        int sf;
        PairI16 out;
    };
    const Case cases[] = {
        {{4, 0}, 0, {2, 0}},
        {{-4, 0}, 0, {0, 2}},
        {{0, 2}, 0, {1, 1}},
        {{3, -4}, 0, {2, -1}},
        {{0, 0}, 0, {0, 0}},
        {{-32768, -32768}, 0, {82, -199}},
        {{-32768, -32768}, 1, {41, -99}},
        {{32767, 0}, -8, {32767, 0}},
        {{1, 0}, 1, {0, 0}},
        {{0, 0}, -40, {0, 0}},
        {{-1, 0}, -40, {0, 32767}},
    };
    for (const Case& c : cases)
    {
        PairI16 got{-1, -1};
        kernel()(partsOf(&c.in), partsOf(&got), 1, c.sf);
        EXPECT_TRUE(samePair(c.in, got, c.out)) << "scale factor " << c.sf;
    }
}

// 1 + 0i at scale factor 1 is exactly 0.5: the caller's rounding decides; the mode is left as found.
TEST_P(ComplexSqrtI16Scaled, RoundsInTheCallersModeAndKeepsIt)
{
    const PairI16 half[] = {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
    for (const unsigned word : callerControlWords())
    {
        PairI16 got[5];
        withControlWord(word, [&] { kernel()(partsOf(half), partsOf(got), 5, 1); });
        const std::int16_t expected = (word & _MM_ROUND_MASK) == _MM_ROUND_UP ? 1 : 0;
        for (const PairI16 w : got)
            EXPECT_EQ(w.re, expected) << std::hex << word;
    }
    const std::vector<PairI16> pairs = pairSweep({}, 37, 96);
    std::vector<PairI16> got(pairs.size());
    for (const int sf : {0, 3, -30, 40})
        expectControlWordKept([&] { kernel()(partsOf(pairs.data()), partsOf(got.data()), 37, sf); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, ComplexSqrtI16Scaled,
                         testing::ValuesIn(concatenatedCases({VARIANT_CASES(complexSqrtKernel_CI16_Scaled),
                                                              VARIANT_CASES(complexSqrtKernel_CI16_ScaledQuotient)})),
                         caseName<ScaledRoot>);
} // namespace complex_sqrt_i16_test
