#include "dsp/vector/ComplexDispatch.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// One Newton step squares the 1.5 * 2^-12 error of the square-root estimate (about 2e-7); the
// roundings of s and of the four products add about as much again.
constexpr double magnitudeRelativeTolerance = 1e-6;
// The quotient and 1 / Q come from ~22-bit reciprocals (up to ~2e-7 rad each), the rational fit
// adds 2e-9 and pi - theta rounds by up to half an ulp of pi (1.2e-7).
constexpr double phaseTolerance = 1e-6;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float smallestNormal = std::numeric_limits<float>::min();

constexpr std::uint32_t piBits = 0x40490FDBu;
constexpr std::uint32_t halfPiBits = 0x3FC90FDBu;
constexpr std::uint32_t quarterPiBits = 0x3F490FDBu;
constexpr std::uint32_t threeQuarterPiBits = 0x4016CBE4u;
constexpr std::uint32_t negative = 0x80000000u;

// A NaN that no kernel produces: marks floats that must stay unwritten.
constexpr std::uint32_t sentinelBits = 0x7FC0DEADu;

std::uint32_t bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

float fromBits(std::uint32_t b)
{
    return std::bit_cast<float>(b);
}

const float nanA = fromBits(0x7FC00001u);
const float nanB = fromBits(0xFFC00123u); // negative, its own payload

// size floats at offset floats past a 64-byte boundary, surrounded by sentinels.
class Floats
{
public:
    Floats(std::size_t size, std::size_t offset) : storage(size + offset + 16 + 8, fromBits(sentinelBits)), size(size)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        data = storage.data() + (64 - address % 64) % 64 / sizeof(float) + offset;
    }

    bool untouchedOutside() const
    {
        for (const float& f : storage)
            if ((&f < data || &f >= data + size) && bits(f) != sentinelBits)
                return false;
        return true;
    }

    std::vector<float> storage;
    std::size_t size;
    float* data = nullptr;
};

// Components of random sign with exponents from minExponent to maxExponent.
class RandomComponents
{
public:
    RandomComponents(int minExponent, int maxExponent) : exponent(minExponent, maxExponent) {}

    float operator()()
    {
        const double value = std::ldexp(mantissa(engine), exponent(engine));
        return static_cast<float>(sign(engine) != 0 ? -value : value);
    }

private:
    std::mt19937 engine{20260101};
    std::uniform_real_distribution<double> mantissa{1.0, 2.0};
    std::uniform_int_distribution<int> exponent;
    std::uniform_int_distribution<int> sign{0, 1};
};

using UnaryKernel = int (*)(const float* src, float* dst, int count);

// Every tail length 1..19 and two longer runs, with src and dst aligned or off by one to three
// floats and in place, each result checked against a double-precision reference, and nothing
// written outside the count results.
template <typename Check>
void checkEveryLayout(UnaryKernel kernel, RandomComponents& component, Check check)
{
    std::vector<int> counts;
    for (int count = 1; count <= 19; ++count)
        counts.push_back(count);
    counts.push_back(64);
    counts.push_back(1001);

    for (const int count : counts)
        for (const std::size_t srcOffset : {0, 1})
            for (const int dstOffset : {-1, 0, 1, 2, 3}) // -1: in place
            {
                SCOPED_TRACE(testing::Message()
                             << "count " << count << ", src offset " << srcOffset << ", dst offset " << dstOffset);
                Floats src(2 * static_cast<std::size_t>(count), srcOffset);
                for (std::size_t i = 0; i < src.size; ++i)
                    src.data[i] = component();
                const std::vector<float> pairs(src.data, src.data + src.size);
                Floats separate(static_cast<std::size_t>(count),
                                static_cast<std::size_t>(dstOffset < 0 ? 0 : dstOffset));
                Floats& dst = dstOffset < 0 ? src : separate;

                ASSERT_EQ(kernel(src.data, dst.data, count), primStatus::ok);
                for (int k = 0; k < count; ++k)
                    check(pairs[2 * k], pairs[2 * k + 1], dst.data[k]);
                EXPECT_TRUE(dst.untouchedOutside());
                if (testing::Test::HasFailure())
                    return;
            }
}

