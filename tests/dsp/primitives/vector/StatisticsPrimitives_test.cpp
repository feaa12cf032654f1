// The mean, standard deviation, dot product and L2 norm of every build against double-precision
// references.

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace
{
using namespace primitiveHarness;

constexpr int fast = 1;
constexpr int accurate = 0;

// Integers no larger than sqrt(2^24 / n) / 2 in magnitude: every partial sum of n of them, of
// their squares, of their pairwise products or of the squares of their differences from one of
// them is an integer below 2^24, exact in single precision. Any order of summation and any pivot
// then give the exact sums, so each kernel's result is known to the bit.
std::vector<float> exactIntegers(std::size_t n, unsigned seed)
{
    const int limit = static_cast<int>(std::sqrt(16777216.0 / static_cast<double>(n)) / 2);
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> value(-limit, limit);
    std::vector<float> v(n);
    for (float& f : v)
        f = static_cast<float>(value(engine));
    return v;
}

struct ExactSums
{
    double sum = 0.0, sumOfSquares = 0.0, dot = 0.0;
};

ExactSums sumsOf(const std::vector<float>& x, const std::vector<float>& y)
{
    ExactSums s;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        s.sum += x[i];
        s.sumOfSquares += static_cast<double>(x[i]) * x[i];
        s.dot += static_cast<double>(x[i]) * y[i];
    }
    return s;
}

float referenceDeviation(double sum, double sumOfSquares, std::size_t n)
{
    const double count = static_cast<double>(n);
    const double spread = count * sumOfSquares - sum * sum;
    return spread > 0.0 ? static_cast<float>(std::sqrt(spread / ((count - 1.0) * count))) : 0.0f;
}

// Every kernel on exact data at one layout; the second array of the dot product sits at its own
// offset.
void expectExactResults(const PrimitiveBuild& b, std::size_t n, std::size_t offset, std::size_t otherOffset,
                        unsigned seed)
{
    SCOPED_TRACE(testing::Message() << "n " << n << ", offsets " << offset << " " << otherOffset);
    const std::vector<float> x = exactIntegers(n, seed), y = exactIntegers(n, seed + 1);
    const ExactSums exact = sumsOf(x, y);
    const TightFloats xs(x, offset), ys(y, otherOffset);
    const int count = static_cast<int>(n);
    const float mean = static_cast<float>(exact.sum / static_cast<double>(n));

    for (const int hint : {fast, accurate})
    {
        float out = -1.0f;
        ASSERT_EQ(b.mean(xs.data(), count, &out, hint), primStatus::ok);
        ASSERT_EQ(bits(out), bits(mean)) << "mean " << out << ", expected " << mean << ", hint " << hint;
        if (n >= 2)
        {
            const float deviation = referenceDeviation(exact.sum, exact.sumOfSquares, n);
            ASSERT_EQ(b.stdDev(xs.data(), count, &out, hint), primStatus::ok);
            ASSERT_EQ(bits(out), bits(deviation))
                << "stdDev " << out << ", expected " << deviation << ", hint " << hint;
        }
    }
    float out = -1.0f;
    ASSERT_EQ(b.dotProduct(xs.data(), ys.data(), count, &out), primStatus::ok);
    ASSERT_EQ(out, static_cast<float>(exact.dot));
    ASSERT_EQ(b.normL2(xs.data(), count, &out), primStatus::ok);
    ASSERT_EQ(bits(out), bits(static_cast<float>(std::sqrt(exact.sumOfSquares))));
}

class Statistics : public PerBuild
{
};

TEST_P(Statistics, ExactAtEveryLengthAndLayout)
{
    unsigned seed = 1;
    for (const std::size_t n : tableOfLengths())
        for (const std::size_t offset : {0, 4, 8, 12, 20, 28, 1})
        {
            expectExactResults(build(), n, offset, (offset + 36) % 64, seed += 2);
            if (HasFatalFailure())
                return;
        }
}

// Across the single-precision blocks that are carried into double (1024, 8192 and 32768 elements).
TEST_P(Statistics, ExactAcrossTheBlocksOfTheFastSums)
{
    unsigned seed = 500;
    for (const std::size_t n : {1023, 1024, 1025, 8191, 8192, 8200, 20000, 32767, 32769, 70001})
    {
        expectExactResults(build(), n, 4, 1, seed += 2);
        if (HasFatalFailure())
            return;
    }
}

constexpr double fastTermsPerLane = 2048 + 16;

