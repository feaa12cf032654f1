// Scaled division of complex 16-bit values, by a vector and by a constant, in the SSE4.1 and SSE3
// builds. The reference is the exact quotient y conj(d) / |d|^2 2^-sf rounded here part by part;
// the kernels round a double product, which meets it everywhere but on a rounding boundary, where
// either candidate passes (the worked values pin the boundaries whose doubles are exact).

#include "ScaledDivisionReference.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace complex_division16_test
{
using namespace vectorVariantHarness;
using namespace scaledDivisionReference;

using DivideCI16 = std::int32_t (*)(const std::int16_t*, const std::int16_t*, std::int16_t*, std::int32_t,
                                    std::int32_t);
using DivideCI16ByConstant = void (*)(const std::int16_t*, std::uint32_t, std::int16_t*, std::int32_t, std::int32_t);

// The real part goes in the low 16 bits and the imaginary part in the high bits; casting to uint16
// first keeps a negative real part from sign-extending over the imaginary half, so packed(-1, 1)
// is 0x0001FFFF.
std::uint32_t packed(std::int16_t re, std::int16_t im)
{
    return static_cast<std::uint16_t>(re) | (std::uint32_t{static_cast<std::uint16_t>(im)} << 16);
}

// realOf and imagOf undo packed, the int16 casts turning each 16-bit half back into a signed
// value.
std::int16_t realOf(std::uint32_t w)
{
    return static_cast<std::int16_t>(w & 0xFFFFu);
}

std::int16_t imagOf(std::uint32_t w)
{
    return static_cast<std::int16_t>(w >> 16);
}

// Both parts of y / d 2^-sf as one word; 0 + 0i for a zero divisor. Candidates as in
// nearBoundaryCandidate.
testing::AssertionResult expectedQuotient(std::uint32_t got, std::uint32_t y, std::uint32_t d, int sf,
                                          Rounding mode = Rounding::nearest)
{
    // Parts are widened to 64 bits because the denominator reaches 2^31 when both parts are
    // -32768, one past INT32_MAX, and a numerator such as yr*dr + yi*di reaches the same size.
    const std::int64_t yr = realOf(y), yi = imagOf(y), dr = realOf(d), di = imagOf(d);
    const std::int64_t den = dr * dr + di * di;
    // A zero divisor must give the whole word 0, that is, both parts zero.
    if (den == 0)
        return got == 0 ? testing::AssertionSuccess()
                        : testing::AssertionFailure() << "got " << got << " for a zero divisor";
    // The numerators are the parts of y conj(d): real yr dr + yi di, imaginary yi dr - yr di, each
    // checked within the 16-bit range. The imaginary part is checked only when the real part
    // passed, and a failure gets the operands appended.
    testing::AssertionResult re = nearBoundaryCandidate(realOf(got), yr * dr + yi * di, den, sf, -32768, 32767, mode);
    testing::AssertionResult both =
        re ? nearBoundaryCandidate(imagOf(got), yi * dr - yr * di, den, sf, -32768, 32767, mode) : re;
    if (!both)
        both << " (a part of (" << yr << ", " << yi << ") / (" << dr << ", " << di << "))";
    return both;
}

// Values with the parts' extremes frequent, so that the 2^31 sums and saturation are met often.
std::vector<std::uint32_t> complexSample(std::size_t values, unsigned seed)
{
    // Twice as many random shorts as values, one for each part; a second engine seeded with seed +
    // 1 decides the replacements.
    const std::vector<std::int16_t> halves = mixedIntegers<std::int16_t>(2 * values, seed);
    std::mt19937 engine(seed + 1);
    const auto part = [&](std::int16_t x)
    {
        // A part is replaced when engine() % 5 is 0: by -32768 on an even draw, otherwise by a
        // small value from -4 to 4, so zero and near-zero parts occur as well as the extreme.
        if (engine() % 5 == 0)
            return static_cast<std::int16_t>(engine() % 2 == 0 ? -32768 : static_cast<int>(engine() % 9) - 4);
        return x;
    };
    std::vector<std::uint32_t> v;
    for (std::size_t i = 0; i < values; ++i)
        v.push_back(packed(part(halves[2 * i]), part(halves[2 * i + 1])));
    return v;
}

// Only the first n words are searched, and a word is 0 only when both of its parts are zero.
bool anyZeroDivisor(const std::vector<std::uint32_t>& d, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (d[i] == 0)
            return true;
    return false;
}

// The kernels take arrays of shorts; each word is read as its two shorts in memory, the real part
// first on this little-endian x86 target because packed puts it in the low half.
const std::int16_t* parts(const std::uint32_t* words)
{
    return reinterpret_cast<const std::int16_t*>(words);
}

std::int16_t* parts(std::uint32_t* words)
{
    return reinterpret_cast<std::int16_t*>(words);
}

// Scale factors out to INT_MAX and INT_MIN, built once in a function-local static and used in full
// only under the first caller control word.
const std::vector<int>& sampleScaleFactors()
{
    static const std::vector<int> factors = {0,       1,  2,  15,  16,  17,  31,  33,  64,    1022,  5000,
                                             INT_MAX, -1, -2, -15, -16, -17, -31, -64, -1023, -5000, INT_MIN};
    return factors;
}

class ScaledDivisionCI16 : public PerKernel<DivideCI16>
{
};

TEST_P(ScaledDivisionCI16, EveryLayoutAndZeroDivisors)
{
    // Index 0 is among the zeroed divisors, so every layout with at least one element must make
    // the kernel return 1.
    std::vector<std::uint32_t> divisors = complexSample(longestLength(), 51);
    for (std::size_t i = 0; i < longestLength(); i += 7)
        divisors[i] = 0;
    const std::vector<std::uint32_t> dividends = complexSample(longestLength(), 52);
    for (const int sf : {0, 7, -7, -17})
        forEveryLayout<std::uint32_t>(
            sizeof(std::uint32_t),
            [&](std::uint32_t* dst, const Layout& layout)
            {
                auto d = sourceArray(divisors, layout);
                auto y = sourceArray(dividends, layout);
                // Divisors come before dividends in the kernel's arguments, and the return value
                // flags a zero divisor.
                const std::int32_t zeroSeen =
                    kernel()(parts(d.data()), parts(y.data()), parts(dst), static_cast<std::int32_t>(layout.n), sf);
                EXPECT_EQ(zeroSeen, anyZeroDivisor(divisors, layout.n) ? 1 : 0) << layout.n << " values";
            },
            [&](std::size_t i, std::uint32_t got) { return expectedQuotient(got, dividends[i], divisors[i], sf); });
}

TEST_P(ScaledDivisionCI16, SeededSampleInEveryCallersMode)
{
    const std::vector<std::uint32_t> divisors = complexSample(2047, 53);
    const std::vector<std::uint32_t> dividends = complexSample(2047, 54);
    Guarded<std::uint32_t> out(2047, 4);
    // The first control word takes the full scale-factor list; the later words take a shorter list
    // that still covers zero, both signs and -17.
    for (const unsigned word : callerControlWords())
        for (const int sf :
             word == callerControlWords().front() ? sampleScaleFactors() : std::vector<int>{0, 3, -3, -17})
        {
            unsigned after = 0;
            withControlWord(word,
                            [&]
                            {
                                kernel()(parts(divisors.data()), parts(dividends.data()), parts(out.data()), 2047, sf);
                                // The low six bits of MXCSR, the exception flags, are masked off,
                                // so only the control bits are compared with the word the caller
                                // set.
                                after = _mm_getcsr() & ~0x3Fu;
                            });
            ASSERT_EQ(after, word) << std::hex << "MXCSR set to " << word;
            for (std::size_t i = 0; i < 2047; ++i)
                ASSERT_TRUE(expectedQuotient(out[i], dividends[i], divisors[i], sf, roundingOf(word)))
                    << "scale factor " << sf << ", MXCSR " << std::hex << word;
        }
    ASSERT_TRUE(out.guardsIntact());
}

// Dividend parts yr and yi, divisor parts dr and di, the scale factor, and the expected real and
// imaginary results.
struct ComplexCase
{
    std::int16_t yr, yi, dr, di;
    int sf;
    std::int16_t re, im;
};

// The worked values in the head, a block of four and the tail: 8 values from 8 bytes past a
// 16-byte boundary.
TEST_P(ScaledDivisionCI16, WorkedValuesOnEveryPath)
{
    // For example (6 + 8i) / (3 + 4i): y conj(d) is (18 + 32) + (24 - 24)i = 50 and |d|^2 is 25,
    // so 2 at sf 0, 1 at sf 1 and 8 at sf -2. (1 + 0i) / 2i gives (0 - 2i) / 4, an imaginary part
    // of -0.5, which rounds to 0. (-32768 - 32768i) / -1 saturates both parts to 32767, and a zero
    // divisor gives 0 + 0i.
    const ComplexCase cases[] = {
        {6, 8, 3, 4, 0, 2, 0},
        {6, 8, 3, 4, 1, 1, 0},
        {6, 8, 3, 4, -2, 8, 0},
        {1, 0, 0, 2, 0, 0, 0},
        {-32768, -32768, -1, 0, 0, 32767, 32767},
        {-32768, -32768, -32768, -32768, 0, 1, 0},
        {100, 0, 1, 0, -17, 32767, 0},
        {-32768, 0, -1, 0, -16, 32767, 0},
        {12345, -5, 0, 0, 0, 0, 0},
        {-32768, -32768, -32768, 32767, 0, 0, 1},
    };
    for (const ComplexCase& c : cases)
    {
        std::vector<std::int16_t> d, y;
        // Eight copies of one case, so the same values pass through the head, the block of four
        // and the tail named above.
        for (int k = 0; k < 8; ++k)
        {
            d.insert(d.end(), {c.dr, c.di});
            y.insert(y.end(), {c.yr, c.yi});
        }
        Guarded<std::int16_t> dst(16, 8);
        // Only the destination's offset is set; d and y lie wherever their vectors were allocated.
        const std::int32_t zeroSeen = kernel()(d.data(), y.data(), dst.data(), 8, c.sf);
        for (std::size_t k = 0; k < 8; ++k)
        {
            EXPECT_EQ(dst[2 * k], c.re) << "value " << k << " of (" << c.yr << ", " << c.yi << ") / (" << c.dr << ", "
                                        << c.di << ") at scale factor " << c.sf;
            EXPECT_EQ(dst[2 * k + 1], c.im) << "value " << k << " of (" << c.yr << ", " << c.yi << ") / (" << c.dr
                                            << ", " << c.di << ") at scale factor " << c.sf;
        }
        // Among these cases the returned flag is 1 only for the zero divisor.
        EXPECT_EQ(zeroSeen, c.dr == 0 && c.di == 0 ? 1 : 0);
        EXPECT_TRUE(dst.guardsIntact());
    }
}

// One instantiation for each entry of the divKernel_CI16_Scaled case list, each named by caseName.
INSTANTIATE_TEST_SUITE_P(Kernels, ScaledDivisionCI16, testing::ValuesIn(VARIANT_CASES(divKernel_CI16_Scaled)),
                         caseName<DivideCI16>);

class ScaledDivisionByConstantCI16 : public PerKernel<DivideCI16ByConstant>
{
};

// Divisors packed from parts that include both extremes, a zero real part and the unit values 1
// and i.
const std::uint32_t constants[] = {packed(3, 4),      packed(-32768, -32768), packed(0, -32768), packed(1, 0),
                                   packed(-7, 12345), packed(32767, -32768),  packed(0, 1)};

TEST_P(ScaledDivisionByConstantCI16, EveryLayoutAndConstant)
{
    const std::vector<std::uint32_t> values = complexSample(longestLength(), 55);
    // Only the first three constants go through every layout, each at scale factors 0, 5 and -20.
    for (const std::uint32_t c : {constants[0], constants[1], constants[2]})
        for (const int sf : {0, 5, -20})
            forEveryLayout<std::uint32_t>(
                sizeof(std::uint32_t),
                [&](std::uint32_t* dst, const Layout& layout)
                {
                    auto src = sourceArray(values, layout);
                    // The divisor goes in as one packed word rather than an array, and this kernel
                    // returns nothing, so no zero flag is checked.
                    kernel()(parts(src.data()), c, parts(dst), static_cast<std::int32_t>(layout.n), sf);
                },
                [&](std::size_t i, std::uint32_t got) { return expectedQuotient(got, values[i], c, sf); });
}

TEST_P(ScaledDivisionByConstantCI16, SeededSampleInEveryCallersMode)
{
    const std::vector<std::uint32_t> values = complexSample(1023, 56);
    // One output array at offset 12 serves every word, constant and scale factor, and its guards
    // are checked once at the end.
    Guarded<std::uint32_t> out(1023, 12);
    for (const unsigned word : callerControlWords())
        for (const std::uint32_t c : constants)
            for (const int sf :
                 word == callerControlWords().front() ? sampleScaleFactors() : std::vector<int>{0, 3, -3})
            {
                unsigned after = 0;
                withControlWord(word,
                                [&]
                                {
                                    kernel()(parts(values.data()), c, parts(out.data()), 1023, sf);
                                    after = _mm_getcsr() & ~0x3Fu;
                                });
                ASSERT_EQ(after, word) << std::hex << "MXCSR set to " << word;
                for (std::size_t i = 0; i < 1023; ++i)
                    ASSERT_TRUE(expectedQuotient(out[i], values[i], c, sf, roundingOf(word)))
                        << "scale factor " << sf << ", MXCSR " << std::hex << word;
            }
    ASSERT_TRUE(out.guardsIntact());
}

// 7 values from 4 bytes past a 16-byte boundary: three alone, one block of four; 11 from a
// boundary: two blocks of four, a pair and one.
TEST_P(ScaledDivisionByConstantCI16, WorkedValuesOnEveryPath)
{
    // For example 16384i / -32768i: the real numerator 16384 × -32768 = -2^29 over |d|^2 = 2^30 is
    // -0.5, which rounds to 0, and at sf -1 doubles to exactly -1; the imaginary numerator is 0.
    const ComplexCase cases[] = {
        {-32768, -32768, -32768, -32768, 0, 1, 0}, {0, 16384, 0, -32768, 0, 0, 0},
        {0, 16384, 0, -32768, -1, -1, 0},          {6, 8, 3, 4, 0, 2, 0},
        {-32768, -32768, -1, 0, 0, 32767, 32767},
    };
    for (const ComplexCase& c : cases)
        for (const std::size_t offset : {4, 0})
        {
            // Offset 4 takes 7 values and offset 0 takes 11, covering the paths named above.
            const std::size_t n = offset == 4 ? 7 : 11;
            std::vector<std::int16_t> x;
            for (std::size_t k = 0; k < n; ++k)
                x.insert(x.end(), {c.yr, c.yi});
            Guarded<std::int16_t> dst(2 * n, offset);
            kernel()(x.data(), packed(c.dr, c.di), dst.data(), static_cast<std::int32_t>(n), c.sf);
            for (std::size_t k = 0; k < n; ++k)
            {
                EXPECT_EQ(dst[2 * k], c.re) << "value " << k << " of (" << c.yr << ", " << c.yi << ") / (" << c.dr
                                            << ", " << c.di << ") at scale factor " << c.sf;
                EXPECT_EQ(dst[2 * k + 1], c.im) << "value " << k << " of (" << c.yr << ", " << c.yi << ") / (" << c.dr
                                                << ", " << c.di << ") at scale factor " << c.sf;
            }
            EXPECT_TRUE(dst.guardsIntact());
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ScaledDivisionByConstantCI16,
                         testing::ValuesIn(VARIANT_CASES(divConstKernel_CI16_Scaled)), caseName<DivideCI16ByConstant>);
} // namespace complex_division16_test
