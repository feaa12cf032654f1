// Element-wise division of doubles, complex floats and complex doubles in the SSE4.1 and SSE3
// builds: every length and placement against a model of the grouping computed here (under every
// caller's MXCSR mode, so that the kernels round as the caller asked), the shared-reciprocal
// quotients within a few units of the exact ones, and the zero-divisor indication at every
// position of head, blocks and tail.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/DivisionKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace float_division_test
{
using namespace vectorVariantHarness;

using DivisionFn64 = std::int32_t (*)(const double*, const double*, double*, std::int32_t);
using DivisionFn32 = std::int32_t (*)(const float*, const float*, float*, std::int32_t);

struct FloatDivisionKernels
{
    DivisionFn64 f64;
    DivisionFn32 cf32;
    DivisionFn64 cf64;
};

std::vector<KernelCase<FloatDivisionKernels>> floatDivisionRows()
{
    return bundleCases<FloatDivisionKernels>("division", VARIANT_CASES(divKernel_F64),
                                             [](Build build)
                                             {
                                                 return FloatDivisionKernels{VARIANT_IN(divKernel_F64, build),
                                                                             VARIANT_IN(divKernel_CF32, build),
                                                                             VARIANT_IN(divKernel_CF64, build)};
                                             });
}

class FloatDivision : public PerKernel<FloatDivisionKernels>
{
};

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::uint64_t defaultNan64 = 0x7FF8000000000000ull;
constexpr std::uint32_t defaultNan32 = 0x7FC00000u;

bool bit3(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 8u) != 0;
}

// ---- Models of the kernels, element by element in the stated order ----

struct Expected64
{
    std::vector<double> values;
    std::int32_t indication = 0;
};

double zeroDivisorWithDividendSign(double dividend)
{
    const double quotient = dividend / 0.0;
    return std::copysign(quotient, dividend);
}

double lonelyQuotient(double divisor, double dividend, std::int32_t& indication)
{
    if (divisor != 0.0)
        return dividend / divisor;
    indication |= 1;
    if (dividend == 0.0 || std::isnan(dividend))
        return std::bit_cast<double>(defaultNan64);
    return std::copysign(infinity, dividend);
}

bool shareable(double d)
{
    return std::fabs(d) >= 0x1p-255 && std::fabs(d) <= 0x1p255;
}

double roundedPattern(double q)
{
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(q) + 2) & ~std::uint64_t{3});
}

Expected64 modelF64(const double* d, const double* x, const double* dst, std::int32_t n)
{
    Expected64 e;
    e.values.resize(static_cast<std::size_t>(n));
    std::int32_t i = 0;
    if (bit3(dst))
    {
        e.values[0] = lonelyQuotient(d[0], x[0], e.indication);
        i = 1;
    }
    for (; n - i >= 8; i += 8)
    {
        const double* b = d + i;
        const double* a = x + i;
        double* q = e.values.data() + i;
        bool shared = true;
        for (int k = 0; k < 8; ++k)
            shared = shared && shareable(b[k]);
        for (int lane = 0; lane < 2; ++lane)
        {
            if (!shared)
            {
                for (int k = lane; k < 8; k += 2)
                {
                    q[k] = b[k] == 0.0 ? zeroDivisorWithDividendSign(a[k]) : a[k] / b[k];
                    if (b[k] == 0.0)
                        e.indication |= 1 << lane;
                }
                continue;
            }
            const double ac = b[lane] * b[lane + 4], bd = b[lane + 2] * b[lane + 6];
            const double r = 1.0 / (ac * bd);
            const double bdr = bd * r, acr = ac * r;
            q[lane] = roundedPattern(a[lane] * (b[lane + 4] * bdr));
            q[lane + 4] = roundedPattern(a[lane + 4] * (b[lane] * bdr));
            q[lane + 2] = roundedPattern(a[lane + 2] * (b[lane + 6] * acr));
            q[lane + 6] = roundedPattern(a[lane + 6] * (b[lane + 2] * acr));
        }
    }
    for (; i < n; ++i)
        e.values[static_cast<std::size_t>(i)] = lonelyQuotient(d[i], x[i], e.indication);
    return e;
}

void complexQuotient64(const double* b, const double* a, double inv, double* q)
{
    q[0] = (b[0] * a[0] + a[1] * b[1]) * inv;
    q[1] = (b[0] * a[1] - b[1] * a[0]) * inv;
}

double squaredMagnitude(const double* b)
{
    return b[0] * b[0] + b[1] * b[1];
}

