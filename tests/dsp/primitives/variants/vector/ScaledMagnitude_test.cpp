// Scaled integer magnitudes of 16-bit and 32-bit pairs in every build: exactly rounded and
// saturated, against integer and double references computed here.

#include "AlignmentPairs.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// round(sqrt(s) 2^-sf), ties to even, capped: exact, in 128-bit integers. The root is the square
// root of num / den with s 4^k over 1 (sf = -k) or s over 4^sf.
std::int64_t exactScaledRoot(std::uint64_t s, int sf, std::int64_t cap)
{
    if (sf > 40)
        return 0;
    if (sf < -40)
        return s == 0 ? 0 : cap;
    using Wide = unsigned __int128;
    const Wide num = sf < 0 ? Wide{s} << (-2 * sf) : Wide{s};
    const Wide den = sf > 0 ? Wide{1} << (2 * sf) : Wide{1};
    auto q = static_cast<Wide>(std::sqrt(static_cast<long double>(num) / static_cast<long double>(den)));
    while ((q + 1) * (q + 1) * den <= num)
        ++q;
    while (q > 0 && q * q * den > num)
        --q;
    // Above q + 1/2 when (2q + 1)^2 den < 4 num; on it exactly, to the even neighbour.
    const Wide twice = 2 * q + 1;
    const Wide left = twice * twice * den;
    if (left < 4 * num || (left == 4 * num && q % 2 == 1))
        ++q;
    return q > static_cast<Wide>(cap) ? cap : static_cast<std::int64_t>(q);
}

std::int16_t expectedInt16(std::int16_t re, std::int16_t im, int sf)
{
    const std::uint64_t s = static_cast<std::uint64_t>(std::int64_t{re} * re + std::int64_t{im} * im);
    return static_cast<std::int16_t>(exactScaledRoot(s, sf, 32767));
}

using ScaledPairsI16 = void (*)(const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);
using ScaledSplitI16 = void (*)(const std::int16_t*, const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);
using ScaledPairsI32 = void (*)(const std::int32_t*, std::int32_t*, std::int32_t, std::int32_t);

// Both 16-bit kernels behind one call on pairs, so that one table of checks covers them.
struct Int16Kernel
{
    ScaledPairsI16 interleaved;
    ScaledSplitI16 split;

    void operator()(const std::vector<std::int16_t>& pairs, std::int16_t* dst, std::size_t n, int sf) const
    {
        if (interleaved != nullptr)
            return interleaved(pairs.data(), dst, static_cast<std::int32_t>(n), sf);
        std::vector<std::int16_t> re(n), im(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            re[i] = pairs[2 * i];
            im[i] = pairs[2 * i + 1];
        }
        split(re.data(), im.data(), dst, static_cast<std::int32_t>(n), sf);
    }
};

// Per build, the interleaved kernel's row, then the split one's.
std::vector<KernelCase<Int16Kernel>> int16MagnitudeRows()
{
    std::vector<KernelCase<Int16Kernel>> rows;
    for (const auto& interleaved : VARIANT_CASES(magnitudeKernel_CI16_Scaled))
    {
        rows.push_back({interleaved.name, interleaved.build, {interleaved.kernel, nullptr}});
        rows.push_back({"magnitudeKernel_I16_Split_Scaled",
                        interleaved.build,
                        {nullptr, VARIANT_IN(magnitudeKernel_I16_Split_Scaled, interleaved.build)}});
    }
    return rows;
}

const std::vector<KernelCase<Int16Kernel>> int16MagnitudeKernels = int16MagnitudeRows();

class ScaledInt16Magnitude : public PerKernel<Int16Kernel>
{
};

// Every scale factor's loops see every length and alignment; the interleaved kernel reads its
// source at the layout, the split one its two arrays.
TEST_P(ScaledInt16Magnitude, EveryLayoutAtEachSignClass)
{
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(2 * longestLength(), 21);
    for (const int sf : {0, 3, -3})
    {
        std::vector<std::int16_t> expected(longestLength());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = expectedInt16(pairs[2 * i], pairs[2 * i + 1], sf);
        forEveryLayout<std::int16_t>(
            2 * sizeof(std::int16_t),
            [&](std::int16_t* dst, const Layout& layout)
            {
                const Int16Kernel k = kernel();
                if (k.interleaved != nullptr)
                {
                    auto src = sourceArray(pairs, layout, 2);
                    return k.interleaved(src.data(), dst, static_cast<std::int32_t>(layout.n), sf);
                }
                std::vector<std::int16_t> reValues(layout.n), imValues(layout.n);
                for (std::size_t i = 0; i < layout.n; ++i)
                {
                    reValues[i] = pairs[2 * i];
                    imValues[i] = pairs[2 * i + 1];
                }
                auto re = sourceArray(reValues, layout);
                auto im = sourceArray(imValues, layout);
                k.split(re.data(), im.data(), dst, static_cast<std::int32_t>(layout.n), sf);
            },
            [&](std::size_t i, std::int16_t got) { return sameInteger(got, expected[i]); });
    }
}

