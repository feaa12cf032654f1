// Sum kernels and the scaled conversion in the SSE4.1 and SSE3 builds: float sums against
// references that add in the stated order lane by lane at every length and address, integer sums
// exact, the conversion's limits, NaN and rounding.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"
#include "dsp/primitives/vector/SumDivideServices.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// Eight kernels from one build. The integer sums take the output before the count and the other
// sums take it after. The complex float sum and the complex integer sum take a 64-bit count; the
// rest take a 32-bit one.
struct SumKernels
{
    void (*f64)(const double*, std::int32_t, double*);
    void (*cf64)(const double*, std::int32_t, double*);
    void (*cf32)(const float*, std::int64_t, double*);
    void (*cf32Chunked)(const float*, std::int32_t, double*);
    void (*i16)(const std::int16_t*, double*, std::int32_t);
    void (*ci16)(const std::int16_t*, double*, std::int64_t);
    std::int32_t (*scale)(const double*, std::int32_t);
    void (*scaleComplex)(const double*, std::int32_t*, std::int32_t);
};

// One row per build listed for sumKernel_F64. Each row's lambda fills all eight members from that
// same build, so a test only ever mixes kernels of one build.
std::vector<KernelCase<SumKernels>> sumRows()
{
    return bundleCases<SumKernels>(
        "sums", VARIANT_CASES(sumKernel_F64),
        [](Build build)
        {
            return SumKernels{VARIANT_IN(sumKernel_F64, build),        VARIANT_IN(sumKernel_CF64, build),
                              VARIANT_IN(sumKernel_CF32toCF64, build), VARIANT_IN(sumKernel_CF32toCF64_Chunked, build),
                              VARIANT_IN(sumKernel_I16toF64, build),   VARIANT_IN(sumKernel_CI16toCF64, build),
                              VARIANT_IN(scaleToI32Kernel_F64, build), VARIANT_IN(scaleToCI32Kernel_CF64, build)};
        });
}

class Sums : public PerKernel<SumKernels>
{
};

using Lanes2 = std::array<double, 2>;

// One two-lane vector add. Each lane accumulates on its own, so the references keep each lane's
// own order of rounding.
void addPair(Lanes2& acc, double lane0, double lane1)
{
    acc[0] += lane0;
    acc[1] += lane1;
}

// Models the F64 sum's order: a one-element head to reach 16-byte alignment, blocks of eight in
// four accumulators, pairs, a lone tail in lane 0, then lane 1 plus lane 0. Worked at offset 0:
// {1, 2^53, −2^53, 1} pairs to lanes {1 − 2^53, 2^53 + 1 → 2^53}, giving 1. At 8 mod 16 the head
// puts 1 in lane 0 and the pair makes {2^53, −2^53}. The tail's 1 is then lost and the sum is 0.
double referenceSumF64(const double* x, std::int32_t count)
{
    Lanes2 a{}, b{}, c{}, d{};
    std::int32_t i = 0;
    // Bit 3 set means the doubles start 8 bytes past a 16-byte boundary. That one element goes
    // into lane 0 alone.
    if ((reinterpret_cast<std::uintptr_t>(x) & 8u) != 0)
        addPair(a, x[i++], 0);
    if (count - i >= 8)
    {
        for (; count - i >= 8; i += 8)
        {
            addPair(a, x[i], x[i + 1]);
            addPair(b, x[i + 2], x[i + 3]);
            addPair(c, x[i + 4], x[i + 5]);
            addPair(d, x[i + 6], x[i + 7]);
        }
        // The accumulators fold once, after the last block, as (a + b) + (c + d) in each lane. The
        // pair loop then keeps adding into the folded a.
        a = {(a[0] + b[0]) + (c[0] + d[0]), (a[1] + b[1]) + (c[1] + d[1])};
    }
    for (; count - i >= 2; i += 2)
        addPair(a, x[i], x[i + 1]);
    if (count - i == 1)
        addPair(a, x[i], 0);
    return a[1] + a[0];
}