void expectMagnitudeNear(float re, float im, float result)
{
    const double reference = std::hypot(static_cast<double>(re), static_cast<double>(im));
    EXPECT_NEAR(result, reference, magnitudeRelativeTolerance * reference) << "of (" << re << ", " << im << ")";
}

void expectPhaseNear(float x, float y, float result)
{
    EXPECT_NEAR(result, std::atan2(static_cast<double>(y), static_cast<double>(x)), phaseTolerance)
        << "of (" << x << ", " << y << ")";
}

// The magnitude and phase kernels use SSE3 on every processor.
class ComplexKernels : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!__builtin_cpu_supports("sse3"))
            GTEST_SKIP() << "the processor has no SSE3";
    }
};

// ---- add and subtract ----

TEST(ComplexAddSub, InPlaceOnTheSecondOperand)
{
    const float a[] = {1, 1};
    float b[] = {5, 7};
    ASSERT_EQ(dispatchComplexSub(a, b, b, 1), primStatus::ok);
    EXPECT_EQ(b[0], 4.0f);
    EXPECT_EQ(b[1], 6.0f);
    ASSERT_EQ(dispatchComplexAdd(a, b, b, 1), primStatus::ok);
    EXPECT_EQ(b[0], 5.0f);
    EXPECT_EQ(b[1], 7.0f);

    // As the engine's complex vectors call them, including a run long enough to stream the stores.
    RandomComponents component(-20, 20);
    for (const int count : {5, 6, 43692})
    {
        SCOPED_TRACE(count);
        std::vector<float> x(2 * static_cast<std::size_t>(count)), y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            x[i] = component();
            y[i] = component();
        }
        std::vector<float> sum = y, difference = y;
        ASSERT_EQ(dispatchComplexAdd(x.data(), sum.data(), sum.data(), count), primStatus::ok);
        ASSERT_EQ(dispatchComplexSub(x.data(), difference.data(), difference.data(), count), primStatus::ok);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            ASSERT_EQ(bits(sum[i]), bits(x[i] + y[i])) << i;
            ASSERT_EQ(bits(difference[i]), bits(y[i] - x[i])) << i;
        }
    }
}

// Lengths around the peel, the step of eight and the tail, and on both sides of the switch to
// streamed stores (10922 steps of eight after the peel); dst at every offset from 16-byte alignment,
// sources aligned alike (aligned loads) or one float off (unaligned loads).
TEST(ComplexAddSub, ExactOverPeelStepsAndTailAtEveryAlignment)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 40; ++n)
        lengths.push_back(n);
    for (const std::size_t n : {87383, 87384, 87387, 87395})
        lengths.push_back(n);

    RandomComponents component(-30, 30);
    for (const std::size_t n : lengths)
        for (std::size_t dstOffset = 0; dstOffset < 4; ++dstOffset)
            for (const std::size_t aShift : {0, 1})
                for (const std::size_t bShift : {0, 1})
                {
                    SCOPED_TRACE(testing::Message() << "n " << n << ", dst offset " << dstOffset << ", a shift "
                                                    << aShift << ", b shift " << bShift);
                    Floats a(n, dstOffset + aShift), b(n, dstOffset + bShift);
                    for (std::size_t i = 0; i < n; ++i)
                    {
                        a.data[i] = component();
                        b.data[i] = component();
                    }
                    Floats sum(n, dstOffset), difference(n, dstOffset);
                    ASSERT_EQ(vecAddInto(a.data, b.data, sum.data, static_cast<int>(n)), primStatus::ok);
                    ASSERT_EQ(vecSubInto(a.data, b.data, difference.data, static_cast<int>(n)), primStatus::ok);
                    for (std::size_t i = 0; i < n; ++i)
                    {
                        ASSERT_EQ(bits(sum.data[i]), bits(a.data[i] + b.data[i])) << i;
                        ASSERT_EQ(bits(difference.data[i]), bits(b.data[i] - a.data[i])) << i;
                    }
                    ASSERT_TRUE(sum.untouchedOutside());
                    ASSERT_TRUE(difference.untouchedOutside());
                }
}

