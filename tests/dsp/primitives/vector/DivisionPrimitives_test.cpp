// Division and square root of every build: against the estimate formula evaluated here, against
// exact and double-precision references, at every length and layout, and the caller's MXCSR.

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace
{
using namespace primitiveHarness;

constexpr float defaultNan = std::numeric_limits<float>::quiet_NaN(); // 0x7FC00000

// The quotient of the estimate with its correction, one lane of the processor's own estimate.
float formulaQuotient(float a, float b)
{
    const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(b)));
    const float e = 1.0f - b * r;
    const float q0 = a * r;
    const float q1 = q0 * e + q0;
    return q0 + q1 * e;
}

// Where the estimate holds, the kernels keep it (or divide exactly); elsewhere they must divide.
bool estimateHolds(float a, float b)
{
    const float magnitude = std::fabs(b);
    return magnitude >= std::numeric_limits<float>::min() && magnitude < 1e36f && std::isfinite(formulaQuotient(a, b));
}

std::uint32_t zeroByZeroBits(const PrimitiveBuild& build)
{
    return &build == &primitivesAvx ? 0x7FBFFFFFu : 0x7FC00000u;
}

// Normal floats of random sign from 2^-40 to 2^40.
std::vector<float> normalValues(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::vector<float> v(n);
    for (float& f : v)
        f = static_cast<float>((engine() % 2 != 0 ? -1.0 : 1.0) * std::ldexp(mantissa(engine), exponent(engine)));
    return v;
}

class Division : public PerBuild
{
};

// Normal operands: the formula's bits at every length, destination offset and divisor layout
// (in place on the divisor too), and within the bound of the true quotient.
TEST_P(Division, EstimatedQuotientsAtEveryLengthAndLayout)
{
    unsigned seed = 20;
    double worst = 0.0;
    for (const std::size_t n : tableOfLengths())
        for (const std::size_t dstOffset : {0, 4, 8, 12, 16, 20, 24, 28, 1})
            for (const int divisorShift : {-1, 0, 4, 34})
            {
                SCOPED_TRACE(testing::Message()
                             << "n " << n << ", dst offset " << dstOffset << ", divisor shift " << divisorShift);
                const std::vector<float> a = normalValues(n, seed++), b = normalValues(n, seed++);
                GuardedFloats values(n, dstOffset),
                    divisor(n, divisorShift < 0 ? 0 : (dstOffset + static_cast<std::size_t>(divisorShift)) % 64);
                values.fill(a);
                divisor.fill(b);
                const float* const by = divisorShift < 0 ? values.data() : divisor.data();
                const std::vector<float>& bUsed = divisorShift < 0 ? a : b;
                ASSERT_EQ(build().div(by, values.data(), static_cast<int>(n)), primStatus::ok);
                for (std::size_t i = 0; i < n; ++i)
                {
                    ASSERT_EQ(bits(values.get(i)), bits(formulaQuotient(a[i], bUsed[i]))) << a[i] << " / " << bUsed[i];
                    worst = std::max(worst, ulpError(values.get(i), static_cast<double>(a[i]) / bUsed[i]));
                }
                ASSERT_TRUE(values.guardsIntact() && divisor.guardsIntact());
                for (std::size_t i = 0; divisorShift >= 0 && i < n; ++i)
                    ASSERT_EQ(bits(divisor.get(i)), bits(b[i])) << "divisor changed at " << i;
            }
    EXPECT_LE(worst, divisionUlpBound);
    RecordProperty("worstUlp", std::to_string(worst));
}

// Special values in every position: zero divisors get their fixed values and the warning, NaN
// divisors the default NaN, lanes where the estimate cannot hold the IEEE quotient, and the others
// the estimate or the IEEE quotient.
TEST_P(Division, SpecialOperandsAtEveryLayout)
{
    unsigned seed = 300;
    for (const std::size_t n : tableOfLengths())
        for (const std::size_t dstOffset : {0, 4, 12, 28, 1})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << ", dst offset " << dstOffset);
            const std::vector<float> a = mixedValues(n, seed++), b = mixedValues(n, seed++);
            GuardedFloats values(n, dstOffset);
            values.fill(a);
            const bool anyZero = std::any_of(b.begin(), b.end(), [](float f) { return f == 0.0f; });
            ASSERT_EQ(build().div(b.data(), values.data(), static_cast<int>(n)),
                      anyZero ? primStatus::divisionByZero : primStatus::ok);
            for (std::size_t i = 0; i < n; ++i)
            {
                const float result = values.get(i);
                const float ieee = a[i] / b[i];
                bool right;
                if (b[i] == 0.0f)
                    right =
                        bits(result) == (a[i] == 0.0f || std::isnan(a[i]) ? zeroByZeroBits(build())
                                                                          : 0x7F800000u | (bits(a[i]) & 0x80000000u));
                else if (std::isnan(b[i]))
                    right = bits(result) == bits(defaultNan);
                else if (estimateHolds(a[i], b[i]))
                    right = bits(result) == bits(formulaQuotient(a[i], b[i])) || sameResult(result, ieee, true);
                else
                    right = sameResult(result, ieee, true);
                ASSERT_TRUE(right) << a[i] << " / " << b[i] << " gave " << result << " (0x" << std::hex << bits(result)
                                   << ")";
            }
            ASSERT_TRUE(values.guardsIntact());
        }
}