Expected64 modelCF64(const double* d, const double* x, std::int32_t n)
{
    Expected64 e;
    e.values.resize(2 * static_cast<std::size_t>(n));
    const double nan = std::bit_cast<double>(defaultNan64);
    std::int32_t i = 0;
    for (; n - i >= 2; i += 2)
    {
        const double den[2] = {squaredMagnitude(d + 2 * i), squaredMagnitude(d + 2 * i + 2)};
        const bool shared = den[0] >= 0x1p-510 && den[0] <= 0x1p510 && den[1] >= 0x1p-510 && den[1] <= 0x1p510;
        const double s = 1.0 / (den[0] * den[1]);
        for (int lane = 0; lane < 2; ++lane)
        {
            double inv = shared ? den[1 - lane] * s : 1.0 / den[lane];
            if (!shared && den[lane] == 0.0)
            {
                inv = nan;
                e.indication |= 1 << lane;
            }
            complexQuotient64(d + 2 * (i + lane), x + 2 * (i + lane), inv,
                              &e.values[2 * static_cast<std::size_t>(i + lane)]);
        }
    }
    if (i < n)
    {
        const double den = squaredMagnitude(d + 2 * i);
        if (den == 0.0)
            e.indication |= 1;
        complexQuotient64(d + 2 * i, x + 2 * i, 1.0 / den, &e.values[2 * static_cast<std::size_t>(i)]);
        if (den == 0.0 || std::isnan(den))
            e.values[2 * static_cast<std::size_t>(i)] = e.values[2 * static_cast<std::size_t>(i) + 1] = nan;
    }
    return e;
}

struct Expected32
{
    std::vector<float> values;
    std::int32_t indication = 0;
};