// A destination taken from a byte buffer, as a C caller could pass it.
TEST(ComplexAddSub, DestinationNotFourByteAligned)
{
    RandomComponents component(-30, 30);
    for (const int n : {11, 16, 19, 37})
        for (const std::size_t byteOffset : {1, 2, 3})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << ", byte offset " << byteOffset);
            std::vector<float> a(static_cast<std::size_t>(n)), b(a.size());
            for (std::size_t i = 0; i < a.size(); ++i)
            {
                a[i] = component();
                b[i] = component();
            }
            for (const bool subtract : {false, true})
            {
                std::vector<unsigned char> bytes(4 * a.size() + 8, 0xAB);
                auto* dst = reinterpret_cast<float*>(bytes.data() + byteOffset);
                ASSERT_EQ((subtract ? vecSubInto : vecAddInto)(a.data(), b.data(), dst, n), primStatus::ok);
                for (std::size_t i = 0; i < a.size(); ++i)
                {
                    float result;
                    std::memcpy(&result, bytes.data() + byteOffset + 4 * i, sizeof result);
                    ASSERT_EQ(bits(result), bits(subtract ? b[i] - a[i] : a[i] + b[i])) << i;
                }
                for (std::size_t i = byteOffset + 4 * a.size(); i < bytes.size(); ++i)
                    ASSERT_EQ(bytes[i], 0xAB) << i;
            }
        }
}

// ---- errors ----

TEST(ComplexDispatch, ErrorsWriteNothing)
{
    struct Case
    {
        const char* what;
        int (*call)(const float* in, float* out);
        int status;
    };
    const Case cases[] = {
        {"add, count 0", [](const float* in, float* out) { return dispatchComplexAdd(in, in, out, 0); },
         primStatus::badSize},
        {"add, count before pointers",
         [](const float*, float*) { return dispatchComplexAdd(nullptr, nullptr, nullptr, 0); }, primStatus::badSize},
        {"add, null a", [](const float* in, float* out) { return dispatchComplexAdd(nullptr, in, out, 2); },
         primStatus::nullPointer},
        {"add, null b", [](const float* in, float* out) { return dispatchComplexAdd(in, nullptr, out, 2); },
         primStatus::nullPointer},
        {"add, null dst", [](const float* in, float*) { return dispatchComplexAdd(in, in, nullptr, 2); },
         primStatus::nullPointer},
        // 2 * count floats would not be an int.
        {"add, count too large",
         [](const float* in, float* out) { return dispatchComplexAdd(in, in, out, INT_MAX / 2 + 1); },
         primStatus::badSize},
        {"sub, count -1", [](const float* in, float* out) { return dispatchComplexSub(in, in, out, -1); },
         primStatus::badSize},
        {"sub, null a", [](const float* in, float* out) { return dispatchComplexSub(nullptr, in, out, 2); },
         primStatus::nullPointer},
        {"sub, count too large", [](const float* in, float* out) { return dispatchComplexSub(in, in, out, INT_MAX); },
         primStatus::badSize},
        {"vecAddInto, pointers before n", [](const float* in, float*) { return vecAddInto(in, in, nullptr, 0); },
         primStatus::nullPointer},
        {"vecAddInto, n 0", [](const float* in, float* out) { return vecAddInto(in, in, out, 0); },
         primStatus::badSize},
        {"vecSubInto, null b", [](const float* in, float* out) { return vecSubInto(in, nullptr, out, 4); },
         primStatus::nullPointer},
        {"vecSubInto, n -3", [](const float* in, float* out) { return vecSubInto(in, in, out, -3); },
         primStatus::badSize},
        {"magnitude, pointers before count",
         [](const float*, float* out) { return dispatchComplexMagnitude(nullptr, out, 0); }, primStatus::nullPointer},
        {"magnitude, null dst", [](const float* in, float*) { return dispatchComplexMagnitude(in, nullptr, 2); },
         primStatus::nullPointer},
        {"magnitude, count 0", [](const float* in, float* out) { return dispatchComplexMagnitude(in, out, 0); },
         primStatus::badSize},
        {"magnitude, count -1", [](const float* in, float* out) { return dispatchComplexMagnitude(in, out, -1); },
         primStatus::badSize},
        {"phase, pointers before count", [](const float* in, float*) { return dispatchComplexPhase(in, nullptr, -1); },
         primStatus::nullPointer},
        {"phase, null src", [](const float*, float* out) { return dispatchComplexPhase(nullptr, out, 2); },
         primStatus::nullPointer},
        {"phase, count 0", [](const float* in, float* out) { return dispatchComplexPhase(in, out, 0); },
         primStatus::badSize},
    };
    const float in[4] = {1, 2, 3, 4};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Floats out(4, 0);
        EXPECT_EQ(c.call(in, out.data), c.status);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(bits(out.data[i]), sentinelBits) << i;
    }
}