// The worked cases, in one aligned group of eight: the fixed values of zero divisors, and in the
// SSE builds the exact quotients of the group's other elements; the IEEE quotients where the
// estimate fails, in a group of their own.
TEST_P(Division, ZeroDivisorsAndOutOfRangeOperands)
{
    const float nan = defaultNan;
    GuardedFloats values(16, 0);
    values.fill({5.0f, -5.0f, -5.0f, 0.0f, nan, 1.0f, 1.0f, 7.0f, //
                 inf, -inf, 1e38f, 3e38f, 1e-10f, 2.0f, 1.0f, 1.0f});
    const std::vector<float> divisor = {0.0f, 0.0f, -0.0f, 0.0f,  0.0f,
                                        nan,  3.0f, 9.0f, //
                                        2.0f, 2.0f, 1e38f, 0.25f, fromBits(0x0001D4C0u),
                                        inf,  1.0f, 3.0f};
    ASSERT_EQ(build().div(divisor.data(), values.data(), 16), primStatus::divisionByZero);

    const std::uint32_t expectedBits[] = {
        0x7F800000u, 0xFF800000u, 0xFF800000u, zeroByZeroBits(build()), zeroByZeroBits(build()), 0x7FC00000u};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(bits(values.get(i)), expectedBits[i]) << i;
    const bool exactGroup = &build() != &primitivesAvx;
    EXPECT_EQ(bits(values.get(6)), bits(exactGroup ? 1.0f / 3.0f : formulaQuotient(1.0f, 3.0f)));
    EXPECT_EQ(bits(values.get(7)), bits(exactGroup ? 7.0f / 9.0f : formulaQuotient(7.0f, 9.0f)));

    const float ieee[] = {inf, -inf, 1.0f, inf, 1e-10f / fromBits(0x0001D4C0u), 0.0f};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(bits(values.get(8 + i)), bits(ieee[i])) << 8 + i;
    // Their neighbours: divided too in the SSE builds' group, estimated in the AVX build.
    EXPECT_EQ(bits(values.get(14)), bits(exactGroup ? 1.0f : formulaQuotient(1.0f, 1.0f)));
    EXPECT_EQ(bits(values.get(15)), bits(exactGroup ? 1.0f / 3.0f : formulaQuotient(1.0f, 3.0f)));
    EXPECT_TRUE(values.guardsIntact());
}

class SquareRoot : public PerBuild
{
};

// Positive normal inputs over 2^-126 .. 2^128 at every length and layout, in place as the entry
// runs, within the bound of the true root.
TEST_P(SquareRoot, WithinTheBoundAtEveryLengthAndLayout)
{
    std::mt19937 engine(40);
    std::uniform_int_distribution<std::uint32_t> positiveNormal(0x00800000u, 0x7F7FFFFFu);
    double worst = 0.0;
    for (const std::size_t n : tableOfLengths())
        for (const std::size_t offset : {0, 4, 8, 12, 16, 20, 24, 28, 1})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
            std::vector<float> x(n);
            for (float& f : x)
                f = fromBits(positiveNormal(engine));
            GuardedFloats values(n, offset);
            values.fill(x);
            ASSERT_EQ(build().sqrt(values.data(), static_cast<int>(n)), primStatus::ok);
            for (std::size_t i = 0; i < n; ++i)
            {
                const double error = ulpError(values.get(i), std::sqrt(static_cast<double>(x[i])));
                ASSERT_LE(error, rootUlpBound) << "sqrt " << x[i] << " gave " << values.get(i);
                worst = std::max(worst, error);
            }
            ASSERT_TRUE(values.guardsIntact());
        }
    RecordProperty("worstUlp", std::to_string(worst));
}

