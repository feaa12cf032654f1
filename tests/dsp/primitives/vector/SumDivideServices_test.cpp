// The group division and the even/odd float sum of the SSE4.1 and SSE3 builds, against references
// that follow their stated formulas and order of additions.

#include "PrimitiveHarness.h"
#include "dsp/primitives/vector/SumDivideServices.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
using namespace primitiveHarness;

// One build's division and sum entry points, with the processor level it needs; SetUp compares
// that level with tvrfChooseLevel(-1) to decide whether the build can run here.
struct ServiceBuild
{
    const char* name;
    int level;
    __m128 (*divide)(__m128, __m128, __m128, std::int32_t&);
    FloatPairSum (*sum)(const float*&, std::int64_t);
    FloatPairSum (*sumAligned)(const float*&, std::int64_t);
};

// Googletest prints the parameter through this in test names and failure messages, so a failure
// shows the build's name rather than the struct's bytes.
void PrintTo(const ServiceBuild& b, std::ostream* os)
{
    *os << b.name;
}

// Every test of the suite runs once for each row.
const ServiceBuild serviceBuilds[] = {
    {"SSE41", cpuLevelSse42, divKernel_SSE41, vecSumKernel_SSE41, vecSumKernel_Aligned_SSE41},
    {"SSE3", cpuLevelSse3, divKernel_SSE3, vecSumKernel_SSE3, vecSumKernel_Aligned_SSE3},
};

class Services : public testing::TestWithParam<ServiceBuild>
{
protected:
    void SetUp() override
    {
        // A build that needs a higher level than the one chosen here is skipped, not run.
        if (tvrfChooseLevel(-1) < GetParam().level)
            GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " build";
    }
};

using Four = std::array<float, 4>;

// The inputs are loaded unaligned, while out needs alignas(16) for the aligned store; the third
// argument is always 1.0f and flag is passed through by reference.
Four divide(const ServiceBuild& b, const Four& divisors, const Four& dividends, std::int32_t& flag)
{
    alignas(16) Four out;
    _mm_store_ps(out.data(),
                 b.divide(_mm_loadu_ps(divisors.data()), _mm_loadu_ps(dividends.data()), _mm_set1_ps(1.0f), flag));
    return out;
}

// The estimate comes from the processor, as the routine's does; the rest is the stated formula in
// scalar float steps.
float estimatedQuotient(float divisor, float dividend)
{
    // Each step is a separate float operation, so every intermediate rounding matches the
    // routine's and the comparison can be bitwise.
    const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(divisor)));
    // e is the residual of the reciprocal estimate: with divisor 2 and r exactly 0.5, e is 0 and
    // the result is just q0.
    const float e = 1.0f - divisor * r;
    const float q0 = dividend * r;
    const float inner = e * q0 + q0;
    // Expanded, this is q0 (1 + e + e^2), two terms of the series that corrects the reciprocal's
    // error.
    return q0 + inner * e;
}

TEST_P(Services, DivisionWithoutZeroDivisorFollowsTheRefinedEstimate)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-60, 60);
    const unsigned control = simdControlBits();
    for (int group = 0; group < 2000; ++group)
    {
        Four divisors, dividends;
        for (int lane = 0; lane < 4; ++lane)
        {
            // Magnitudes lie in [2^-60, 2^61) with random signs, so no divisor is zero and every
            // quotient lies between 2^-121 and 2^121, normal in single precision.
            divisors[lane] = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 2 ? -1.0f : 1.0f);
            dividends[lane] = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 2 ? -1.0f : 1.0f);
        }
        std::int32_t flag = 0;
        const Four q = divide(GetParam(), divisors, dividends, flag);
        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_EQ(bits(q[lane]), bits(estimatedQuotient(divisors[lane], dividends[lane])))
                << dividends[lane] << " / " << divisors[lane];
            // The Newton step brings the estimate to within a few units in the last place.
            const double exact = static_cast<double>(dividends[lane]) / divisors[lane];
            // Four units of 2^-24 relative to the exact quotient computed in double.
            ASSERT_NEAR(q[lane], exact, std::fabs(exact) * 4 * 0x1p-24);
        }
        ASSERT_EQ(flag, 0);
    }
    EXPECT_EQ(simdControlBits(), control);
}

