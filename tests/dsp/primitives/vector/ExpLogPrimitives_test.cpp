// Exponential and natural logarithm of every build against double precision, over their whole
// argument ranges and at the special values; with the square root, an exhaustive run over every
// float of those ranges when MELVORA_EXHAUSTIVE_PRIMITIVES=1 (about a minute per build; the suite
// runs a dense sample: every 4099th float).

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace primitiveHarness;

bool exhaustive()
{
    const char* value = std::getenv("MELVORA_EXHAUSTIVE_PRIMITIVES");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

using InPlaceEntry = int (*)(float* p, int n);

// Runs entry over the floats with bit patterns first .. last (every one, or a dense sample) in
// batches and returns the largest ulp error against reference; a result outside bound fails at once.
double worstOverRange(InPlaceEntry entry, std::uint32_t first, std::uint32_t last, double (*reference)(double),
                      double bound)
{
    const std::uint32_t stride = exhaustive() ? 1u : 4099u;
    constexpr std::size_t batch = 4096;
    std::vector<float> x, y;
    x.reserve(batch);
    double worst = 0.0;
    for (std::uint64_t b = first; b <= last;)
    {
        x.clear();
        for (; b <= last && x.size() < batch; b += stride)
            x.push_back(fromBits(static_cast<std::uint32_t>(b)));
        x.push_back(fromBits(last)); // the end of the range is always met
        y = x;
        EXPECT_EQ(entry(y.data(), static_cast<int>(y.size())), primStatus::ok);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double error = ulpError(y[i], reference(x[i]));
            if (!(error <= bound))
            {
                ADD_FAILURE() << "of " << x[i] << " (0x" << std::hex << bits(x[i]) << "): " << y[i] << ", expected "
                              << reference(x[i]) << std::dec << ", " << error << " ulp";
                return error;
            }
            worst = std::max(worst, error);
        }
    }
    return worst;
}

class ExpLog : public PerBuild
{
};

// Every argument with a finite, normal result: -87.3365021 < x <= 87.0999985.
TEST_P(ExpLog, ExponentialOverItsWholeRange)
{
    double (*const reference)(double) = [](double x) { return std::exp(x); };
    const double negative = worstOverRange(build().exp, 0x80000000u, 0xC2AEAC49u, reference, expUlpBound);
    const double positive = worstOverRange(build().exp, 0x00000000u, 0x42AE3333u, reference, expUlpBound);
    RecordProperty("worstUlp", std::to_string(std::max(negative, positive)));
}

// Every positive normal float, and the subnormal ones, which get their true logarithm.
TEST_P(ExpLog, LogarithmOverItsWholeRange)
{
    double (*const reference)(double) = [](double x) { return std::log(x); };
    const double normal = worstOverRange(build().ln, 0x00800000u, 0x7F7FFFFFu, reference, lnUlpBound);
    const double subnormal = worstOverRange(build().ln, 0x00000001u, 0x007FFFFFu, reference, lnUlpBound);
    RecordProperty("worstUlp", std::to_string(std::max(normal, subnormal)));
}

TEST_P(ExpLog, SquareRootOverItsWholeRange)
{
    double (*const reference)(double) = [](double x) { return std::sqrt(x); };
    RecordProperty("worstUlp",
                   std::to_string(worstOverRange(build().sqrt, 0x00000000u, 0x7F7FFFFFu, reference, rootUlpBound)));
}

// A caller's directed rounding, with flush-to-zero and denormals-are-zero: looser, never wrong.
TEST_P(ExpLog, ExponentialUnderDirectedRounding)
{
    const ScopedMxcsr restore;
    double worst = 0.0;
    for (const unsigned modes : {0x2000u, 0x4000u, 0x6000u, 0x8040u})
    {
        SCOPED_TRACE(testing::Message() << "MXCSR modes 0x" << std::hex << modes);
        _mm_setcsr(0x1F80u | modes);
        double (*const reference)(double) = [](double x) { return std::exp(x); };
        worst = std::max({worst, worstOverRange(build().exp, 0x80000000u, 0xC2AEAC49u, reference, directedExpUlpBound),
                          worstOverRange(build().exp, 0x00000000u, 0x42AE3333u, reference, directedExpUlpBound)});
    }
    _mm_setcsr(0x1F80u);
    RecordProperty("worstUlp", std::to_string(worst));
}

struct Worked
{
    std::uint32_t input, output;
};

// The fixed values, each alone (n = 1) and all together at odd offsets.
void expectWorked(InPlaceEntry entry, const std::vector<Worked>& cases)
{
    for (const Worked& c : cases)
    {
        float v = fromBits(c.input);
        EXPECT_EQ(entry(&v, 1), primStatus::ok);
        EXPECT_EQ(bits(v), c.output) << std::hex << "of 0x" << c.input;
    }
    for (const std::size_t offset : {0, 4, 1})
    {
        GuardedFloats v(cases.size(), offset);
        for (std::size_t i = 0; i < cases.size(); ++i)
            v.set(i, fromBits(cases[i].input));
        EXPECT_EQ(entry(v.data(), static_cast<int>(cases.size())), primStatus::ok);
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(bits(v.get(i)), cases[i].output)
                << std::hex << "of 0x" << cases[i].input << ", offset " << offset;
        EXPECT_TRUE(v.guardsIntact());
    }
}