// Specials anywhere: the correctly rounded root of zeros, infinities and subnormal values (the
// exact root serves them), NaN for NaN and 0xFFC00000 for negative values, the warning exactly when
// a value is below zero.
TEST_P(SquareRoot, SpecialInputsAtEveryLayout)
{
    unsigned seed = 600;
    for (const std::size_t n : tableOfLengths())
        for (const std::size_t offset : {0, 4, 12, 28, 1})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
            std::vector<float> x = mixedValues(n, seed++);
            if (seed % 2 == 0) // half the arrays without negative values: no warning then
                for (float& f : x)
                    f = fromBits(bits(f) & 0x7FFFFFFFu);
            GuardedFloats values(n, offset);
            values.fill(x);
            const bool anyNegative = std::any_of(x.begin(), x.end(), [](float f) { return f < 0.0f; });
            ASSERT_EQ(build().sqrt(values.data(), static_cast<int>(n)),
                      anyNegative ? primStatus::sqrtOfNegative : primStatus::ok);
            for (std::size_t i = 0; i < n; ++i)
            {
                const float result = values.get(i);
                bool right;
                if (x[i] < 0.0f)
                    right = bits(result) == 0xFFC00000u;
                else if (std::isnan(x[i]))
                    right = std::isnan(result);
                else if (std::fpclassify(x[i]) != FP_NORMAL)
                    right = bits(result) == bits(static_cast<float>(std::sqrt(static_cast<double>(x[i]))));
                else
                    right = ulpError(result, std::sqrt(static_cast<double>(x[i]))) <= rootUlpBound;
                ASSERT_TRUE(right) << "sqrt " << x[i] << " (0x" << std::hex << bits(x[i]) << ") gave 0x"
                                   << bits(result);
            }
            ASSERT_TRUE(values.guardsIntact());
        }
}

// A caller with every exception unmasked or masked, its own flags set or clear: at every length
// (scalar head, blocks, vector and scalar rest, each path on its own), negative inputs trap nowhere
// and raise no flag, and MXCSR comes back with the caller's control bits, invalid and
// divide-by-zero flags.
TEST_P(SquareRoot, CallersMxcsrSurvivesNegativeInputs)
{
    const ScopedMxcsr restore;
    // Exceptions unmasked or masked; flags none, or invalid and divide-by-zero; default modes, or
    // flush-to-zero, denormals-are-zero and rounding toward zero.
    for (const unsigned caller : {0x0000u, 0x0005u, 0xE040u, 0xE045u, 0x1F80u, 0x1F85u, 0xFFC0u, 0xFFC5u})
        for (std::size_t n = 1; n <= 70; ++n)
            for (const std::size_t offset : {0, 4, 1})
            {
                SCOPED_TRACE(testing::Message()
                             << "n " << n << ", offset " << offset << ", MXCSR 0x" << std::hex << caller);
                GuardedFloats values(n, offset);
                std::vector<float> x(n, 4.0f);
                x[n / 2] = -1.0f;
                x[n - 1] = -2.0f;
                values.fill(x);
                _mm_setcsr(caller);
                const int status = build().sqrt(values.data(), static_cast<int>(n));
                const unsigned after = _mm_getcsr();
                _mm_setcsr(0x1F80u);
                EXPECT_EQ(status, primStatus::sqrtOfNegative);
                EXPECT_EQ(after & ~0x3Au, caller & ~0x3Au) << std::hex << after;
                EXPECT_EQ(bits(values.get(n - 1)), 0xFFC00000u);
                if (n >= 2)
                {
                    EXPECT_LE(ulpError(values.get(0), 2.0), rootUlpBound);
                }
                if (HasFailure())
                    return;
            }
}

TEST_P(SquareRoot, WorkedValues)
{
    std::vector<float> x = {-0.0f, inf, -1.0f, fromBits(0x7FA00000u), fromBits(0x00000002u), 2.25f, 1e-40f, 0.0f};
    ASSERT_EQ(build().sqrt(x.data(), 8), primStatus::sqrtOfNegative);
    EXPECT_EQ(bits(x[0]), 0x80000000u);
    EXPECT_EQ(x[1], inf);
    EXPECT_EQ(bits(x[2]), 0xFFC00000u);
    EXPECT_EQ(bits(x[3]), 0x7FE00000u); // the signalling NaN, quieted
    EXPECT_EQ(x[4], static_cast<float>(std::sqrt(static_cast<double>(fromBits(0x00000002u)))));
    EXPECT_EQ(x[5], 1.5f);
    EXPECT_EQ(x[6], static_cast<float>(std::sqrt(static_cast<double>(1e-40f))));
    EXPECT_EQ(bits(x[7]), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, Division, testing::ValuesIn(buildCases), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, SquareRoot, testing::ValuesIn(buildCases), buildName);
} // namespace