TEST_P(Services, ZeroDivisorTurnsEveryLaneToItsOwnRule)
{
    const float nan = fromBits(0x7FC00001u);
    const std::uint32_t defaultNan = 0x7FC00000u;
    struct Case
    {
        float divisor, dividend;
        std::uint32_t expected;
    };
    // Worked rules: a zero divisor of either sign gives infinity with the dividend's sign (5 / -0
    // is +inf), 0/0 and any NaN give the default NaN 0x7FC00000, an infinite divisor gives 0, and
    // the smallest denormal divisor overflows 1 to infinity.
    const Case cases[] = {
        {0.0f, 5.0f, bits(inf)},         {-0.0f, 5.0f, bits(inf)},
        {0.0f, -5.0f, bits(-inf)},       {-0.0f, -inf, bits(-inf)},
        {0.0f, inf, bits(inf)},          {0.0f, 0.0f, defaultNan},
        {-0.0f, -0.0f, defaultNan},      {0.0f, nan, defaultNan},
        {nan, 3.0f, defaultNan},         {fromBits(0xFFC00123u), nan, defaultNan},
        {3.0f, 1.0f, bits(1.0f / 3.0f)}, {-7.0f, 2.0f, bits(2.0f / -7.0f)},
        {inf, 2.0f, bits(0.0f)},         {fromBits(1u), 1.0f, bits(inf)},
    };
    // Each case in every lane, next to a zero divisor so that the group goes lane by lane.
    for (const Case& c : cases)
        for (int lane = 0; lane < 4; ++lane)
        {
            // Unused lanes divide 1 by 0, so their expected result is +inf, as checked below.
            Four divisors = {0.0f, 0.0f, 0.0f, 0.0f}, dividends = {1.0f, 1.0f, 1.0f, 1.0f};
            divisors[lane] = c.divisor;
            dividends[lane] = c.dividend;
            // Keeps the neighbour's divisor zero, so the flag is set and the group goes lane by
            // lane even when the case's own divisor is nonzero.
            divisors[(lane + 1) % 4] = 0.0f;
            std::int32_t flag = 0;
            const Four q = divide(GetParam(), divisors, dividends, flag);
            EXPECT_EQ(bits(q[lane]), c.expected) << c.dividend << " / " << c.divisor << " in lane " << lane;
            EXPECT_EQ(bits(q[(lane + 1) % 4]), bits(inf));
            EXPECT_EQ(flag, 1);
        }
}