float estimate(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

// One group of `size` complex values, its other lanes holding (2, 2).
void modelGroupCF32(const float* d, const float* x, std::int32_t size, float* q, std::int32_t& indication)
{
    for (std::int32_t lane = 0; lane < size; ++lane)
    {
        const float br = d[2 * lane], bi = d[2 * lane + 1], ar = x[2 * lane], ai = x[2 * lane + 1];
        float den = br * br + bi * bi;
        const bool zero = den < 0x1p-126f;
        if (zero)
        {
            den += 2.0f;
            indication |= 1 << lane;
        }
        const float r = estimate(den);
        float inv = (2.0f - den * r) * r;
        if (zero)
            inv += std::bit_cast<float>(defaultNan32);
        q[2 * lane] = (br * ar + ai * bi) * inv;
        q[2 * lane + 1] = (br * ai - bi * ar) * inv;
    }
}

Expected32 modelCF32(const float* d, const float* x, const float* dst, std::int32_t n)
{
    Expected32 e;
    e.values.resize(2 * static_cast<std::size_t>(n));
    std::int32_t i = 0;
    const auto group = [&](std::int32_t size)
    {
        modelGroupCF32(d + 2 * i, x + 2 * i, size, &e.values[2 * static_cast<std::size_t>(i)], e.indication);
        i += size;
    };
    if (bit3(dst))
        group(1);
    while (n - i >= 4)
        group(4);
    if (n - i >= 2)
        group(2);
    if (n - i >= 1)
        group(1);
    return e;
}

// ---- Data and comparison ----

// The sources at every 8-byte (doubles) or 4-byte (floats) placement within 16 bytes, together
// and apart, the destination likewise: each of the kernels' loop variants and heads.
struct Placement
{
    std::size_t dst, divisors, dividends;
};

std::vector<Placement> placements(std::size_t step)
{
    std::vector<Placement> all;
    for (std::size_t dst = 0; dst < 16; dst += step)
        for (std::size_t src = 0; src < 16; src += step)
        {
            all.push_back({dst, src, src});
            all.push_back({dst, src, (src + 8) % 16});
        }
    return all;
}

template <class F, class Kernel, class Model>
void checkEveryPlacement(Kernel kernel, Model model, std::size_t perItem, const std::vector<F>& divisors,
                         const std::vector<F>& dividends, const std::vector<std::size_t>& counts)
{
    for (const std::size_t n : counts)
        for (const Placement& p : placements(sizeof(F)))
        {
            Guarded<F> d(perItem * n, p.divisors), x(perItem * n, p.dividends), dst(perItem * n, p.dst);
            d.fill(divisors);
            x.fill(dividends);
            const auto count = static_cast<std::int32_t>(n);
            const std::int32_t indication = kernel(d.data(), x.data(), dst.data(), count);
            const auto expected = model(d.data(), x.data(), dst.data(), count);
            for (std::size_t i = 0; i < perItem * n; ++i)
                ASSERT_TRUE(sameValue(dst[i], expected.values[i]))
                    << "value " << i << " of " << perItem * n << ", destination " << p.dst << ", sources " << p.divisors
                    << " and " << p.dividends;
            ASSERT_EQ(indication, expected.indication) << n << " at destination " << p.dst;
            ASSERT_TRUE(dst.guardsIntact()) << n << " at destination " << p.dst;
        }
}

// Every length, rare and frequent special values.
template <class F, class Kernel, class Model>
void checkAgainstModel(Kernel kernel, Model model, std::size_t perItem, unsigned seed)
{
    const std::size_t floats = perItem * longestLength();
    for (const unsigned oneIn : {40u, 3u})
    {
        const auto values = [&](unsigned valueSeed)
        {
            if constexpr (sizeof(F) == 8)
                return mostlyNormal<double>(floats, valueSeed, oneIn, 60);
            else
                return mostlyNormal<float>(floats, valueSeed, oneIn, 30);
        };
        checkEveryPlacement<F>(kernel, model, perItem, values(seed), values(seed + 7), lengths());
    }
}

TEST_P(FloatDivision, F64MatchesTheModelAtEveryLengthAndPlacement)
{
    checkAgainstModel<double>(kernel().f64, modelF64, 1, 11);
}

TEST_P(FloatDivision, CF64MatchesTheModelAtEveryLengthAndPlacement)
{
    checkAgainstModel<double>(
        kernel().cf64,
        [](const double* d, const double* x, const double*, std::int32_t n) { return modelCF64(d, x, n); }, 2, 21);
}

TEST_P(FloatDivision, CF32MatchesTheModelAtEveryLengthAndPlacement)
{
    checkAgainstModel<float>(kernel().cf32, modelCF32, 2, 31);
}

// Under flush-to-zero, denormals-are-zero and the directed rounding modes the kernels compute as
// the model does under the same mode, and hand the control word back as set.
TEST_P(FloatDivision, FollowTheCallersModeAndKeepIt)
{
    std::vector<std::size_t> counts;
    for (std::size_t n = 1; n <= 24; ++n)
        counts.push_back(n);
    counts.push_back(67);
    const std::vector<double> d64 = mostlyNormal<double>(2 * 67, 41, 6, 60),
                              x64 = mostlyNormal<double>(2 * 67, 42, 6, 60);
    const std::vector<float> d32 = mostlyNormal<float>(2 * 67, 43, 6, 30), x32 = mostlyNormal<float>(2 * 67, 44, 6, 30);
    const primitiveHarness::ScopedMxcsr restore;
    for (const unsigned word : callerControlWords())
    {
        _mm_setcsr(word);
        checkEveryPlacement<double>(kernel().f64, modelF64, 1, d64, x64, counts);
        checkEveryPlacement<double>(
            kernel().cf64,
            [](const double* d, const double* x, const double*, std::int32_t n) { return modelCF64(d, x, n); }, 2, d64,
            x64, counts);
        checkEveryPlacement<float>(kernel().cf32, modelCF32, 2, d32, x32, counts);
        ASSERT_EQ(_mm_getcsr() & ~0x3Fu, word) << std::hex << "MXCSR set to " << word;
        if (HasFatalFailure())
            return;
    }
}

// Away from the extremes a shared-reciprocal quotient is within a few units in the last place of
// the exact one: seven roundings of half a unit each, then the rounding step's -1 to +2.
TEST_P(FloatDivision, SharedReciprocalQuotientsStayCloseToExact)
{
    const std::size_t n = 4096;
    const std::vector<double> divisors = mostlyNormal<double>(n, 51, 1u << 30, 60),
                              dividends = mostlyNormal<double>(n, 52, 1u << 30, 60);
    std::vector<double> dst(n);
    ASSERT_EQ(kernel().f64(divisors.data(), dividends.data(), dst.data(), static_cast<std::int32_t>(n)), 0);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double exact = static_cast<double>(static_cast<long double>(dividends[i]) / divisors[i]);
        ASSERT_LE(ulpDistance(dst[i], exact), 10.0) << dividends[i] << " / " << divisors[i];
        ASSERT_EQ(std::bit_cast<std::uint64_t>(dst[i]) & 3u, 0u) << i;
    }
}