TEST_P(ExpLog, ExponentialFixedValues)
{
    expectWorked(build().exp, {
                                  {0x00000000u, 0x3F800000u}, // exp(0) = 1
                                  {0x80000000u, 0x3F800000u},
                                  {0x42AE3334u, 0x7F800000u}, // 87.1000061
                                  {0x42B00000u, 0x7F800000u}, // 88
                                  {0x7F800000u, 0x7F800000u},
                                  {0xC2AEAC4Au, 0x00000000u}, // -87.3365021
                                  {0xC2C80000u, 0x00000000u}, // -100
                                  {0xFF800000u, 0x00000000u},
                                  {0x7FC00000u, 0x7FC00000u},
                                  {0x7FA00001u, 0x7FE00001u}, // a signalling NaN, quieted
                              });
    float largest = 87.0999985f;
    ASSERT_EQ(build().exp(&largest, 1), primStatus::ok);
    EXPECT_NEAR(largest, std::exp(87.0999985), 3e-7 * std::exp(87.0999985));
}

// ln(1) = 0, ln(2) = ln 2 as a float, infinity and NaN themselves.
TEST_P(ExpLog, LogarithmFixedValues)
{
    expectWorked(build().ln, {
                                 {0x3F800000u, 0x00000000u},
                                 {0x40000000u, 0x3F317218u},
                                 {0x7F800000u, 0x7F800000u},
                                 {0x7FC00000u, 0x7FC00000u},
                                 {0x7FA00001u, 0x7FE00001u},
                             });
}

// The series evaluated here as the kernel does: f in [0.70710671, 1.41421342), x = f * 2^e.
float lnFormula(int e, float f)
{
    const float coefficients[] = {fromBits(0x3E7353DAu), fromBits(0x3E920CCAu), fromBits(0x3ECCCD95u),
                                  fromBits(0x3F2AAAAAu)};
    const float s = (f - 1.0f) / (f + 1.0f);
    const float z = s * s;
    float series = z * coefficients[0];
    for (int c = 1; c < 4; ++c)
        series = z * (coefficients[c] + series);
    return static_cast<float>(e) * fromBits(0x3F317218u) + s * (2.0f + series);
}

// The float nearest sqrt 2 and the one below it both take the lower range, f = x / 2 and e = 1: the
// mantissa split lies below them (taken this way, the one below gives 0x3EB17214, 0.6 ulp off the
// true logarithm; as f = x, e = 0 it would give 0x3EB17215).
TEST_P(ExpLog, LogarithmSplitsTheMantissaBelowSqrt2)
{
    for (const std::uint32_t input : {0x3FB504F3u, 0x3FB504F2u})
    {
        float v = fromBits(input);
        ASSERT_EQ(build().ln(&v, 1), primStatus::ok);
        EXPECT_EQ(bits(v), bits(lnFormula(1, fromBits(input) / 2.0f))) << std::hex << input;
    }
    float below = fromBits(0x3FB504F2u);
    build().ln(&below, 1);
    EXPECT_EQ(bits(below), 0x3EB17214u);
}

// Status lnOfZero or lnOfNegative follows whichever of the two comes first, even past element 256,
// and all 300 results are written.
TEST_P(ExpLog, LogarithmWarnsAfterTheFirstSpecialElement)
{
    const struct
    {
        std::size_t first, second;
        float firstValue, secondValue;
        int status;
    } cases[] = {
        {270, 280, 0.0f, -1.0f, primStatus::lnOfZero},   {270, 280, -1.0f, 0.0f, primStatus::lnOfNegative},
        {0, 299, -0.0f, 0.0f, primStatus::lnOfNegative}, {299, 298, 0.0f, 1.0f, primStatus::lnOfZero},
        {3, 4, -inf, 0.0f, primStatus::lnOfNegative},
    };
    for (const auto& c : cases)
        for (const std::size_t offset : {0, 8, 1})
        {
            SCOPED_TRACE(testing::Message() << "element " << c.first << " = " << c.firstValue << ", offset " << offset);
            std::vector<float> x(300);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = 0.5f + static_cast<float>(i);
            x[c.first] = c.firstValue;
            x[c.second] = c.secondValue;
            GuardedFloats v(x.size(), offset);
            v.fill(x);
            ASSERT_EQ(build().ln(v.data(), 300), c.status);
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                if (x[i] == 0.0f && !std::signbit(x[i]))
                    ASSERT_EQ(bits(v.get(i)), 0xFF800000u) << i;
                else if (std::signbit(x[i]))
                    ASSERT_EQ(bits(v.get(i)), 0xFFC00000u) << i;
                else
                    ASSERT_LE(ulpError(v.get(i), std::log(static_cast<double>(x[i]))), lnUlpBound) << i;
            }
            ASSERT_TRUE(v.guardsIntact());
        }
}