TEST_P(Services, ZeroDivisorFlagIsOnlyEverSet)
{
    // Starting at 1 shows that a group without zero divisors never clears the flag.
    std::int32_t flag = 1;
    divide(GetParam(), {1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, flag);
    EXPECT_EQ(flag, 1);
    // A NaN divisor alone does not send the group lane by lane: it takes the estimate and sets nothing.
    flag = 0;
    const Four q = divide(GetParam(), {fromBits(0x7FC00000u), 2.0f, 3.0f, 4.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, flag);
    EXPECT_TRUE(std::isnan(q[0]));
    EXPECT_EQ(flag, 0);
}

// The stated order of additions, lane by lane in scalar float.
FloatPairSum referenceSum(const float* p, std::int64_t count)
{
    // Four lanes of partial sums: element k goes to lane k mod 4 (k counted from the start), and
    // lanes 0 and 2 make the even result, lanes 1 and 3 the odd one.
    std::array<float, 4> acc = {0, 0, 0, 0};
    if (count >= 16)
    {
        // Blocks of 16 feed four separate accumulators, which are then combined in the pairing (0
        // + 2) + (1 + 3).
        std::array<std::array<float, 4>, 4> parts = {};
        for (; count >= 16; count -= 16, p += 16)
            for (int a = 0; a < 4; ++a)
                for (int lane = 0; lane < 4; ++lane)
                    parts[a][lane] += p[4 * a + lane];
        for (int lane = 0; lane < 4; ++lane)
            acc[lane] = (parts[0][lane] + parts[2][lane]) + (parts[1][lane] + parts[3][lane]);
    }
    for (; count >= 4; count -= 4, p += 4)
        for (int lane = 0; lane < 4; ++lane)
            acc[lane] += p[lane];
    // Trace for count 7: the 4-block gives acc = p0..p3, the pair adds p4 to lane 0 and p5 to lane
    // 1, the single adds p6 to lane 0; even = (p0 + p4 + p6) + p2 and odd = (p1 + p5) + p3.
    if (count >= 2)
    {
        acc[0] += p[0];
        acc[1] += p[1];
        p += 2;
        count -= 2;
    }
    if (count >= 1)
        acc[0] += p[0];
    return {acc[0] + acc[2], acc[1] + acc[3]};
}

// Sums are exact in neither order, so values of mixed magnitudes make a wrong order visible.
std::vector<float> roughValues(std::size_t n, unsigned seed)
{
    // Exponents from -30 to 30, one value in three negative.
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::vector<float> v(n);
    for (float& f : v)
        f = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 3 == 0 ? -1.0f : 1.0f);
    return v;
}

void expectSum(FloatPairSum (*sum)(const float*&, std::int64_t), const float* data, std::size_t n)
{
    const FloatPairSum expected = referenceSum(data, static_cast<std::int64_t>(n));
    // The routine takes the pointer by reference and must leave it just past the n values it
    // summed.
    const float* p = data;
    const FloatPairSum got = sum(p, static_cast<std::int64_t>(n));
    ASSERT_EQ(bits(got.even), bits(expected.even)) << "n " << n;
    ASSERT_EQ(bits(got.odd), bits(expected.odd)) << "n " << n;
    ASSERT_EQ(p, data + n);
}

TEST_P(Services, SumAddsInTheStatedOrderAtEveryLengthAndOffset)
{
    std::vector<std::size_t> lengths;
    // Lengths 0 to 67 reach every remainder of the 16-, 4-, 2- and 1-element stages.
    for (std::size_t n = 0; n <= 67; ++n)
        lengths.push_back(n);
    for (const std::size_t n : {255, 1024, 32768, 40001})
        lengths.push_back(n);
    const unsigned control = simdControlBits();
    for (const std::size_t n : lengths)
    {
        const std::vector<float> values = roughValues(n, static_cast<unsigned>(n));
        // Offsets step by four floats; only offset 0 is given to the aligned variant.
        for (std::size_t offset = 0; offset < 16; offset += 4)
        {
            GuardedFloats data(n, offset);
            data.fill(values);
            expectSum(GetParam().sum, data.data(), n);
            if (offset == 0)
                expectSum(GetParam().sumAligned, data.data(), n);
            ASSERT_TRUE(data.guardsIntact());
        }
    }
    EXPECT_EQ(simdControlBits(), control);
}

TEST_P(Services, SumRoundsInTheCallersMode)
{
    const ScopedMxcsr restore;
    const unsigned saved = _mm_getcsr();
    for (const unsigned mode : {_MM_ROUND_DOWN, _MM_ROUND_UP, _MM_ROUND_TOWARD_ZERO})
    {
        // Only the rounding field differs from the saved word; the reference and the routine both
        // run with it set, so a routine that forced round-to-nearest would differ in the last bit.
        const unsigned caller = (saved & ~_MM_ROUND_MASK) | mode;
        _mm_setcsr(caller);
        for (const std::size_t n : {2u, 7u, 23u, 67u, 1001u})
        {
            GuardedFloats data(n, 0);
            data.fill(roughValues(n, 99));
            expectSum(GetParam().sumAligned, data.data(), n);
            expectSum(GetParam().sum, data.data(), n);
        }
        // Masking the low six bits ignores the exception flags, which the additions may raise, and
        // checks only that the control bits are left as the caller set them.
        EXPECT_EQ(_mm_getcsr() & ~0x3Fu, caller & ~0x3Fu);
    }
}

INSTANTIATE_TEST_SUITE_P(Build, Services, testing::ValuesIn(serviceBuilds),
                         [](const testing::TestParamInfo<ServiceBuild>& info) { return std::string(info.param.name); });
} // namespace