TEST_P(FloatDivision, WorkedValuesF64)
{
    // Nine elements from an aligned destination: a block of eight, then one divided exactly.
    Guarded<double> d(9), x(9), dst(9);
    for (int i = 0; i < 9; ++i)
    {
        d[i] = 3.0 + 4 * i;
        x[i] = 1.0 + i;
    }
    ASSERT_EQ(kernel().f64(d.data(), x.data(), dst.data(), 9), 0);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(dst[i]) & 3u, 0u) << i;
        EXPECT_LE(ulpDistance(dst[i], x[i] / d[i]), 4.0) << i;
    }
    EXPECT_EQ(dst[8], 9.0 / 35.0);

    // Zero divisors inside a block: infinities of the dividend's sign, NaN for 0/0.
    const std::vector<double> divisors = {0.0, 1.0, -0.0, 1.0, 0.0, 1.0, 1.0, 1.0};
    const std::vector<double> dividends = {5.0, 2.0, 5.0, 2.0, 0.0, 2.0, 2.0, -5.0};
    Guarded<double> b(8), a(8), q(8);
    b.fill(divisors);
    a.fill(dividends);
    EXPECT_EQ(kernel().f64(b.data(), a.data(), q.data(), 8), 1);
    EXPECT_EQ(q[0], infinity);
    EXPECT_EQ(q[2], infinity);
    EXPECT_TRUE(std::isnan(q[4]) && !std::signbit(q[4]));
    EXPECT_EQ(q[1], 2.0);
    EXPECT_EQ(q[7], -5.0);
    a[0] = -5.0;
    a[4] = -0.0;
    kernel().f64(b.data(), a.data(), q.data(), 8);
    EXPECT_EQ(q[0], -infinity);
    EXPECT_TRUE(std::isnan(q[4]) && std::signbit(q[4])) << "0/0 takes the dividend's sign";

    // A zero divisor beside an infinite one is reported too, and its quotient takes the
    // dividend's sign.
    b.fill({-0.0, 1.0, infinity, 1.0, 1.0, 1.0, 1.0, 1.0});
    a.fill({5.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(kernel().f64(b.data(), a.data(), q.data(), 8), 1);
    EXPECT_EQ(q[0], infinity);
    EXPECT_TRUE(sameValue(q[2], 0.0));

    // A tail element: -0 divides 3 to +infinity; 0/0 gives the default NaN.
    Guarded<double> tb(2), ta(2), tq(2);
    tb.fill({-0.0, 0.0});
    ta.fill({3.0, -0.0});
    EXPECT_EQ(kernel().f64(tb.data(), ta.data(), tq.data(), 2), 1);
    EXPECT_EQ(tq[0], infinity);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(tq[1]), defaultNan64);

    // Divisors whose products leave the double range still give exact quotients.
    b.fill({1e-160, 1e150, 1e-160, 1e150, 3.0, 3.0, 3.0, 3.0});
    a.fill({1e-10, 1.0, 1e-10, 1.0, 1.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(kernel().f64(b.data(), a.data(), q.data(), 8), 0);
    EXPECT_EQ(q[0], 1e-10 / 1e-160);
    EXPECT_EQ(q[1], 1.0 / 1e150);
}

TEST_P(FloatDivision, WorkedValuesComplex)
{
    // CF64: (4 + 2i) / (1 + 1i) = 3 - i beside a zero divisor, which gives NaN parts.
    Guarded<double> d(4), x(4), q(4);
    d.fill({1.0, 1.0, 0.0, -0.0});
    x.fill({4.0, 2.0, 1.0, 1.0});
    EXPECT_EQ(kernel().cf64(d.data(), x.data(), q.data(), 2), 2);
    EXPECT_EQ(q[0], 3.0);
    EXPECT_EQ(q[1], -1.0);
    EXPECT_TRUE(std::isnan(q[2]) && std::isnan(q[3]));
    // A last value alone with a zero divisor: the default NaN in both parts.
    EXPECT_EQ(kernel().cf64(d.data() + 2, x.data() + 2, q.data(), 1), 1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q[0]), defaultNan64);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(q[1]), defaultNan64);

    // Squared magnitudes whose product overflows: each value is still divided correctly.
    d.fill({1e80, 0.0, 0.0, 1e80});
    x.fill({1e80, 0.0, 0.0, 2e80});
    EXPECT_EQ(kernel().cf64(d.data(), x.data(), q.data(), 2), 0);
    EXPECT_EQ(q[0], 1.0);
    EXPECT_EQ(q[2], 2.0);

    // CF32: 1e-30 squares to 0 and 1e-20 to a subnormal: both count as zero divisors.
    Guarded<float> fd(6), fx(6), fq(6);
    fd.fill({1e-30f, 0.0f, 2.0f, 0.0f, 1e-20f, 0.0f});
    fx.fill({1.0f, 1.0f, 4.0f, 2.0f, 1e-20f, 0.0f});
    EXPECT_EQ(kernel().cf32(fd.data(), fx.data(), fq.data(), 3), 1);
    EXPECT_TRUE(std::isnan(fq[0]) && std::isnan(fq[1]));
    EXPECT_NEAR(fq[2], 2.0f, 2e-6f);
    EXPECT_NEAR(fq[3], 1.0f, 2e-6f);
    EXPECT_TRUE(std::isnan(fq[4]) && std::isnan(fq[5]));

    // Three values (a group of two and a single one): the filler lanes never count.
    fd.fill({1.0f, 0.0f, 0.0f, 2.0f, 4.0f, 0.0f});
    fx.fill({1.0f, 1.0f, 2.0f, 0.0f, 8.0f, 4.0f});
    EXPECT_EQ(kernel().cf32(fd.data(), fx.data(), fq.data(), 3), 0);
    EXPECT_NEAR(fq[3], -1.0f, 2e-6f);
    EXPECT_NEAR(fq[4], 2.0f, 2e-6f);
}

