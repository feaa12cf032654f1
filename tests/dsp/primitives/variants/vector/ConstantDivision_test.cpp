// Scaled division of 16-bit and 8-bit arrays by a constant in the SSE4.1 and SSE3 builds. The
// kernels multiply by one single-precision factor, so the reference computes G = 2^-sf / c and
// float(x) G in single precision here, under the caller's mode, and rounds that product exactly;
// outside the usable scale factors the exact quotient is the reference. Every 8-bit pair, every
// 16-bit dividend against a sample of constants (all constants with MELVORA_VARIANTS_EXHAUSTIVE).

#include "ScaledDivisionReference.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

namespace constant_division_test
{
using namespace vectorVariantHarness;
using namespace scaledDivisionReference;

using DivideI16ByConstant = void (*)(const std::int16_t*, std::int16_t, std::int16_t*, std::int32_t, std::int32_t);
using DivideU8ByConstant = void (*)(const std::uint8_t*, std::uint8_t, std::uint8_t*, std::int32_t, std::int32_t);

bool exhaustive()
{
    return std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") != nullptr;
}

// Scale factors at which the single-precision factor is the reference.
bool formulaApplies(int sf)
{
    return sf >= -127 && sf <= 64;
}

// G = 2^-sf / float(c), rounded in the mode MXCSR holds while it runs; volatile keeps the
// compiler from folding it outside that mode.
float factorInCurrentMode(int c, int sf)
{
    volatile float power = std::ldexp(1.0f, -sf);
    volatile float divisor = static_cast<float>(c);
    return power / divisor;
}

float productInCurrentMode(int x, float g)
{
    volatile float value = static_cast<float>(x);
    volatile float factor = g;
    return value * factor;
}

// A finite float rounded exactly in `mode`, saturated.
std::int64_t roundedFloat(float p, Rounding mode, std::int64_t lowest, std::int64_t highest)
{
    if (std::fabs(p) >= 4294967296.0f)
        return p > 0 ? highest : lowest;
    if (p != 0.0f && std::fabs(p) < 0x1p-20f) // every such value rounds alike, and its fraction fits
        p = std::copysign(0x1p-20f, p);
    int exponent = 0;
    const float fraction = std::frexp(p, &exponent);
    const Wide mantissa = static_cast<Wide>(std::ldexp(fraction, 24));
    exponent -= 24;
    const Wide num = exponent >= 0 ? mantissa << exponent : mantissa;
    const Wide den = exponent >= 0 ? Wide{1} : Wide{1} << -exponent;
    return static_cast<std::int64_t>(saturated(roundedQuotient(num, den, mode), lowest, highest));
}

// Expected results for every x of `dividends` by c at sf, computed under the control word `word`.
template <class T>
std::vector<T> expectedQuotients(const std::vector<T>& dividends, int c, int sf, unsigned word)
{
    constexpr std::int64_t lowest = std::is_signed_v<T> ? -32768 : 0;
    constexpr std::int64_t highest = std::is_signed_v<T> ? 32767 : 255;
    const Rounding mode = roundingOf(word);
    std::vector<T> expected(dividends.size());
    withControlWord(word,
                    [&]
                    {
                        const float g = formulaApplies(sf) ? factorInCurrentMode(c, sf) : 0.0f;
                        for (std::size_t i = 0; i < dividends.size(); ++i)
                            expected[i] = static_cast<T>(
                                formulaApplies(sf)
                                    ? roundedFloat(productInCurrentMode(dividends[i], g), mode, lowest, highest)
                                    : exactScaledQuotient(dividends[i], c, sf, lowest, highest, mode));
                    });
    return expected;
}

// Every dividend at the first four, every fifth at the others (the exhaustive run: two factors,
// one that scales down and one that scales up).
const std::vector<int>& sampleScaleFactors()
{
    static const std::vector<int> factors =
        exhaustive() ? std::vector<int>{0, -3}
                     : std::vector<int>{0, 7, -3, -16, -17, 30, 64, 65, 126, 127, 5000, INT_MAX, -127, -128, INT_MIN};
    return factors;
}

// Every length and alignment; then the dividends of `all` at every sample factor in the default
// mode and at a few factors in the other modes a caller may set, the mode kept as found.
template <class T, class Fn>
void checkDivisionByConstant(Fn kernel, const std::vector<int>& constants, const std::vector<T>& all)
{
    const std::vector<T> dividends = mixedIntegers<T>(longestLength(), 61);
    const unsigned defaultWord = callerControlWords().front();
    for (const int c : constants)
        for (const int sf : {0, 4, -9})
        {
            const std::vector<T> expected = expectedQuotients(dividends, c, sf, defaultWord);
            forEveryLayout<T>(
                sizeof(T),
                [&](T* dst, const Layout& layout)
                {
                    auto src = sourceArray(dividends, layout);
                    kernel(src.data(), static_cast<T>(c), dst, static_cast<std::int32_t>(layout.n), sf);
                },
                [&](std::size_t i, T got) { return sameInteger(got, expected[i]); });
        }
    std::vector<T> everyFifth;
    for (std::size_t i = 0; i < all.size(); i += 5)
        everyFifth.push_back(all[i]);
    Guarded<T> out(all.size(), 0);
    for (const unsigned word : callerControlWords())
        for (const int c : word == defaultWord ? constants : std::vector<int>{constants[0], constants[1]})
            for (const int sf : word == defaultWord ? sampleScaleFactors() : std::vector<int>{0, -5})
            {
                const bool core = sf == 0 || sf == 7 || sf == -3 || sf == -16 || sf == -5;
                const std::vector<T>& dividends = core ? all : everyFifth;
                const std::vector<T> expected = expectedQuotients(dividends, c, sf, word);
                unsigned after = 0;
                withControlWord(word,
                                [&]
                                {
                                    kernel(dividends.data(), static_cast<T>(c), out.data(),
                                           static_cast<std::int32_t>(dividends.size()), sf);
                                    after = _mm_getcsr() & ~0x3Fu;
                                });
                ASSERT_EQ(after, word) << std::hex << "MXCSR set to " << word;
                for (std::size_t i = 0; i < dividends.size(); ++i)
                    ASSERT_EQ(out[i], expected[i])
                        << +dividends[i] << " / " << c << " at scale factor " << sf << ", MXCSR " << std::hex << word;
            }
    ASSERT_TRUE(out.guardsIntact());
}

template <class T>
std::vector<T> everyValue()
{
    std::vector<T> v;
    for (int x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
        v.push_back(static_cast<T>(x));
    return v;
}

class ConstantDivisionI16 : public PerKernel<DivideI16ByConstant>
{
};

TEST_P(ConstantDivisionI16, EveryDividendAgainstSampledConstants)
{
    std::vector<int> constants = {3, -32768, 2, -1, 7, -12345};
    if (exhaustive())
    {
        constants.clear();
        for (int c = -32768; c <= 32767; ++c)
            if (c != 0)
                constants.push_back(c);
    }
    checkDivisionByConstant(kernel(), constants, everyValue<std::int16_t>());
}

TEST_P(ConstantDivisionI16, WorkedValues)
{
    struct Case
    {
        std::int16_t c, x;
        int sf;
        std::int16_t expected;
    };
    const Case cases[] = {
        {2, 5, 0, 2},         {2, 7, 0, 4},         {2, -32768, 0, -16384},   {3, 10, 0, 3},
        {3, -10, 0, -3},      {3, 32767, 0, 10922}, {-1, -32768, 0, 32767},   {1, 1, -16, 32767},
        {1, -1, -16, -32768}, {1, 0, -16, 0},       {-1, -32768, -16, 32767}, {-2, 1, 300, 0},
    };
    for (const Case& c : cases)
        for (const std::size_t offset : {0, 2}) // blocks of 8 and 4, and single elements
        {
            Guarded<std::int16_t> dst(13, offset);
            const std::vector<std::int16_t> x(13, c.x);
            kernel()(x.data(), c.c, dst.data(), 13, c.sf);
            for (std::size_t i = 0; i < 13; ++i)
                EXPECT_EQ(dst[i], c.expected)
                    << c.x << " / " << c.c << " at scale factor " << c.sf << ", element " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConstantDivisionI16, testing::ValuesIn(VARIANT_CASES(divConstKernel_I16_Scaled)),
                         caseName<DivideI16ByConstant>);

class ConstantDivisionU8 : public PerKernel<DivideU8ByConstant>
{
};

TEST_P(ConstantDivisionU8, EveryPair)
{
    std::vector<int> constants;
    for (int c = 1; c < 256; ++c)
        constants.push_back(c);
    checkDivisionByConstant(kernel(), {4, 3, 1, 255, 7}, everyValue<std::uint8_t>());
    const std::vector<std::uint8_t> all = everyValue<std::uint8_t>();
    std::vector<std::uint8_t> got(all.size());
    for (const int c : constants)
        for (int sf = -30; sf <= 10; ++sf)
        {
            const std::vector<std::uint8_t> expected = expectedQuotients(all, c, sf, callerControlWords().front());
            kernel()(all.data(), static_cast<std::uint8_t>(c), got.data(), static_cast<std::int32_t>(all.size()), sf);
            ASSERT_EQ(got, expected) << "constant " << c << " at scale factor " << sf;
        }
}

TEST_P(ConstantDivisionU8, WorkedValues)
{
    struct Case
    {
        std::uint8_t c, x;
        int sf;
        std::uint8_t expected;
    };
    const Case cases[] = {{4, 10, 0, 2},      {4, 14, 0, 4},       {4, 255, 0, 64}, {1, 1, -8, 255},
                          {1, 255, -24, 255}, {1, 255, -127, 255}, {1, 0, -127, 0}};
    for (const Case& c : cases)
    {
        Guarded<std::uint8_t> dst(37, 5); // 11 alone, a block of 16, then 8 and 2
        const std::vector<std::uint8_t> x(37, c.x);
        kernel()(x.data(), c.c, dst.data(), 37, c.sf);
        for (std::size_t i = 0; i < 37; ++i)
            EXPECT_EQ(dst[i], c.expected) << +c.x << " / " << +c.c << " at scale factor " << c.sf << ", element " << i;
        EXPECT_TRUE(dst.guardsIntact());
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ConstantDivisionU8, testing::ValuesIn(VARIANT_CASES(divConstKernel_U8_Scaled)),
                         caseName<DivideU8ByConstant>);
} // namespace constant_division_test