// Each fast partial sum adds at most sumBlock / (accumulators x lanes) terms per lane (2048 in the
// SSE builds' mean), so its error is within that many roundings of the sum of magnitudes: a wide
// bound, but one that a lost or repeated block exceeds a thousandfold. The accurate summation
// rounds twice (the sum, the quotient): within one unit in the last place.
TEST_P(Statistics, MeanOfGeneralDataWithinItsErrorBound)
{
    std::mt19937 engine(77);
    std::uniform_real_distribution<float> magnitude(0.0f, 1000.0f);
    for (const std::size_t n : {4099, 100003})
    {
        std::vector<float> x(n);
        double sum = 0.0, magnitudes = 0.0;
        for (float& f : x)
        {
            f = magnitude(engine) * (engine() % 4 == 0 ? -1.0f : 1.0f);
            sum += f;
            magnitudes += std::fabs(f);
        }
        const double mean = sum / static_cast<double>(n);
        float out = 0.0f;
        ASSERT_EQ(build().mean(x.data(), static_cast<int>(n), &out, fast), primStatus::ok);
        EXPECT_NEAR(out, mean, fastTermsPerLane * 0x1p-24 * magnitudes / static_cast<double>(n)) << n;
        ASSERT_EQ(build().mean(x.data(), static_cast<int>(n), &out, accurate), primStatus::ok);
        EXPECT_NEAR(out, mean, std::nextafter(static_cast<float>(mean), INFINITY) - static_cast<float>(mean)) << n;
    }
}

TEST_P(Statistics, WorkedExamples)
{
    const PrimitiveBuild& b = build();
    const float oneToFour[] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float eight[] = {2.0f, 4.0f, 4.0f, 4.0f, 5.0f, 5.0f, 7.0f, 9.0f};
    const float threes[] = {3.0f, 3.0f};
    const float first[] = {1.0f, 2.0f, 3.0f}, second[] = {4.0f, 5.0f, 6.0f};
    const float sides[] = {3.0f, 4.0f};
    const float single = -0.375f;
    const std::vector<float> tenths(20000, 0.1f);
    for (const int hint : {fast, accurate})
    {
        SCOPED_TRACE(hint);
        float out = 0.0f;
        ASSERT_EQ(b.mean(oneToFour, 4, &out, hint), primStatus::ok);
        EXPECT_EQ(out, 2.5f);
        ASSERT_EQ(b.mean(&single, 1, &out, hint), primStatus::ok);
        EXPECT_EQ(out, single);
        // Within the rounding of the summation: one unit in the last place of 0.1 when summed in
        // double, the fast partial sums' bound otherwise (each lane adds up to 1250 tenths).
        ASSERT_EQ(b.mean(tenths.data(), 20000, &out, hint), primStatus::ok);
        EXPECT_NEAR(out, 0.1f, hint == fast ? fastTermsPerLane * 0x1p-24 * 0.1 : 0x1p-27);
        ASSERT_EQ(b.stdDev(eight, 8, &out, hint), primStatus::ok);
        EXPECT_EQ(out, static_cast<float>(std::sqrt(32.0 / 7.0))); // about 2.13809
        ASSERT_EQ(b.stdDev(threes, 2, &out, hint), primStatus::ok);
        EXPECT_EQ(out, 0.0f);
    }
    float out = 0.0f;
    ASSERT_EQ(b.dotProduct(first, second, 3, &out), primStatus::ok);
    EXPECT_EQ(out, 32.0f);
    ASSERT_EQ(b.normL2(sides, 2, &out), primStatus::ok);
    EXPECT_EQ(out, 5.0f);
}

// Values far from zero against their spread, such as frequencies near 1 kHz: the deviation from
// a two-pass double reference stays within what summing the deviations in single precision costs.
TEST_P(Statistics, DeviationOfValuesFarFromZero)
{
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    for (const float centre : {1000.0f, -3e5f})
        for (const int n : {100, 4096, 40000})
        {
            std::vector<float> v(static_cast<std::size_t>(n));
            double sum = 0.0;
            for (float& f : v)
                sum += f = centre + spread(engine);
            const double mean = sum / n;
            double squares = 0.0;
            for (const float f : v)
                squares += (f - mean) * (f - mean);
            const double deviation = std::sqrt(squares / (n - 1));
            for (const int hint : {fast, accurate})
            {
                float out = 0.0f;
                ASSERT_EQ(build().stdDev(v.data(), n, &out, hint), primStatus::ok);
                EXPECT_NEAR(out, deviation, 1e-4 * deviation) << centre << " x " << n << ", hint " << hint;
            }
        }
}