// ---- magnitude ----

TEST_F(ComplexKernels, MagnitudeMatchesDoublePrecisionAtEveryLayout)
{
    // Sums from 2^-100 to 2^102: all normal, so the estimate path runs wherever the peel or a group allows.
    RandomComponents component(-50, 50);
    checkEveryLayout(dispatchComplexMagnitude, component, expectMagnitudeNear);
}

// Each value in the peel (k = 0), a group of eight (k = 6) and the padded tail (k = 19): dst one
// float past 16-byte alignment peels three values, then two groups of eight leave one.
TEST_F(ComplexKernels, MagnitudeSpecialValuesInPeelGroupAndTail)
{
    struct Case
    {
        float re, im;
        bool exactRoot; // the exact square root of s as formed in single precision
    };
    const Case cases[] = {
        {3, 4, false},           {-3, 4, false},    {0, 0, true},
        {-0.0f, -0.0f, true},    {1e-20f, 0, true}, // s = 1e-40 lies below the smallest normal float
        {3e-20f, -4e-20f, true},
    };
    RandomComponents component(-10, 10);
    for (const Case& c : cases)
        for (const int position : {0, 6, 19})
        {
            SCOPED_TRACE(testing::Message() << "(" << c.re << ", " << c.im << ") at " << position);
            Floats src(40, 0);
            for (std::size_t i = 0; i < src.size; ++i)
                src.data[i] = component();
            src.data[2 * position] = c.re;
            src.data[2 * position + 1] = c.im;
            Floats dst(20, 1);
            ASSERT_EQ(dispatchComplexMagnitude(src.data, dst.data, 20), primStatus::ok);
            for (int k = 0; k < 20; ++k)
            {
                const float re = src.data[2 * k];
                const float im = src.data[2 * k + 1];
                if (k == position && c.exactRoot)
                    EXPECT_EQ(bits(dst.data[k]), bits(std::sqrt(re * re + im * im)));
                else
                    expectMagnitudeNear(re, im, dst.data[k]);
            }
            EXPECT_TRUE(dst.untouchedOutside());
        }

    const float nanPair[2] = {nanA, 1};
    float out = 0;
    ASSERT_EQ(dispatchComplexMagnitude(nanPair, &out, 1), primStatus::ok);
    EXPECT_TRUE(std::isnan(out));
}

// One sum below the smallest normal float sends its whole group of eight (or the padded last group)
// to the exact square root; the estimate serves the groups without one.
TEST_F(ComplexKernels, MagnitudeGroupWithSubnormalSumTakesExactRootForAllItsValues)
{
    RandomComponents component(-10, 10);
    for (const int tiny : {2, 10})
    {
        SCOPED_TRACE(tiny);
        Floats src(26, 0);
        for (std::size_t i = 0; i < src.size; ++i)
            src.data[i] = component();
        src.data[2 * tiny] = 2e-20f;
        src.data[2 * tiny + 1] = -1e-21f;
        Floats dst(13, 0); // aligned: one group of eight, then a last group of five
        ASSERT_EQ(dispatchComplexMagnitude(src.data, dst.data, 13), primStatus::ok);
        const int first = tiny < 8 ? 0 : 8;
        const int last = tiny < 8 ? 8 : 13;
        for (int k = first; k < last; ++k)
        {
            const float re = src.data[2 * k];
            const float im = src.data[2 * k + 1];
            EXPECT_EQ(bits(dst.data[k]), bits(std::sqrt(re * re + im * im))) << k;
        }
    }
}

// ---- phase ----

TEST_F(ComplexKernels, PhaseMatchesDoublePrecisionAtEveryLayout)
{
    RandomComponents component(-50, 50);
    checkEveryLayout(dispatchComplexPhase, component, expectPhaseNear);
}

// Components from subnormal to near the largest float: groups that divide exactly (some |x| of
// 1e36 or more, or subnormal), quotients beyond the float range, and quotients that underflow.
TEST_F(ComplexKernels, PhaseOverTheWholeFloatRange)
{
    RandomComponents component(-149, 126);
    checkEveryLayout(dispatchComplexPhase, component, expectPhaseNear);
}

