// Scaled 16-bit and 8-bit division in the SSE4.1 and SSE3 builds against exact fractions rounded
// here: every 8-bit pair, every 16-bit dividend against a structured sample of divisors (every
// pair with MELVORA_VARIANTS_EXHAUSTIVE set), every length and alignment, zero divisors in head,
// block and tail positions, and every caller's mode. Elements divided one at a time are exactly
// rounded; those of estimate blocks may take either candidate where the exact quotient lies on a
// rounding boundary: for 16 bits only an exact half to nearest, for 8 bits any boundary.

#include "ScaledDivisionReference.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <type_traits>
#include <vector>

namespace scaled_division16_test
{
using namespace vectorVariantHarness;
using namespace scaledDivisionReference;

using DivideI16 = std::int32_t (*)(const std::int16_t*, const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);
using DivideU8 = std::int32_t (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t, std::int32_t);

// The leading elements that are divided one at a time until the destination reaches `alignment`.
template <class T>
std::size_t headLength(const T* dst, std::size_t n, std::uintptr_t alignment)
{
    std::size_t head = 0;
    while (head < n && reinterpret_cast<std::uintptr_t>(dst + head) % alignment != 0)
        ++head;
    return head;
}

// Which elements a kernel divides exactly: single elements before the destination reaches
// `alignment` and after the last block of `block`; the others go through the estimate.
struct Paths
{
    bool everyElementExact;
    std::uintptr_t alignment;
    std::size_t block;
    bool blocksExactInDirectedModes; // where only halves to nearest may take the other candidate