// Complex doubles, two per element. At 8 mod 16 the first real part goes into lane 1 and the rest
// is read one double later, so lane 0 gathers imaginary parts and lane 1 real parts. The last
// imaginary part ends the sum and the lanes swap back. Worked: {3, −4} there has no pairs, gives
// lanes {−4, 3} and returns {3, −4}.
Lanes2 referenceSumCF64(const double* x, std::int32_t count)
{
    const bool shifted = (reinterpret_cast<std::uintptr_t>(x) & 8u) != 0;
    Lanes2 a{};
    const double* p = x;
    std::int32_t pairs = count;
    if (shifted)
    {
        addPair(a, 0, x[0]);
        ++p;
        --pairs;
    }
    std::int32_t k = 0;
    // Blocks of four complex elements run only from a 16-byte address, after any head. They fold
    // as (a + c) + (b + d), unlike the real sum.
    if (reinterpret_cast<std::uintptr_t>(p) % 16 == 0 && pairs >= 4)
    {
        Lanes2 b{}, c{}, d{};
        for (; pairs - k >= 4; k += 4)
        {
            addPair(a, p[2 * k], p[2 * k + 1]);
            addPair(b, p[2 * k + 2], p[2 * k + 3]);
            addPair(c, p[2 * k + 4], p[2 * k + 5]);
            addPair(d, p[2 * k + 6], p[2 * k + 7]);
        }
        a = {(a[0] + c[0]) + (b[0] + d[0]), (a[1] + c[1]) + (b[1] + d[1])};
    }
    for (; k < pairs; ++k)
        addPair(a, p[2 * k], p[2 * k + 1]);
    if (shifted)
    {
        addPair(a, x[2 * count - 1], 0);
        return {a[1], a[0]};
    }
    return a;
}

// Complex floats widened into double lanes, with no alignment head. Blocks of four use four
// accumulators, with c folded into a and d into b. Then at most one pair goes into a and b, a last
// element into a, and the result is a + b per lane. Worked: seven elements take one block, one
// pair and one last element.
Lanes2 referenceSumCF32(const float* x, std::int64_t count)
{
    Lanes2 a{}, b{};
    std::int64_t i = 0;
    if (count >= 4)
    {
        Lanes2 c{}, d{};
        for (; count - i >= 4; i += 4)
        {
            addPair(a, x[2 * i], x[2 * i + 1]);
            addPair(b, x[2 * i + 2], x[2 * i + 3]);
            addPair(c, x[2 * i + 4], x[2 * i + 5]);
            addPair(d, x[2 * i + 6], x[2 * i + 7]);
        }
        addPair(a, c[0], c[1]);
        addPair(b, d[0], d[1]);
    }
    if (count - i >= 2)
    {
        addPair(a, x[2 * i], x[2 * i + 1]);
        addPair(b, x[2 * i + 2], x[2 * i + 3]);
        i += 2;
    }
    if (count - i >= 1)
        addPair(a, x[2 * i], x[2 * i + 1]);
    return {a[0] + b[0], a[1] + b[1]};
}

// The chunks' even and odd sums come from the float-pair sum of the SSE3 build, tested on its own.
Lanes2 referenceSumChunked(const float* x, std::int32_t count)
{
    Lanes2 acc{};
    std::int64_t floats = 2 * std::int64_t{count};
    bool swapped = false;
    // Each peeled float goes into lane 0, then the lanes swap, so an odd number of peels leaves
    // the aligned part starting on an imaginary part. Worked at 4 mod 16: three peels leave {x1,
    // x0 + x2} with swapped set, and the final swap restores the real and imaginary order.
    while (floats > 0 && (reinterpret_cast<std::uintptr_t>(x) & 12u) != 0)
    {
        acc[0] += *x++;
        std::swap(acc[0], acc[1]);
        swapped = !swapped;
        --floats;
    }
    for (;;)
    {
        // Chunks hold at most 32768 floats, and the loop stops after the first shorter one. A
        // remainder that is an exact multiple therefore ends with an empty chunk.
        const std::int64_t length = std::min<std::int64_t>(floats, 32768);
        const FloatPairSum s = vecSumKernel_SSE3(x, length);
        addPair(acc, s.even, s.odd);
        floats -= length;
        if (length < 32768)
            break;
    }
    if (swapped)
        std::swap(acc[0], acc[1]);
    return acc;
}

testing::AssertionResult sameLanes(const double* got, Lanes2 expected)
{
    const testing::AssertionResult re = sameValue(got[0], expected[0]);
    return re ? sameValue(got[1], expected[1]) : re;
}

// Float data of mixed magnitudes, so that a wrong order shows in the last bits.
std::vector<double> roughDoubles(std::size_t n, unsigned seed)
{
    // Magnitudes run from 2^−40 to just under 2^41, with about one in three negative. The fixed
    // seed makes a failure repeat.
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<double> v(n);
    for (double& d : v)
        d = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 3 == 0 ? -1.0 : 1.0);
    return v;
}