// Finite values for which the estimates alone would give NaN: a subnormal real part (its reciprocal
// estimate is infinite) and a quotient beyond the float range.
TEST_F(ComplexKernels, PhaseOfFiniteValuesOutsideTheEstimatesRange)
{
    const float cases[][2] = {
        {1e-40f, 1},     {-1e-40f, -1}, {1e-45f, 0},      {-1e-45f, 0},    {-1e-45f, -1e-45f},
        {1e-30f, 1e30f}, {-1e-38f, 10}, {2e-38f, -3e38f}, {1e37f, 1e-40f}, {-3e38f, 1},
    };
    for (const auto& c : cases)
        for (const int position : {0, 3, 4})
        {
            float src[10] = {0.5f, -2, -3, 0.25f, 7, 7, 1, 1e-3f, 2, 2};
            src[2 * position] = c[0];
            src[2 * position + 1] = c[1];
            float dst[5];
            ASSERT_EQ(dispatchComplexPhase(src, dst, 5), primStatus::ok);
            for (int k = 0; k < 5; ++k)
                expectPhaseNear(src[2 * k], src[2 * k + 1], dst[k]);
        }
}

// Special values in each lane of a group of four with ordinary neighbours, and as the fifth value,
// which goes through the padded last group.
TEST_F(ComplexKernels, PhaseSpecialValues)
{
    enum class Expect
    {
        exactBits, // the given bits
        nanOfX,    // x's NaN with its sign cleared
        nanOfY,
        reference, // atan2 in double precision
    };
    struct Case
    {
        float x, y;
        Expect expect;
        std::uint32_t bits = 0;
    };
    const Case cases[] = {
        {1, 1, Expect::reference},
        {-1, 0, Expect::exactBits, piBits},
        {-1, -0.0f, Expect::exactBits, negative | piBits},
        {0, -2, Expect::exactBits, negative | halfPiBits},
        {0, 0, Expect::exactBits, 0},
        {-0.0f, -0.0f, Expect::exactBits, 0},
        {0, -0.0f, Expect::exactBits, 0},
        {0, 3, Expect::exactBits, halfPiBits},
        {-0.0f, inf, Expect::exactBits, halfPiBits},
        {0, -inf, Expect::exactBits, negative | halfPiBits},
        {0, nanA, Expect::nanOfY},
        {-0.0f, nanB, Expect::nanOfY},
        {nanA, 1, Expect::nanOfX},
        {nanB, -inf, Expect::nanOfX},
        {nanB, nanA, Expect::nanOfX},
        {nanA, 0, Expect::nanOfX},
        {-inf, 1, Expect::exactBits, piBits},
        {-inf, -0.0f, Expect::exactBits, negative | piBits},
        {-inf, -1e30f, Expect::exactBits, negative | piBits},
        {-inf, inf, Expect::exactBits, threeQuarterPiBits},
        {-inf, -inf, Expect::exactBits, negative | threeQuarterPiBits},
        {inf, -1, Expect::exactBits, 0},
        {inf, 0, Expect::exactBits, 0},
        {inf, 1e30f, Expect::exactBits, 0},
        {inf, inf, Expect::exactBits, quarterPiBits},
        {inf, -inf, Expect::exactBits, negative | quarterPiBits},
        {inf, nanA, Expect::nanOfY},
        {-inf, nanB, Expect::nanOfY},
        {1, nanA, Expect::nanOfY},
        {-2, nanB, Expect::nanOfY},
        {1e37f, nanA, Expect::nanOfY},
        {1, inf, Expect::exactBits, halfPiBits},
        {-5, -inf, Expect::exactBits, negative | halfPiBits},
        {1e-40f, inf, Expect::exactBits, halfPiBits},
        {1e37f, -1e37f, Expect::reference},
    };
    for (const Case& c : cases)
        for (const int position : {0, 1, 2, 3, 4})
        {
            SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") at " << position);
            float src[10] = {0.5f, -2, -3, 0.25f, 7, 7, 1, 1e-3f, -2, -2};
            src[2 * position] = c.x;
            src[2 * position + 1] = c.y;
            float dst[6];
            dst[5] = fromBits(sentinelBits);
            ASSERT_EQ(dispatchComplexPhase(src, dst, 5), primStatus::ok);
            for (int k = 0; k < 5; ++k)
                if (k != position)
                    expectPhaseNear(src[2 * k], src[2 * k + 1], dst[k]);
            switch (c.expect)
            {
            case Expect::exactBits:
                EXPECT_EQ(bits(dst[position]), c.bits);
                break;
            case Expect::nanOfX:
                EXPECT_EQ(bits(dst[position]), bits(c.x) & ~negative);
                break;
            case Expect::nanOfY:
                EXPECT_EQ(bits(dst[position]), bits(c.y) & ~negative);
                break;
            case Expect::reference:
                expectPhaseNear(c.x, c.y, dst[position]);
                break;
            }
            EXPECT_EQ(bits(dst[5]), sentinelBits);
        }
}