// One zero divisor at each position, for each head, block and tail: the indication names its lane
// bit (F64 blocks and CF64 pairs: 1 or 2 by lane, alone 1; CF32: bit k of lane k in its group),
// its result is NaN or infinite and the others are written.
TEST_P(FloatDivision, ZeroDivisorIndicationAtEveryPositionAndPath)
{
    const std::int32_t n = 19;
    for (const std::size_t offset : {0u, 8u})
        for (std::int32_t zeroAt = 0; zeroAt < n; ++zeroAt)
        {
            Guarded<double> d(2 * n), x(2 * n), q(2 * n, offset);
            for (std::int32_t i = 0; i < 2 * n; ++i)
            {
                d[i] = 1.5 + i;
                x[i] = -2.0 - i;
            }
            d[zeroAt] = 0.0;
            // F64: alone when it is the head (destination 8 past 16) or in the tail of 3 that
            // follows two blocks of 8.
            const std::int32_t start = offset == 8 ? 1 : 0;
            const bool alone = zeroAt < start || zeroAt >= start + 16;
            const std::int32_t f64Bit = alone ? 1 : 1 << ((zeroAt - start) % 2);
            ASSERT_EQ(kernel().f64(d.data(), x.data(), q.data(), n), f64Bit) << zeroAt << " at " << offset;
            for (std::int32_t i = 0; i < n; ++i)
                ASSERT_LE(ulpDistance(q[i], i == zeroAt ? -infinity : x[i] / d[i]), 10.0) << i;

            // CF64: pairs from value 0, the last of 19 alone.
            d[2 * zeroAt] = 0.0;
            d[2 * zeroAt + 1] = 0.0;
            const std::int32_t cf64Bit = zeroAt == n - 1 ? 1 : 1 << (zeroAt % 2);
            ASSERT_EQ(kernel().cf64(d.data(), x.data(), q.data(), n), cf64Bit) << zeroAt << " at " << offset;
            ASSERT_TRUE(std::isnan(q[2 * zeroAt]) && std::isnan(q[2 * zeroAt + 1]));
            ASSERT_FALSE(std::isnan(q[2 * ((zeroAt + 1) % n)]));

            // CF32 (offsets 0 and 8 of the destination): one alone at 8, then groups of 4, a
            // two and a one.
            Guarded<float> fd(2 * n), fx(2 * n), fq(2 * n, offset);
            for (std::int32_t i = 0; i < 2 * n; ++i)
            {
                fd[i] = static_cast<float>(d[i]);
                fx[i] = static_cast<float>(x[i]);
            }
            const std::int32_t groupsFrom = offset == 8 ? 1 : 0;
            const std::int32_t fours = (n - groupsFrom) / 4 * 4;
            std::int32_t lane = 0;
            if (zeroAt >= groupsFrom && zeroAt < groupsFrom + fours)
                lane = (zeroAt - groupsFrom) % 4;
            else if (zeroAt >= groupsFrom + fours)
                lane = (zeroAt - groupsFrom - fours) % 2;
            ASSERT_EQ(kernel().cf32(fd.data(), fx.data(), fq.data(), n), 1 << lane) << zeroAt << " at " << offset;
            ASSERT_TRUE(std::isnan(fq[2 * zeroAt]) && std::isnan(fq[2 * zeroAt + 1]));
            ASSERT_TRUE(fq.guardsIntact());
        }
}

INSTANTIATE_TEST_SUITE_P(Builds, FloatDivision, testing::ValuesIn(floatDivisionRows()), caseName<FloatDivisionKernels>);
} // namespace float_division_test