TEST_P(Sums, FloatSumsAddInTheStatedOrder)
{
    std::vector<std::size_t> counts = lengths();
    // 16389 complex elements are 32778 floats, just past one chunk of the chunked sum.
    counts.push_back(16384 + 5);
    counts.push_back(40000); // the chunked sum crosses two chunks
    // Sized for the last count. Each float is its double rounded to float.
    const std::vector<double> doubles = roughDoubles(2 * counts.back(), 71);
    std::vector<float> floats(doubles.begin(), doubles.end());
    // The low six bits are exception flags, which the sums may set. Only the control bits must
    // come back unchanged.
    const unsigned control = _mm_getcsr() & ~0x3Fu;
    for (const std::size_t n : counts)
        for (std::size_t offset = 0; offset < 16; offset += 4)
        {
            const auto count = static_cast<std::int32_t>(n);
            Guarded<float> f(2 * n, offset);
            for (std::size_t i = 0; i < 2 * n; ++i)
                f[i] = floats[i];
            double got[2] = {};
            kernel().cf32(f.data(), n, got);
            ASSERT_TRUE(sameLanes(got, referenceSumCF32(f.data(), static_cast<std::int64_t>(n))))
                << "CF32 " << n << " at " << offset;
            kernel().cf32Chunked(f.data(), count, got);
            ASSERT_TRUE(sameLanes(got, referenceSumChunked(f.data(), count))) << "chunked " << n << " at " << offset;
            // Doubles run only at offsets 0 and 8, the two places an 8-byte element can sit within
            // 16 bytes.
            if (offset % 8 != 0)
                continue;
            Guarded<double> d(2 * n, offset);
            for (std::size_t i = 0; i < 2 * n; ++i)
                d[i] = doubles[i];
            kernel().f64(d.data(), count, got);
            ASSERT_TRUE(sameValue(got[0], referenceSumF64(d.data(), count))) << "F64 " << n << " at " << offset;
            kernel().cf64(d.data(), count, got);
            ASSERT_TRUE(sameLanes(got, referenceSumCF64(d.data(), count))) << "CF64 " << n << " at " << offset;
        }
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, control);
}

TEST_P(Sums, WorkedValues)
{
    for (const std::size_t offset : {0u, 8u})
    {
        Guarded<double> x(4, offset);
        x[0] = 1;
        x[1] = 0x1p53;
        x[2] = -0x1p53;
        x[3] = 1;
        double sum = -1;
        kernel().f64(x.data(), 4, &sum);
        EXPECT_TRUE(sameValue(sum, offset == 0 ? 1.0 : 0.0)) << offset;
    }
    Guarded<double> one(2, 8);
    one[0] = 3;
    one[1] = -4;
    double pair[2];
    kernel().cf64(one.data(), 1, pair);
    EXPECT_TRUE(sameLanes(pair, {3.0, -4.0}));
}

// Integer sums are exact: 2^17 + 3 elements of -32768 cross two chunks of 32-bit partial sums,
// and 2^19 + 3 real or 2^18 + 3 complex ones are more than 32-bit lanes could hold without
// chunks; at an aligned address, one 2 modulo 4 and one that starts with a head.
TEST_P(Sums, IntegerSumsAreExact)
{
    for (const std::size_t offset : {0u, 2u, 4u})
    {
        // 2^20 elements hold the longest real call (2^19 + 3) and the complex one (2^19 + 6
        // values).
        Guarded<std::int16_t> lowest(std::size_t{1} << 20, offset);
        std::fill(lowest.data(), lowest.data() + lowest.count(), std::int16_t{-32768});
        for (const std::size_t n : {(std::size_t{1} << 17) + 3, (std::size_t{1} << 19) + 3})
        {
            double sum = 0;
            kernel().i16(lowest.data(), &sum, static_cast<std::int32_t>(n));
            // Exact in a double: −32768 · (2^19 + 3) is −2^34 − 98304.
            EXPECT_EQ(sum, -32768.0 * static_cast<double>(n)) << n << " at " << offset;
        }
        const std::size_t n = (std::size_t{1} << 18) + 3;
        double complexSum[2] = {};
        kernel().ci16(lowest.data(), complexSum, static_cast<std::int64_t>(n));
        EXPECT_EQ(complexSum[0], -32768.0 * static_cast<double>(n)) << offset;
        EXPECT_EQ(complexSum[1], -32768.0 * static_cast<double>(n)) << offset;
    }
    // Every 16-bit alignment within 16 bytes: heads of every length, the shifted complex path, the
    // blocks and every tail.
    const std::vector<std::int16_t> values = mixedIntegers<std::int16_t>(2 * longestLength(), 72);
    for (const std::size_t count : lengths())
        for (std::size_t offset = 0; offset < 16; offset += 2)
        {
            Guarded<std::int16_t> x(2 * count, offset);
            // 64-bit references: re and im come from the interleaved pairs. all comes from the
            // first count values, which is what the real sum reads.
            std::int64_t re = 0, im = 0, all = 0;
            for (std::size_t i = 0; i < count; ++i)
            {
                x[2 * i] = values[2 * i];
                x[2 * i + 1] = values[2 * i + 1];
                re += values[2 * i];
                im += values[2 * i + 1];
                all += values[i];
            }
            double sum = 0, complexSum[2];
            kernel().ci16(x.data(), complexSum, static_cast<std::int64_t>(count));
            kernel().i16(x.data(), &sum, static_cast<std::int32_t>(count));
            ASSERT_EQ(complexSum[0], static_cast<double>(re)) << count << " at " << offset;
            ASSERT_EQ(complexSum[1], static_cast<double>(im)) << count << " at " << offset;
            ASSERT_EQ(sum, static_cast<double>(all)) << count << " at " << offset;
            ASSERT_TRUE(x.guardsIntact());
        }
}