// Every source alignment in steps of 2 bytes against every destination alignment, in each sign
// class. The split kernel's imaginary parts lie 2 bytes
// further than its real parts, so that either array may be the one the head aligns.
TEST_P(ScaledInt16Magnitude, EveryAlignmentPairAtEachSignClass)
{
    std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(2 * 131, 25);
    for (const std::size_t zero : {5, 6, 30}) // blocks with zero and wrapped sums, and blocks without
        pairs[2 * zero] = pairs[2 * zero + 1] = 0;
    pairs[2 * 21] = pairs[2 * 21 + 1] = -32768;
    for (const int sf : {0, 3, -3})
    {
        SCOPED_TRACE(sf);
        forEveryAlignmentPair<std::int16_t>(
            Sources::everyAlignment, sizeof(std::int16_t),
            [&](std::int16_t* dst, const Layout& layout)
            {
                const Int16Kernel k = kernel();
                if (k.interleaved != nullptr)
                {
                    auto src = sourceArray(pairs, layout, 2);
                    return k.interleaved(src.data(), dst, static_cast<std::int32_t>(layout.n), sf);
                }
                Guarded<std::int16_t> re(layout.n, layout.sourceOffset), im(layout.n, layout.sourceOffset + 2);
                for (std::size_t i = 0; i < layout.n; ++i)
                {
                    re[i] = pairs[2 * i];
                    im[i] = pairs[2 * i + 1];
                }
                k.split(re.data(), im.data(), dst, static_cast<std::int32_t>(layout.n), sf);
            },
            [&](std::size_t i, std::int16_t got)
            { return sameInteger(got, expectedInt16(pairs[2 * i], pairs[2 * i + 1], sf)); });
    }
}

// Pairs for one scale factor: random ones, and for the factors around the sign classes' edges (or
// every factor with MELVORA_VARIANTS_EXHAUSTIVE set) every real part with imaginary part 0 (the
// perfect squares, where the ties lie) and 1. Expected values are computed once per factor.
struct ScaledInt16Table
{
    std::vector<std::int16_t> pairs;
    std::vector<std::int16_t> expected;
};

const ScaledInt16Table& scaledInt16Table(int sf)
{
    static std::map<int, ScaledInt16Table> tables;
    auto [entry, added] = tables.try_emplace(sf);
    ScaledInt16Table& t = entry->second;
    if (!added)
        return t;
    t.pairs = mixedIntegers<std::int16_t>(2 * 2048, 22);
    const bool sweep =
        std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") != nullptr || (sf >= -1 && sf <= 2) || sf == 15 || sf == 16;
    for (int re = -32768; sweep && re <= 32767; ++re)
        for (const std::int16_t im : {0, 1})
        {
            t.pairs.push_back(static_cast<std::int16_t>(re));
            t.pairs.push_back(im);
        }
    for (std::size_t i = 0; i < t.pairs.size(); i += 2)
        t.expected.push_back(expectedInt16(t.pairs[i], t.pairs[i + 1], std::clamp(sf, -100, 100)));
    return t;
}

// Every scale factor, also those far outside any sensible range.
TEST_P(ScaledInt16Magnitude, EveryScaleFactorIsExactlyRounded)
{
    std::vector<int> factors;
    for (int sf = -20; sf <= 20; ++sf)
        factors.push_back(sf);
    for (const int sf : {INT_MIN, -100000, 100000, INT_MAX})
        factors.push_back(sf);
    for (const int sf : factors)
    {
        const ScaledInt16Table& t = scaledInt16Table(sf);
        std::vector<std::int16_t> got(t.expected.size());
        kernel()(t.pairs, got.data(), got.size(), sf);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], t.expected[i])
                << "(" << t.pairs[2 * i] << ", " << t.pairs[2 * i + 1] << ") at scale factor " << sf;
    }
}