// Per-element kernels: the same bits at every length and layout, on arrays rich in special values.
TEST_P(ExpLog, SameResultsAtEveryLengthAndLayout)
{
    unsigned seed = 70;
    for (const InPlaceEntry entry : {build().exp, build().ln})
        for (const std::size_t n : tableOfLengths())
        {
            const std::vector<float> x = mixedValues(n, seed++);
            std::vector<float> alone(n);
            for (std::size_t i = 0; i < n; ++i)
            {
                alone[i] = x[i];
                entry(&alone[i], 1);
            }
            for (const std::size_t offset : {0, 4, 8, 12, 1})
            {
                SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
                GuardedFloats v(n, offset);
                v.fill(x);
                entry(v.data(), static_cast<int>(n));
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(bits(v.get(i)), bits(alone[i])) << "of " << x[i];
                ASSERT_TRUE(v.guardsIntact());
            }
        }
}

// The exponential's arithmetic on special lanes raises flags that must not reach the caller; the
// caller's own flags stay as they were, set or clear.
TEST_P(ExpLog, ExponentialLeavesTheCallersFlags)
{
    const ScopedMxcsr restore;
    for (const unsigned callerFlags : {0x00u, 0x1Fu, 0x01u})
    {
        std::vector<float> x = {inf, -inf, fromBits(0x7FC00000u), 1e-40f, -1e30f, 1e30f, 3.0f};
        _mm_setcsr(0x1F80u | callerFlags);
        build().exp(x.data(), static_cast<int>(x.size()));
        const unsigned after = _mm_getcsr();
        _mm_setcsr(0x1F80u);
        EXPECT_EQ(after & ~0x20u, 0x1F80u | callerFlags) << std::hex << after;
    }
}

// Pointers first, then the count; nothing written on an error.
TEST_P(ExpLog, ErrorsWriteNothing)
{
    const PrimitiveBuild& b = build();
    const struct
    {
        const char* what;
        int status;
        int (*run)(const PrimitiveBuild& b, float* p);
    } cases[] = {
        {"exp null", primStatus::nullPointer, [](const PrimitiveBuild& b, float*) { return b.exp(nullptr, 0); }},
        {"ln null", primStatus::nullPointer, [](const PrimitiveBuild& b, float*) { return b.ln(nullptr, 4); }},
        {"sqrt null", primStatus::nullPointer, [](const PrimitiveBuild& b, float*) { return b.sqrt(nullptr, -1); }},
        {"div null divisor", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float* p) { return b.div(nullptr, p, 4); }},
        {"div null values", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float* p) { return b.div(p, nullptr, 4); }},
        {"exp count 0", primStatus::badSize, [](const PrimitiveBuild& b, float* p) { return b.exp(p, 0); }},
        {"ln count -1", primStatus::badSize, [](const PrimitiveBuild& b, float* p) { return b.ln(p, -1); }},
        {"sqrt count 0", primStatus::badSize, [](const PrimitiveBuild& b, float* p) { return b.sqrt(p, 0); }},
        {"div count 0", primStatus::badSize, [](const PrimitiveBuild& b, float* p) { return b.div(p, p, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GuardedFloats p(8, 4);
        const std::vector<float> before = {0.0f, -1.0f, 2.0f, inf, -0.0f, 3.0f, 4.0f, 5.0f};
        p.fill(before);
        EXPECT_EQ(c.run(b, p.data()), c.status);
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(bits(p.get(i)), bits(before[i])) << i;
        EXPECT_TRUE(p.guardsIntact());
    }
}

// Under every rounding mode, flush-to-zero and denormals-are-zero, with special values, the four
// entries leave the control bits as they found them.
TEST_P(ExpLog, EveryEntryLeavesTheCallersControlBits)
{
    const ScopedMxcsr restore;
    const std::vector<float> input = mixedValues(77, 9);
    for (const unsigned modes : {0x0000u, 0x2000u, 0x4000u, 0x6000u, 0x8040u, 0xE040u})
    {
        const unsigned control = 0x1F80u | modes;
        for (const InPlaceEntry entry : {build().sqrt, build().exp, build().ln})
        {
            std::vector<float> v = input;
            _mm_setcsr(control);
            entry(v.data(), 77);
            const unsigned after = simdControlBits();
            _mm_setcsr(0x1F80u);
            EXPECT_EQ(after, control) << std::hex << modes;
        }
        std::vector<float> v = input;
        _mm_setcsr(control);
        build().div(input.data(), v.data(), 77);
        const unsigned after = simdControlBits();
        _mm_setcsr(0x1F80u);
        EXPECT_EQ(after, control) << "div, " << std::hex << modes;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ExpLog, testing::ValuesIn(buildCases), buildName);
} // namespace