TEST_P(Sums, ScaledConversionLimitsRoundingAndScaleFactors)
{
    struct Case
    {
        double value;
        std::int32_t sf;
        std::int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Expectations fit value · 2^−sf rounded in the current mode, nearest even by default: −5 at 1
    // is −2.5 → −2, and 7.5 at −2 is 30. Results past the int32 range give 2147483647 when
    // positive and INT32_MIN when negative. NaN gives INT32_MIN, as does 0 at −1024. Tiny results
    // such as 3 at 1022 give 0.
    const Case cases[] = {
        {0x1p40, 8, 2147483647},
        {-5, 1, -2},
        {1, -1024, 2147483647},
        {0, -1024, INT32_MIN},
        {1e300, 1023, 0},
        {-1e300, 1023, 0},
        {nan, 0, INT32_MIN},
        {-0x1p40, 0, INT32_MIN},
        {3, 1022, 0},
        {1, INT32_MIN, 2147483647},
        {5e9, INT32_MAX, 0},
        {2.5, 0, 2},
        {0x1p-1000, -1000, 1},
        {7.5, -2, 30},
    };
    for (const Case& c : cases)
    {
        // The complex conversion gets {value, −value}, and its first part must match the case.
        EXPECT_EQ(kernel().scale(&c.value, c.sf), c.expected) << c.value << " at scale factor " << c.sf;
        const double pair[2] = {c.value, -c.value};
        std::int32_t parts[2];
        kernel().scaleComplex(pair, parts, c.sf);
        EXPECT_EQ(parts[0], c.expected);
    }
    // The caller's rounding mode decides: 2.5 rounds down to 2 or up to 3.
    const double half = 5;
    std::int32_t down = 0, up = 0;
    withControlWord((_mm_getcsr() & ~_MM_ROUND_MASK & ~0x3Fu) | _MM_ROUND_DOWN,
                    [&] { down = kernel().scale(&half, 1); });
    withControlWord((_mm_getcsr() & ~_MM_ROUND_MASK & ~0x3Fu) | _MM_ROUND_UP, [&] { up = kernel().scale(&half, 1); });
    EXPECT_EQ(down, 2);
    EXPECT_EQ(up, 3);
}

TEST_P(Sums, LeaveTheControlWordAsFound)
{
    const std::vector<double> d = mixedDoubles(2 * 37, 73);
    const std::vector<float> f = mixedFloats(2 * 37, 74);
    const std::vector<std::int16_t> s = mixedIntegers<std::int16_t>(2 * 37, 75);
    double out[2];
    std::int32_t parts[2];
    // Every kernel runs once at length 37. The scale calls read only the first one or two doubles
    // of d.
    expectControlWordKept(
        [&]
        {
            kernel().f64(d.data(), 37, out);
            kernel().cf64(d.data(), 37, out);
            kernel().cf32(f.data(), 37, out);
            kernel().cf32Chunked(f.data(), 37, out);
            kernel().i16(s.data(), out, 37);
            kernel().ci16(s.data(), out, 37);
            kernel().scale(d.data(), 3);
            kernel().scaleComplex(d.data(), parts, -3);
        });
}

INSTANTIATE_TEST_SUITE_P(Builds, Sums, testing::ValuesIn(sumRows()), caseName<SumKernels>);
} // namespace
