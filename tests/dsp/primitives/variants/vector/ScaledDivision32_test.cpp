// Scaled division of 32-bit dividends by 32-bit and 16-bit divisors in the SSE4.1 and SSE3 builds,
// against exact fractions rounded here in the caller's mode: every length and alignment, zero
// divisors in every position, a large seeded sample with the extremes under every caller's mode,
// every 16-bit divisor with exact and inexact quotients, and scale factors far outside the usable
// range. Every element is exactly rounded, in blocks as well as alone.

#include "ScaledDivisionReference.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace scaled_division32_test
{
using namespace vectorVariantHarness;
using namespace scaledDivisionReference;

using DivideI32 = std::int32_t (*)(const std::int32_t*, const std::int32_t*, std::int32_t*, std::int32_t, std::int32_t);
using DivideI32ByI16 = std::int32_t (*)(const std::int16_t*, const std::int32_t*, std::int16_t*, std::int32_t,
                                        std::int32_t);

constexpr std::int64_t i32Min = INT32_MIN;
constexpr std::int64_t i32Max = INT32_MAX;

// Divisors with zeros and the small values where quotients are large, dividends with the extremes.
template <class D>
std::vector<D> divisorsWithZeros(std::size_t n, unsigned seed)
{
    std::vector<D> v = mixedIntegers<D>(n, seed);
    std::mt19937 engine(seed + 1);
    for (D& d : v)
        if (engine() % 8 == 0)
            d = static_cast<D>(static_cast<int>(engine() % 7) - 3);
    return v;
}

bool anyZero(const auto* divisors, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (divisors[i] == 0)
            return true;
    return false;
}

// Scale factors where the double quotient is provably exactly rounded, the edges of the usable
// range, and values outside it.
const std::vector<int>& sampleScaleFactors()
{
    static const std::vector<int> factors = {0,    1,       2,   7,   16,    31,    32,    40,     -1,
                                             -2,   -9,      -16, -21, 63,    64,    65,    1022,   1023,
                                             5000, INT_MAX, -64, -65, -1023, -1024, -5000, INT_MIN};
    return factors;
}

class ScaledDivisionI32 : public PerKernel<DivideI32>
{
};

TEST_P(ScaledDivisionI32, EveryLayoutIsExactAndReportsZeroDivisors)
{
    const std::vector<std::int32_t> divisors = divisorsWithZeros<std::int32_t>(longestLength(), 31);
    const std::vector<std::int32_t> dividends = mixedIntegers<std::int32_t>(longestLength(), 32);
    for (const int sf : {0, 5, -5})
        forEveryLayout<std::int32_t>(
            sizeof(std::int32_t),
            [&](std::int32_t* dst, const Layout& layout)
            {
                auto d = sourceArray(divisors, layout);
                auto y = sourceArray(dividends, layout);
                const std::int32_t zeroSeen =
                    kernel()(d.data(), y.data(), dst, static_cast<std::int32_t>(layout.n), sf);
                EXPECT_EQ(zeroSeen, anyZero(divisors.data(), layout.n) ? 1 : 0) << layout.n << " elements";
            },
            [&](std::size_t i, std::int32_t got)
            { return exactly(got, dividends[i], divisors[i], sf, i32Min, i32Max); });
}

// 4096 seeded pairs with the extremes at every sample factor, under every mode a caller may have
// set; the mode is also put back as found.
TEST_P(ScaledDivisionI32, SeededSampleIsExactInEveryCallersMode)
{
    const std::vector<std::int32_t> divisors = divisorsWithZeros<std::int32_t>(4096, 33);
    const std::vector<std::int32_t> dividends = mixedIntegers<std::int32_t>(4096, 34);
    std::vector<std::int32_t> got(divisors.size());
    for (const unsigned word : callerControlWords())
        for (const int sf : sampleScaleFactors())
        {
            unsigned after = 0;
            withControlWord(word,
                            [&]
                            {
                                kernel()(divisors.data(), dividends.data(), got.data(),
                                         static_cast<std::int32_t>(got.size()), sf);
                                after = _mm_getcsr() & ~0x3Fu;
                            });
            ASSERT_EQ(after, word) << std::hex << "MXCSR set to " << word;
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_TRUE(exactly(got[i], dividends[i], divisors[i], sf, i32Min, i32Max, roundingOf(word)))
                    << "MXCSR " << std::hex << word;
        }
}

TEST_P(ScaledDivisionI32, WorkedValues)
{
    struct Case
    {
        std::int32_t divisor, dividend;
        int sf;
        std::int32_t expected;
    };
    const Case cases[] = {
        {3, 7, 0, 2},
        {0, -5, 0, INT32_MIN},
        {0, 0, 0, 0},
        {-1, INT32_MIN, 0, INT32_MAX},
        {1, 5, 1, 2},
        {1, 7, 1, 4},
        {1, 1 << 30, -1, INT32_MAX},
        {0, 5, 0, INT32_MAX},
        {2, -3, 0, -2},
        {INT32_MIN, INT32_MIN, 0, 1},
    };
    for (const Case& c : cases)
        for (const std::size_t offset : {0, 4}) // the single element and the pair path
        {
            Guarded<std::int32_t> dst(2, offset);
            const std::int32_t d[2] = {c.divisor, c.divisor};
            const std::int32_t y[2] = {c.dividend, c.dividend};
            const std::int32_t zeroSeen = kernel()(d, y, dst.data(), 2, c.sf);
            EXPECT_EQ(dst[0], c.expected) << c.dividend << " / " << c.divisor << " at scale factor " << c.sf;
            EXPECT_EQ(dst[1], c.expected) << c.dividend << " / " << c.divisor << " at scale factor " << c.sf;
            EXPECT_EQ(zeroSeen, c.divisor == 0 ? 1 : 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledDivisionI32, testing::ValuesIn(VARIANT_CASES(divKernel_I32_Scaled)),
                         caseName<DivideI32>);

class ScaledDivisionI32ByI16 : public PerKernel<DivideI32ByI16>
{
};

TEST_P(ScaledDivisionI32ByI16, EveryLayoutAndZeroDivisorsInEveryPosition)
{
    const std::vector<std::int16_t> divisors = divisorsWithZeros<std::int16_t>(longestLength(), 35);
    const std::vector<std::int32_t> dividends = mixedIntegers<std::int32_t>(longestLength(), 36);
    for (const int sf : {0, 3, -3, 20})
    {
        forEveryLayout<std::int16_t>(
            sizeof(std::int32_t),
            [&](std::int16_t* out, const Layout& layout)
            {
                auto d = sourceArray(divisors, layout);
                auto y = sourceArray(dividends, layout);
                const std::int32_t zeroSeen =
                    kernel()(d.data(), y.data(), out, static_cast<std::int32_t>(layout.n), sf);
                EXPECT_EQ(zeroSeen != 0, anyZero(divisors.data(), layout.n)) << layout.n << " elements";
            },
            [&](std::size_t i, std::int16_t got)
            { return exactly(got, dividends[i], divisors[i], sf, -32768, 32767); });
    }
}

// Every 16-bit divisor, once with a seeded dividend and once with a multiple of it (an exact
// quotient, which a directed mode must keep), in blocks and alone, at factors around the two
// variants' edge and outside the usable range, and under every caller's mode.
TEST_P(ScaledDivisionI32ByI16, EveryDivisorInEveryCallersMode)
{
    std::vector<std::int16_t> divisors;
    for (int d = -32768; d <= 32767; ++d)
        for (int k = 0; k < 2; ++k)
            divisors.push_back(static_cast<std::int16_t>(d));
    std::vector<std::int32_t> dividends = mixedIntegers<std::int32_t>(divisors.size(), 37);
    std::mt19937 engine(38);
    for (std::size_t i = 1; i < dividends.size(); i += 2)
        dividends[i] = divisors[i] * static_cast<std::int32_t>(engine() % 65536 - 32768);
    Guarded<std::int16_t> blocks(divisors.size(), 0);
    Guarded<std::int16_t> alone(1, 2);
    for (const unsigned word : callerControlWords())
    {
        const Rounding mode = roundingOf(word);
        const bool defaultWord = word == callerControlWords().front();
        for (const int sf : defaultWord ? std::vector<int>{0, 1, -1, 15, 16, -16, 31, 64, 1000, INT_MAX, -1023, INT_MIN}
                                        : std::vector<int>{0, 2, -2})
        {
            withControlWord(word,
                            [&] {
                                kernel()(divisors.data(), dividends.data(), blocks.data(),
                                         static_cast<std::int32_t>(divisors.size()), sf);
                            });
            for (std::size_t i = 0; i < divisors.size(); ++i)
            {
                ASSERT_TRUE(exactly(blocks[i], dividends[i], divisors[i], sf, -32768, 32767, mode))
                    << "MXCSR " << std::hex << word;
                if (i % 8 != 0)
                    continue;
                withControlWord(word, [&] { kernel()(&divisors[i], &dividends[i], alone.data(), 1, sf); });
                ASSERT_TRUE(exactly(alone[0], dividends[i], divisors[i], sf, -32768, 32767, mode))
                    << "MXCSR " << std::hex << word;
            }
        }
    }
    ASSERT_TRUE(blocks.guardsIntact());
    ASSERT_TRUE(alone.guardsIntact());
}

TEST_P(ScaledDivisionI32ByI16, WorkedValues)
{
    struct Case
    {
        std::int16_t divisor;
        std::int32_t dividend;
        int sf;
        std::int16_t expected;
    };
    const Case cases[] = {
        {3, 100000, 0, 32767}, {3, -100000, 0, -32768},   {0, 5, 0, 32767}, {0, -5, 0, -32768}, {0, 0, 0, 0},
        {1, 10, 2, 2},         {-1, INT32_MIN, 20, 2048}, {7, 22, -1, 6},   {1, 3, 1, 2},
    };
    for (const Case& c : cases)
        for (const std::size_t offset : {0, 2}) // a block of four and single elements
        {
            Guarded<std::int16_t> dst(4, offset);
            const std::int16_t d[4] = {c.divisor, c.divisor, c.divisor, c.divisor};
            const std::int32_t y[4] = {c.dividend, c.dividend, c.dividend, c.dividend};
            const std::int32_t zeroSeen = kernel()(d, y, dst.data(), 4, c.sf);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(dst[i], c.expected) << c.dividend << " / " << c.divisor << " at scale factor " << c.sf;
            EXPECT_EQ(zeroSeen != 0, c.divisor == 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledDivisionI32ByI16,
                         testing::ValuesIn(VARIANT_CASES(divKernel_I32I16toI16_Scaled)), caseName<DivideI32ByI16>);
} // namespace scaled_division32_test