    template <class T>
    bool exact(const T* dst, std::size_t i, std::size_t n) const
    {
        if (everyElementExact)
            return true;
        if (block == 0)
            return false;
        const std::size_t head = headLength(dst, n, alignment);
        return i < head || i >= head + (n - head) / block * block;
    }
};

// The I16 builds use different methods: the SSE4.1 one runs every element through the estimate
// (its head and tail as repeated partial blocks), the SSE3 one only its blocks of 8; from sf = -6
// down both divide exactly in double.
Paths pathsOfI16(Build build, int sf)
{
    if (sf <= -6)
        return {true, 16, 8, true};
    return build == Build::sse41 ? Paths{false, 16, 0, true} : Paths{false, 16, 8, true};
}

constexpr Paths pathsOfU8{false, 8, 8, false};

template <class T>
testing::AssertionResult expectedOnPath(const Paths& paths, const T* dst, std::size_t i, std::size_t n, T got,
                                        std::int64_t y, std::int64_t d, int sf, Rounding mode = Rounding::nearest)
{
    constexpr std::int64_t lowest = std::is_signed_v<T> ? -32768 : 0;
    constexpr std::int64_t highest = std::is_signed_v<T> ? 32767 : 255;
    const bool exact = paths.exact(dst, i, n) || (paths.blocksExactInDirectedModes && mode != Rounding::nearest);
    return exact ? exactly(got, y, d, sf, lowest, highest, mode)
                 : nearBoundaryCandidate(got, y, d, sf, lowest, highest, mode);
}

template <class T>
std::vector<T> divisorsWithZeros(std::size_t n, unsigned seed)
{
    std::vector<T> v = mixedIntegers<T>(n, seed);
    std::mt19937 engine(seed + 1);
    for (T& d : v)
        if (engine() % 6 == 0)
            d = static_cast<T>(engine() % 4);
    return v;
}

template <class T>
bool anyZero(const std::vector<T>& divisors, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (divisors[i] == 0)
            return true;
    return false;
}

// Every length and alignment at a few scale factors, then a seeded sample under every caller's
// mode; the return value is nonzero exactly when a divisor was zero (1 where the kernel says 1).
template <class T, class Fn, class PathsAt>
void checkLayoutsAndModes(Fn kernel, PathsAt pathsAt, const std::vector<int>& factors, bool returnsOne)
{
    const std::vector<T> divisors = divisorsWithZeros<T>(longestLength(), 41);
    const std::vector<T> dividends = mixedIntegers<T>(longestLength(), 42);
    for (const int sf : factors)
    {
        const Paths paths = pathsAt(sf);
        const T* dst = nullptr;
        std::size_t n = 0;
        forEveryLayout<T>(
            sizeof(T),
            [&](T* out, const Layout& layout)
            {
                auto d = sourceArray(divisors, layout);
                auto y = sourceArray(dividends, layout);
                dst = out;
                n = layout.n;
                const std::int32_t zeroSeen = kernel(d.data(), y.data(), out, static_cast<std::int32_t>(n), sf);
                if (returnsOne)
                    EXPECT_EQ(zeroSeen, anyZero(divisors, n) ? 1 : 0) << n << " elements at scale factor " << sf;
                else
                    EXPECT_EQ(zeroSeen != 0, anyZero(divisors, n)) << n << " elements at scale factor " << sf;
            },
            [&](std::size_t i, T got) { return expectedOnPath(paths, dst, i, n, got, dividends[i], divisors[i], sf); });
    }
    Guarded<T> out(1021, 2 * sizeof(T));
    for (const unsigned word : callerControlWords())
        for (const int sf : factors)
        {
            const Paths paths = pathsAt(sf);
            unsigned after = 0;
            withControlWord(word,
                            [&]
                            {
                                kernel(divisors.data(), dividends.data(), out.data(), 1021, sf);
                                after = _mm_getcsr() & ~0x3Fu;
                            });
            ASSERT_EQ(after, word) << std::hex << "MXCSR set to " << word;
            for (std::size_t i = 0; i < 1021; ++i)
                ASSERT_TRUE(
                    expectedOnPath(paths, out.data(), i, 1021, out[i], dividends[i], divisors[i], sf, roundingOf(word)))
                    << "MXCSR " << std::hex << word;
        }
}

bool exhaustive()
{
    return std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") != nullptr;
}

// 8-bit quotients on rounding boundaries (y a multiple or an odd half multiple of d) divided in
// blocks under every caller's mode. The pattern adjustment brings the refined estimate onto them
// whenever it errs by less than two units in the last place; an estimate at the very edge of its
// specified error could still miss one, so up to one in a hundred may take the other candidate
// (without the adjustment, directed modes miss most of them).
template <class T, class Fn>
void expectBoundariesMostlyMet(Fn kernel, std::int64_t largestDividend, std::int64_t largestDivisor)
{
    constexpr std::int64_t lowest = 0;
    constexpr std::int64_t highest = 255;
    std::mt19937 engine(43);
    std::vector<T> divisors, dividends;
    while (divisors.size() < 4096)
    {
        const std::int64_t d = static_cast<std::int64_t>(engine() % largestDivisor) + 1;
        const std::int64_t y = engine() % 2 == 0 || d % 2 != 0
                                   ? d * static_cast<std::int64_t>(engine() % (largestDividend / d + 1))
                                   : d / 2 * (2 * static_cast<std::int64_t>(engine() % (largestDividend / d + 1)) + 1);
        if (y > largestDividend)
            continue;
        divisors.push_back(static_cast<T>(d));
        dividends.push_back(static_cast<T>(y));
    }
    Guarded<T> out(divisors.size(), 0);
    for (const unsigned word : callerControlWords())
        for (const int sf : {0, -2})
        {
            withControlWord(word,
                            [&] {
                                kernel(divisors.data(), dividends.data(), out.data(),
                                       static_cast<std::int32_t>(divisors.size()), sf);
                            });
            std::size_t missed = 0;
            for (std::size_t i = 0; i < divisors.size(); ++i)
            {
                ASSERT_TRUE(
                    nearBoundaryCandidate(out[i], dividends[i], divisors[i], sf, lowest, highest, roundingOf(word)));
                missed +=
                    exactScaledQuotient(dividends[i], divisors[i], sf, lowest, highest, roundingOf(word)) != out[i] ? 1
                                                                                                                    : 0;
            }
            EXPECT_LE(missed, divisors.size() / 100) << "scale factor " << sf << ", MXCSR " << std::hex << word;
        }
}

class ScaledDivisionI16 : public PerKernel<DivideI16>
{
protected:
    Paths paths(int sf) const { return pathsOfI16(GetParam().build, sf); }
};

TEST_P(ScaledDivisionI16, EveryLayoutAndEveryCallersMode)
{
    checkLayoutsAndModes<std::int16_t>(
        kernel(), [this](int sf) { return paths(sf); }, {0, 3, -3, -5, -6, -10}, GetParam().build == Build::sse3);
}

// Every dividend against divisors where quotients are large, halves are frequent or the estimate
// is at its worst, at the factors around each method's edges (every 13th dividend at those outside
// the usable ranges); single elements (the first of a call at a misaligned destination) too.
TEST_P(ScaledDivisionI16, EveryDividendAgainstSampledDivisors)
{
    std::vector<int> divisorSample = {1, 2, 3, 5, 7, 255, 4097, 32767, -1, -2, -3, -9, -32768, -12289, 0};
    if (exhaustive())
    {
        divisorSample.clear();
        for (int d = -32768; d <= 32767; ++d)
            divisorSample.push_back(d);
    }
    struct Factor
    {
        int sf;
        int dividendStep;
    };
    const std::vector<Factor> factors =
        exhaustive() ? std::vector<Factor>{{0, 1}, {-3, 1}}
                     : std::vector<Factor>{{0, 1},   {1, 1},    {-5, 1},    {-6, 1},     {16, 13},
                                           {17, 13}, {112, 13}, {-128, 13}, {-1023, 13}, {INT_MAX, 13}};
    for (const Factor& f : factors)
    {
        std::vector<std::int16_t> dividends;
        for (int y = -32768; y <= 32767; y += f.dividendStep)
            dividends.push_back(static_cast<std::int16_t>(y));
        Guarded<std::int16_t> out(dividends.size(), 0);
        Guarded<std::int16_t> alone(1, 2);
        const Paths p = paths(f.sf);
        for (const int divisor : divisorSample)
        {
            const std::vector<std::int16_t> divisors(dividends.size(), static_cast<std::int16_t>(divisor));
            kernel()(divisors.data(), dividends.data(), out.data(), static_cast<std::int32_t>(dividends.size()), f.sf);
            for (std::size_t i = 0; i < dividends.size(); ++i)
            {
                ASSERT_TRUE(expectedOnPath(p, out.data(), i, dividends.size(), out[i], dividends[i], divisor, f.sf));
                if (!exhaustive() && i % 16 == 0)
                {
                    kernel()(&divisors[i], &dividends[i], alone.data(), 1, f.sf);
                    ASSERT_TRUE(expectedOnPath(p, alone.data(), 0, 1, alone[0], dividends[i], divisor, f.sf));
                }
            }
        }
        ASSERT_TRUE(out.guardsIntact());
        ASSERT_TRUE(alone.guardsIntact());
    }
}

// Exact quotients, integers after the scale, in long calls under every caller's mode: none may
// come out as the integer below or above, on any path (an aligned destination, whose blocks read
// aligned sources, and one with a head and unaligned reads), at scale factors from the double
// method's edge to where only -1 and 1 remain.
TEST_P(ScaledDivisionI16, ExactQuotientsStayExactInEveryMode)
{
    std::mt19937 engine(44);
    for (const int sf : {0, 2, 15, -1, -3, -5, -6})
    {
        const std::int64_t shift = std::int64_t{1} << (sf < 0 ? -sf : sf);
        std::vector<std::int16_t> divisors, dividends;
        while (divisors.size() < 4099)
        {
            // Divisor magnitudes spread evenly over their bit lengths, so that large quotients come too.
            const std::int64_t magnitude = 1 + engine() % (std::uint32_t{1} << (engine() % 16));
            const std::int64_t d = engine() % 2 == 0 ? magnitude : -magnitude;
            const std::int64_t largest = sf >= 0 ? 32768 / (magnitude * shift) : 32768 * shift / magnitude;
            if (largest == 0)
                continue;
            const std::int64_t v =
                static_cast<std::int64_t>(engine() % (2 * largest + 1)) - largest; // the scaled quotient
            if (sf < 0 && v * d % shift != 0)
                continue;
            const std::int64_t y = sf >= 0 ? v * d * shift : v * d / shift;
            if (y < -32768 || y > 32767)
                continue;
            divisors.push_back(static_cast<std::int16_t>(d));
            dividends.push_back(static_cast<std::int16_t>(y));
        }
        for (const std::size_t offset : {0, 2})
        {
            Guarded<std::int16_t> out(divisors.size(), offset);
            for (const unsigned word : callerControlWords())
            {
                withControlWord(word,
                                [&] {
                                    kernel()(divisors.data(), dividends.data(), out.data(),
                                             static_cast<std::int32_t>(divisors.size()), sf);
                                });
                for (std::size_t i = 0; i < divisors.size(); ++i)
                    ASSERT_TRUE(exactly(out[i], dividends[i], divisors[i], sf, -32768, 32767, roundingOf(word)))
                        << "MXCSR " << std::hex << word << ", destination offset " << offset;
            }
            ASSERT_TRUE(out.guardsIntact());
        }
    }
}

TEST_P(ScaledDivisionI16, WorkedValuesInHeadBlockAndTail)
{
    struct Case
    {
        std::int16_t divisor, dividend;
        int sf;
        std::int16_t expected;
    };
    const Case cases[] = {
        {3, 7, 0, 2},      {3, -7, 0, -2},     {1, 32767, 0, 32767},  {-1, -32768, 0, 32767},
        {3, 100, 2, 8},    {3, 100, -3, 267},  {1, 1000, -10, 32767}, {1, -1000, -10, -32768},
        {7, 3, -10, 439},  {0, 5, 0, 32767},   {0, -5, 0, -32768},    {0, 0, 0, 0},
        {0, 5, -3, 32767}, {0, -5, 4, -32768}, {0, 5, -10, 32767},    {0, -5, -10, -32768},
        {0, 0, -10, 0},
    };
    // 20 elements from 2 bytes past a 16-byte boundary: a head of 7, blocks, and a tail.
    for (const Case& c : cases)
    {
        Guarded<std::int16_t> dst(20, 2);
        const std::vector<std::int16_t> d(20, c.divisor);
        const std::vector<std::int16_t> y(20, c.dividend);
        const std::int32_t zeroSeen = kernel()(d.data(), y.data(), dst.data(), 20, c.sf);
        for (std::size_t i = 0; i < 20; ++i)
            EXPECT_EQ(dst[i], c.expected)
                << c.dividend << " / " << c.divisor << " at scale factor " << c.sf << ", element " << i;
        EXPECT_EQ(zeroSeen != 0, c.divisor == 0);
    }
}

TEST_P(ScaledDivisionI16, SingleElementsRoundHalvesToEven)
{
    const std::int16_t divisors[] = {2, 2, -2, 2};
    const std::int16_t dividends[] = {7, 5, 5, 1};
    const std::int16_t expected[] = {4, 2, -2, 0};
    for (std::size_t k = 0; k < 4; ++k)
    {
        std::int16_t got = -1;
        kernel()(&divisors[k], &dividends[k], &got, 1, 0);
        EXPECT_EQ(got, expected[k]) << dividends[k] << " / " << divisors[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledDivisionI16, testing::ValuesIn(VARIANT_CASES(divKernel_I16_Scaled)),
                         caseName<DivideI16>);

class ScaledDivisionU8 : public PerKernel<DivideU8>
{
};

TEST_P(ScaledDivisionU8, EveryLayoutAndEveryCallersMode)
{
    checkLayoutsAndModes<std::uint8_t>(
        kernel(), [](int) { return pathsOfU8; }, {0, 3, -2, 9}, true);
}

// Every dividend and divisor at every scale factor from -24 to 10 and far outside: in one long
// call (blocks of 8) and each pair alone (exact).
TEST_P(ScaledDivisionU8, EveryPairAtEveryScaleFactor)
{
    std::vector<std::uint8_t> divisors, dividends;
    for (int d = 0; d < 256; ++d)
        for (int y = 0; y < 256; ++y)
        {
            divisors.push_back(static_cast<std::uint8_t>(d));
            dividends.push_back(static_cast<std::uint8_t>(y));
        }
    std::vector<int> factors = {INT_MIN, -100, 100, INT_MAX};
    for (int sf = -24; sf <= 10; ++sf)
        factors.push_back(sf);
    Guarded<std::uint8_t> out(divisors.size(), 0);
    Guarded<std::uint8_t> alone(1, 1);
    for (const int sf : factors)
    {
        EXPECT_EQ(
            kernel()(divisors.data(), dividends.data(), out.data(), static_cast<std::int32_t>(divisors.size()), sf), 1);
        for (std::size_t i = 0; i < divisors.size(); ++i)
        {
            ASSERT_TRUE(
                expectedOnPath(pathsOfU8, out.data(), i, divisors.size(), out[i], dividends[i], divisors[i], sf));
            const std::int32_t zeroSeen = kernel()(&divisors[i], &dividends[i], alone.data(), 1, sf);
            ASSERT_TRUE(exactly(alone[0], dividends[i], divisors[i], sf, 0, 255));
            ASSERT_EQ(zeroSeen, divisors[i] == 0 ? 1 : 0);
        }
    }
    ASSERT_TRUE(out.guardsIntact());
    ASSERT_TRUE(alone.guardsIntact());
}

TEST_P(ScaledDivisionU8, WorkedValues)
{
    struct Case
    {
        std::uint8_t divisor, dividend;
        int sf;
        std::uint8_t expected;
    };
    const Case cases[] = {{3, 7, 0, 2},   {1, 200, -1, 255}, {1, 255, 9, 0}, {255, 255, 9, 0},
                          {0, 9, 0, 255}, {0, 0, 0, 0},      {0, 9, 12, 255}};
    for (const Case& c : cases)
    {
        Guarded<std::uint8_t> dst(20, 3); // a head of 5, two blocks and a tail of 7
        const std::vector<std::uint8_t> d(20, c.divisor);
        const std::vector<std::uint8_t> y(20, c.dividend);
        const std::int32_t zeroSeen = kernel()(d.data(), y.data(), dst.data(), 20, c.sf);
        for (std::size_t i = 0; i < 20; ++i)
            EXPECT_EQ(dst[i], c.expected)
                << +c.dividend << " / " << +c.divisor << " at scale factor " << c.sf << ", element " << i;
        EXPECT_EQ(zeroSeen, c.divisor == 0 ? 1 : 0);
    }
    const std::uint8_t two = 2, top = 255;
    std::uint8_t half = 0;
    kernel()(&two, &top, &half, 1, 0);
    EXPECT_EQ(half, 128) << "255 / 2 alone rounds to even";
}

TEST_P(ScaledDivisionU8, EstimateBlocksMeetExactQuotients)
{
    expectBoundariesMostlyMet<std::uint8_t>(kernel(), 255, 255);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledDivisionU8, testing::ValuesIn(VARIANT_CASES(divKernel_U8_Scaled)),
                         caseName<DivideU8>);
} // namespace scaled_division16_test