TEST_P(ScaledInt16Magnitude, WorkedValues)
{
    struct Case
    {
        std::int16_t re, im;
        int sf;
        std::int16_t expected;
    };
    const Case cases[] = {
        {3, 4, 0, 5},
        {1, 1, 0, 1},
        {2, 2, 0, 3},
        {0, 0, 0, 0},
        {32767, 32767, 0, 32767},
        {-32768, -32768, 0, 32767},
        {3, 0, 1, 2},
        {5, 0, 1, 2},
        {7, 0, 1, 4},
        {1, 0, 1, 0},
        {3, 4, -1, 10},
        {16384, 0, -1, 32767},
        {-32768, 0, 16, 0},
        {-32768, 1, 16, 1},
        {-32768, -32768, 20, 0},
        {0, 1, -16, 32767},
        {0, 0, -16, 0},
    };
    for (const Case& c : cases)
    {
        std::int16_t got = -1;
        kernel()({c.re, c.im}, &got, 1, c.sf);
        EXPECT_EQ(got, c.expected) << "(" << c.re << ", " << c.im << ") at scale factor " << c.sf;
    }
}

TEST_P(ScaledInt16Magnitude, LeavesTheControlWordAsFound)
{
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(74, 23);
    std::vector<std::int16_t> dst(37);
    for (const int sf : {0, 4, -4, 16, -15, 17})
        expectControlWordKept([&] { kernel()(pairs, dst.data(), 37, sf); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledInt16Magnitude, testing::ValuesIn(int16MagnitudeKernels),
                         caseName<Int16Kernel>);

class ScaledInt32Magnitude : public PerKernel<ScaledPairsI32>
{
};

// In double: the products and their sum rounded, the rounded root scaled by the exact power, capped
// and rounded to nearest even.
std::int32_t expectedInt32(std::int32_t re, std::int32_t im, int sf)
{
    const double root = std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im);
    const double scaled = std::ldexp(root, -std::clamp(sf, -5000, 5000));
    return static_cast<std::int32_t>(std::nearbyint(std::min(scaled, 2147483647.0)));
}

TEST_P(ScaledInt32Magnitude, EveryLayoutAndScaleFactor)
{
    const std::vector<std::int32_t> pairs = mixedIntegers<std::int32_t>(2 * longestLength(), 24);
    for (const int sf : {0, 1, -1, 9, -9, 31, 33, -31, 1022, 1023, 1100, -1023, -1024, -1100, INT_MAX, INT_MIN})
    {
        const bool everyLayout = sf == 0 || sf == 9 || sf == -9;
        for (const std::size_t n :
             everyLayout ? std::vector<std::size_t>{} : std::vector<std::size_t>{1, 2, 3, longestLength()})
        {
            std::vector<std::int32_t> got(n);
            kernel()(pairs.data(), got.data(), static_cast<std::int32_t>(n), sf);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(got[i], expectedInt32(pairs[2 * i], pairs[2 * i + 1], sf))
                    << "element " << i << " at scale factor " << sf;
        }
        if (!everyLayout)
            continue;
        forEveryLayout<std::int32_t>(
            2 * sizeof(std::int32_t),
            [&](std::int32_t* dst, const Layout& layout)
            {
                auto src = sourceArray(pairs, layout, 2);
                kernel()(src.data(), dst, static_cast<std::int32_t>(layout.n), sf);
            },
            [&](std::size_t i, std::int32_t got)
            { return sameInteger(got, expectedInt32(pairs[2 * i], pairs[2 * i + 1], sf)); });
    }
}

TEST_P(ScaledInt32Magnitude, RoundsToNearestEvenInEveryCallersModeAndPutsTheModeBack)
{
    const std::int32_t pairs[] = {3, 4, INT32_MIN, INT32_MIN, 5, 0, 0, 0};
    for (const unsigned word : callerControlWords())
    {
        std::int32_t got[4] = {};
        std::int32_t halved[4] = {};
        unsigned after = 0;
        withControlWord(word,
                        [&]
                        {
                            kernel()(pairs, got, 4, 0);
                            kernel()(pairs, halved, 4, 1);
                            after = _mm_getcsr() & ~0x3Fu;
                        });
        EXPECT_EQ(after, word) << std::hex << word;
        EXPECT_EQ(got[0], 5);
        EXPECT_EQ(got[1], 2147483647);
        EXPECT_EQ(got[3], 0);
        EXPECT_EQ(halved[0], 2) << "2.5 goes to even"; // 2.5
        EXPECT_EQ(halved[2], 2) << "2.5 goes to even";
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledInt32Magnitude, testing::ValuesIn(VARIANT_CASES(magnitudeKernel_CI32_Scaled)),
                         caseName<ScaledPairsI32>);
} // namespace