// A zero real part keeps its pi/2 in a group that an infinite lane sends onto exact division.
TEST_F(ComplexKernels, PhaseZeroRealPartBesideInfiniteLane)
{
    const float src[8] = {0, 3, inf, 1, 2, 1, -1, 3};
    float dst[4];
    ASSERT_EQ(dispatchComplexPhase(src, dst, 4), primStatus::ok);
    EXPECT_EQ(bits(dst[0]), halfPiBits);
    EXPECT_EQ(bits(dst[1]), 0u);
    expectPhaseNear(2, 1, dst[2]);
    expectPhaseNear(-1, 3, dst[3]);
}

TEST_F(ComplexKernels, PhaseInPlace)
{
    RandomComponents component(-20, 20);
    for (const int count : {7, 64})
    {
        std::vector<float> data(2 * static_cast<std::size_t>(count));
        for (float& f : data)
            f = component();
        const std::vector<float> pairs = data;
        ASSERT_EQ(dispatchComplexPhase(data.data(), data.data(), count), primStatus::ok);
        for (int k = 0; k < count; ++k)
            expectPhaseNear(pairs[2 * k], pairs[2 * k + 1], data[k]);
        for (std::size_t i = static_cast<std::size_t>(count); i < data.size(); ++i)
            EXPECT_EQ(bits(data[i]), bits(pairs[i])) << i;
    }
}

// ---- floating-point mode ----

class ScopedMxcsr
{
public:
    ~ScopedMxcsr() { _mm_setcsr(saved); }

private:
    unsigned saved = _mm_getcsr();
};

constexpr unsigned mxcsrFlags = 0x3F;
constexpr unsigned mxcsrInvalidAndUnderflow = 0x11;

// Under a caller's non-default rounding mode, with inputs that raise flags: every kernel leaves the
// masks, the rounding mode and the flush modes as they were; phase clears invalid and underflow,
// including flags the caller had raised.
TEST_F(ComplexKernels, KernelsLeaveTheControlBitsAndPhaseClearsItsFlags)
{
    const ScopedMxcsr restore;
    const unsigned control = 0x1F80u | 0x6000u; // every exception masked, rounding toward zero

    const float src[] = {inf, 1, nanA, 2, 1e-40f, 1e-40f, 0, 0, -inf, -inf, 3, 4, 1e-30f, 1e-20f, 1, nanB, -1, 0};
    constexpr int count = sizeof src / sizeof src[0] / 2;
    float out[2 * count];

    const auto run = [&](auto&& call)
    {
        _mm_setcsr(control);
        ASSERT_EQ(call(), primStatus::ok);
        EXPECT_EQ(_mm_getcsr() & ~mxcsrFlags, control);
    };
    run([&] { return dispatchComplexMagnitude(src, out, count); });
    run([&] { return dispatchComplexAdd(src, src, out, count); });
    run([&] { return dispatchComplexSub(src, src, out, count); });
    run([&] { return dispatchComplexPhase(src, out, count); });
    EXPECT_EQ(_mm_getcsr() & mxcsrInvalidAndUnderflow, 0u);

    _mm_setcsr(control | mxcsrInvalidAndUnderflow);
    const float ordinary[] = {1, 2};
    ASSERT_EQ(dispatchComplexPhase(ordinary, out, 1), primStatus::ok);
    EXPECT_EQ(_mm_getcsr() & mxcsrInvalidAndUnderflow, 0u);
    EXPECT_EQ(_mm_getcsr() & ~mxcsrFlags, control);
}
} // namespace