// Where n Q - S^2 is NaN (an infinity or a NaN among the values) the deviation is 0.
TEST_P(Statistics, DeviationWithoutAPositiveSpreadIsZero)
{
    const float cases[][3] = {{NAN, 1.0f, 2.0f}, {1.0f, inf, 2.0f}, {-inf, -inf, -inf}, {5.0f, 5.0f, 5.0f}};
    for (const int hint : {fast, accurate})
        for (const auto& v : cases)
        {
            float out = -1.0f;
            ASSERT_EQ(build().stdDev(v, 3, &out, hint), primStatus::ok);
            EXPECT_EQ(bits(out), 0u) << v[0] << " " << v[1] << " " << v[2] << ", hint " << hint;
        }
}

// Pointers first, then the count; an error leaves the output as it was.
TEST_P(Statistics, ErrorsWriteNothing)
{
    const PrimitiveBuild& b = build();
    const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    struct Case
    {
        const char* what;
        int status;
        int (*run)(const PrimitiveBuild& b, const float* v, float* out);
    };
    const Case cases[] = {
        {"mean null source", primStatus::nullPointer,
         [](const PrimitiveBuild& b, const float*, float* o) { return b.mean(nullptr, 0, o, fast); }},
        {"mean null output", primStatus::nullPointer,
         [](const PrimitiveBuild& b, const float* v, float*) { return b.mean(v, 4, nullptr, fast); }},
        {"mean count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, const float* v, float* o) { return b.mean(v, 0, o, accurate); }},
        {"stdDev null source", primStatus::nullPointer,
         [](const PrimitiveBuild& b, const float*, float* o) { return b.stdDev(nullptr, 1, o, fast); }},
        {"stdDev count 1", primStatus::badSize,
         [](const PrimitiveBuild& b, const float* v, float* o) { return b.stdDev(v, 1, o, fast); }},
        {"stdDev count -3", primStatus::badSize,
         [](const PrimitiveBuild& b, const float* v, float* o) { return b.stdDev(v, -3, o, accurate); }},
        {"dot null second", primStatus::nullPointer,
         [](const PrimitiveBuild& b, const float* v, float* o) { return b.dotProduct(v, nullptr, 4, o); }},
        {"dot null output", primStatus::nullPointer,
         [](const PrimitiveBuild& b, const float* v, float*) { return b.dotProduct(v, v, 0, nullptr); }},
        {"dot count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, const float* v, float* o) { return b.dotProduct(v, v, 0, o); }},
        {"normL2 null source", primStatus::nullPointer,
         [](const PrimitiveBuild& b, const float*, float* o) { return b.normL2(nullptr, 4, o); }},
        {"normL2 count -1", primStatus::badSize,
         [](const PrimitiveBuild& b, const float* v, float* o) { return b.normL2(v, -1, o); }},
    };
    for (const Case& c : cases)
    {
        float out = 123.0f;
        EXPECT_EQ(c.run(b, v, &out), c.status) << c.what;
        EXPECT_EQ(out, 123.0f) << c.what;
    }
}

TEST_P(Statistics, LeaveTheCallersControlBits)
{
    const PrimitiveBuild& b = build();
    const unsigned saved = _mm_getcsr();
    const std::vector<float> x = mixedValues(1031, 3), y = mixedValues(1031, 4);
    for (const unsigned control : callerControlWords)
    {
        float out;
        const auto after = [&](int status)
        {
            const unsigned bits = simdControlBits();
            _mm_setcsr(control);
            return status == primStatus::ok ? bits : ~0u;
        };
        _mm_setcsr(control);
        const unsigned afterEach[] = {
            after(b.mean(x.data(), 1031, &out, fast)),           after(b.mean(x.data(), 1031, &out, accurate)),
            after(b.stdDev(x.data(), 1031, &out, fast)),         after(b.stdDev(x.data(), 1031, &out, accurate)),
            after(b.dotProduct(x.data(), y.data(), 1031, &out)), after(b.normL2(x.data(), 1031, &out))};
        _mm_setcsr(saved);
        for (const unsigned bits : afterEach)
            EXPECT_EQ(bits, control) << std::hex << "control 0x" << control;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Statistics, testing::ValuesIn(buildCases), buildName);
} // namespace
