// Sine and cosine of every build against the C library's double-precision sin and cos, in units in
// the last place of the exact result rounded to float: a dense sample of the whole float range in
// the suite, every float with MELVORA_SINCOS_EXHAUSTIVE=1 (minutes per build).

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/CpuRoutines.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using namespace primitiveHarness;

constexpr int infiniteArgument = 19; // the warning of an infinite argument, results written
constexpr std::uint32_t infiniteArgumentNan = 0xFFC00000u;
constexpr double maxUlps = 1.0; // the promise for every finite argument

// |result - exact| in units of the float spacing at the exact value (2^-149 below the normal range).
double ulpError(float result, double exact)
{
    int exponent = -125;
    if (exact != 0.0)
        std::frexp(exact, &exponent); // exact = m 2^exponent, 0.5 <= |m| < 1
    const double spacing = std::ldexp(1.0, std::max(exponent, -125) - 24);
    return std::fabs(static_cast<double>(result) - exact) / spacing;
}

struct ErrorRecord
{
    double worst = 0.0;
    float at = 0.0f;

    void add(float x, float result, double exact)
    {
        const double e = ulpError(result, exact);
        if (!(e <= worst)) // a NaN result counts as the worst
        {
            worst = std::isnan(e) ? INFINITY : e;
            at = x;
        }
    }
};

// Runs the build over xs in calls of up to 4096 and records the errors of both results.
void measure(const PrimitiveBuild& build, const std::vector<float>& xs, ErrorRecord& sine, ErrorRecord& cosine)
{
    std::vector<float> s(xs.size()), c(xs.size());
    for (std::size_t start = 0; start < xs.size(); start += 4096)
    {
        const int n = static_cast<int>(std::min<std::size_t>(4096, xs.size() - start));
        ASSERT_EQ(build.sinCos(xs.data() + start, s.data() + start, c.data() + start, n), primStatus::ok);
    }
    for (std::size_t i = 0; i < xs.size(); ++i)
    {
        sine.add(xs[i], s[i], std::sin(static_cast<double>(xs[i])));
        cosine.add(xs[i], c[i], std::cos(static_cast<double>(xs[i])));
    }
}

void expectWithinOneUlp(const char* what, const ErrorRecord& sine, const ErrorRecord& cosine)
{
    EXPECT_LE(sine.worst, maxUlps) << what << ": sine off by " << sine.worst << " ulp at " << sine.at << " (0x"
                                   << std::hex << bits(sine.at) << ")";
    EXPECT_LE(cosine.worst, maxUlps) << what << ": cosine off by " << cosine.worst << " ulp at " << cosine.at << " (0x"
                                     << std::hex << bits(cosine.at) << ")";
    std::printf("    %s: worst sine %.3f ulp at %a, worst cosine %.3f ulp at %a\n", what, sine.worst,
                static_cast<double>(sine.at), cosine.worst, static_cast<double>(cosine.at));
}

// Every step-th finite float pattern of both signs, ascending, so that the blocks of eight hold
// neighbours and the fast blocks stay fast.
std::vector<float> everyStepthFloat(std::uint32_t step, std::uint32_t first)
{
    std::vector<float> xs;
    for (std::uint64_t b = first; b < 0x7F800000u; b += step)
    {
        xs.push_back(fromBits(static_cast<std::uint32_t>(b)));
        xs.push_back(fromBits(static_cast<std::uint32_t>(b) | 0x80000000u));
    }
    return xs;
}

// The floats nearest to k pi/2 for every k up to 10000 / (pi/2) and their two neighbours on each
// side: the arguments whose sine or cosine is smallest, where a reduction error shows most.
std::vector<float> nearMultiplesOfHalfPi()
{
    std::vector<float> xs;
    for (int k = 1; k <= 6366; ++k)
    {
        const auto nearest = static_cast<float>(k * (std::numbers::pi / 2));
        for (int d = -2; d <= 2; ++d)
            xs.push_back(fromBits(bits(nearest) + static_cast<std::uint32_t>(d)));
    }
    return xs;
}

class SinCos : public PerBuild
{
};

TEST_P(SinCos, WithinOneUlpOverADenseSampleOfEveryFloat)
{
    ErrorRecord sine, cosine;
    measure(build(), everyStepthFloat(4099, 7), sine, cosine);
    expectWithinOneUlp("every 4099th float", sine, cosine);

    ErrorRecord nearSine, nearCosine;
    measure(build(), nearMultiplesOfHalfPi(), nearSine, nearCosine);
    expectWithinOneUlp("near multiples of pi/2", nearSine, nearCosine);
}

// A block of eight with one argument above 10000 leaves the fast path as a whole: the small
// arguments of such blocks meet the large-argument path (the AVX build's eight lanes, the SSE
// builds' per-element routine).
TEST_P(SinCos, WithinOneUlpOnTheLargePathForSmallArguments)
{
    std::vector<float> xs = everyStepthFloat(16381, 3);
    for (std::size_t i = 0; i < xs.size(); i += 8)
        xs[i] = 12345.678f;
    ErrorRecord sine, cosine;
    measure(build(), xs, sine, cosine);
    expectWithinOneUlp("blocks with one large argument", sine, cosine);
}

// MELVORA_SINCOS_EXHAUSTIVE=1: every float of both signs; minutes per build.
TEST_P(SinCos, WithinOneUlpForEveryFloat)
{
    if (std::getenv("MELVORA_SINCOS_EXHAUSTIVE") == nullptr)
        GTEST_SKIP() << "set MELVORA_SINCOS_EXHAUSTIVE=1 to run every float";
    ErrorRecord sine, cosine;
    constexpr std::uint32_t chunk = 1u << 22;
    for (std::uint64_t first = 0; first < 0x7F800000u; first += chunk)
    {
        std::vector<float> xs;
        for (std::uint64_t b = first; b < std::min<std::uint64_t>(first + chunk, 0x7F800000u); ++b)
        {
            xs.push_back(fromBits(static_cast<std::uint32_t>(b)));
            xs.push_back(fromBits(static_cast<std::uint32_t>(b) | 0x80000000u));
        }
        measure(build(), xs, sine, cosine);
    }
    expectWithinOneUlp("every float", sine, cosine);
}

struct SpecialCase
{
    float x;
    float sine, cosine; // expected bits exactly
};

TEST_P(SinCos, SpecialValues)
{
    const SpecialCase cases[] = {
        {0.0f, 0.0f, 1.0f},
        {-0.0f, -0.0f, 1.0f},
        {fromBits(0x00000001u), fromBits(0x00000001u), 1.0f}, // sin x = x below 2^-12
        {fromBits(0x80800000u), fromBits(0x80800000u), 1.0f},
    };
    for (const SpecialCase& c : cases)
    {
        // Alone (the padded tail) and in a block of eight next to 1e5 (the per-element routine).
        for (const float neighbour : {0.5f, 1e5f})
        {
            std::vector<float> x(9, neighbour), s(9), co(9);
            x[0] = c.x;
            x[8] = c.x;
            ASSERT_EQ(build().sinCos(x.data(), s.data(), co.data(), 9), primStatus::ok);
            for (const std::size_t i : {0u, 8u})
            {
                EXPECT_EQ(bits(s[i]), bits(c.sine)) << c.x << " next to " << neighbour << " at " << i;
                EXPECT_EQ(bits(co[i]), bits(c.cosine)) << c.x << " next to " << neighbour << " at " << i;
            }
        }
    }
}

// Either side of 10000, arguments near multiples of pi/2 and huge ones, against sin and cos in
// double, in every position of a block (fast path and per-element routine alike).
TEST_P(SinCos, EdgeArgumentsWithinOneUlp)
{
    const float edges[] = {
        10000.0f,    10000.001f,   -10000.0f,     -10000.001f, 1.57079637f, 3.14159274f,
        4.71238899f, -1.57079637f, 3.0e38f,       -3.0e38f,    0x1p100f,    std::numeric_limits<float>::max(),
        131072.0f,   131071.99f,   1073741824.0f, 8388608.0f,  0x1p-20f,    1e-30f};
    for (const float x : edges)
    {
        std::vector<float> xs(16, x), s(16), c(16);
        for (std::size_t i = 8; i < 16; ++i)
            xs[i] = i % 2 != 0 ? 1.0f : x;
        ASSERT_EQ(build().sinCos(xs.data(), s.data(), c.data(), 16), primStatus::ok);
        ErrorRecord sine, cosine;
        for (std::size_t i = 0; i < 16; ++i)
        {
            sine.add(xs[i], s[i], std::sin(static_cast<double>(xs[i])));
            cosine.add(xs[i], c[i], std::cos(static_cast<double>(xs[i])));
        }
        EXPECT_LE(sine.worst, maxUlps) << x;
        EXPECT_LE(cosine.worst, maxUlps) << x;
    }
}

// +inf at index 8 of 9: the warning, the default NaN in both outputs there, the other elements
// correct, and the invalid-operation flag raised; -inf likewise inside a block; NaN gives NaN and
// no warning.
TEST_P(SinCos, InfinityWarnsAndNanPropagates)
{
    for (const float infinity : {inf, -inf})
        for (const std::size_t at : {8u, 3u})
        {
            std::vector<float> x(9), s(9), c(9);
            for (std::size_t i = 0; i < 9; ++i)
                x[i] = 0.25f * static_cast<float>(i) - 1.0f;
            x[at] = infinity;
            _mm_setcsr(_mm_getcsr() & ~0x3Fu);
            ASSERT_EQ(build().sinCos(x.data(), s.data(), c.data(), 9), infiniteArgument);
            EXPECT_NE(_mm_getcsr() & 0x1u, 0u) << "invalid-operation flag";
            for (std::size_t i = 0; i < 9; ++i)
            {
                if (i == at)
                {
                    EXPECT_EQ(bits(s[i]), infiniteArgumentNan);
                    EXPECT_EQ(bits(c[i]), infiniteArgumentNan);
                }
                else
                {
                    EXPECT_LE(ulpError(s[i], std::sin(static_cast<double>(x[i]))), maxUlps) << i;
                    EXPECT_LE(ulpError(c[i], std::cos(static_cast<double>(x[i]))), maxUlps) << i;
                }
            }
        }

    for (const float nan : {fromBits(0x7FC00001u), fromBits(0xFFC00123u), fromBits(0x7F800001u)})
        for (const float neighbour : {1.0f, 1e6f})
        {
            std::vector<float> x(8, neighbour), s(8), c(8);
            x[5] = nan;
            ASSERT_EQ(build().sinCos(x.data(), s.data(), c.data(), 8), primStatus::ok);
            EXPECT_TRUE(std::isnan(s[5]) && std::isnan(c[5])) << "next to " << neighbour;
        }
}

// Every length and byte offset, in place on either output: the same bits as one aligned call of
// the same length, nothing written outside the outputs, the source untouched when separate.
TEST_P(SinCos, SameResultsAtEveryLengthAndLayout)
{
    for (const std::size_t n : tableOfLengths())
    {
        std::vector<float> x = mixedValues(n, static_cast<unsigned>(n));
        for (std::size_t i = 0; i < n; i += 5)
            x[i] = 3000.0f * static_cast<float>(i % 7) + 0.3f; // mostly fast blocks among the specials
        std::vector<float> sine(n), cosine(n);
        build().sinCos(x.data(), sine.data(), cosine.data(), static_cast<int>(n));

        for (const std::size_t offset : {4u, 12u, 1u, 30u})
            for (const int inPlace : {0, 1, 2}) // separate, source = sine output, source = cosine output
            {
                SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset << ", in place " << inPlace);
                GuardedFloats src(n, offset), s(n, (offset + 8) % 64), c(n, (offset + 20) % 64);
                src.fill(x);
                float* const sineOut = inPlace == 1 ? src.data() : s.data();
                float* const cosineOut = inPlace == 2 ? src.data() : c.data();
                const unsigned control = simdControlBits();
                build().sinCos(src.data(), sineOut, cosineOut, static_cast<int>(n));
                EXPECT_EQ(simdControlBits(), control);
                const GuardedFloats& sineArray = inPlace == 1 ? src : s;
                const GuardedFloats& cosineArray = inPlace == 2 ? src : c;
                for (std::size_t i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(sameResult(sineArray.get(i), sine[i], true)) << "sine " << i;
                    ASSERT_TRUE(sameResult(cosineArray.get(i), cosine[i], true)) << "cosine " << i;
                    if (inPlace == 0)
                    {
                        ASSERT_EQ(bits(src.get(i)), bits(x[i])) << "source changed at " << i;
                    }
                }
                ASSERT_TRUE(src.guardsIntact() && s.guardsIntact() && c.guardsIntact());
            }
    }
}

// With flush-to-zero, denormals-are-zero and each directed rounding set by the caller: the results
// of the default mode to the bit (subnormal arguments and results included) and the caller's control
// bits afterwards.
TEST_P(SinCos, CallersModeChangesNeitherResultsNorControlBits)
{
    const ScopedMxcsr restore;
    std::vector<float> x = everyStepthFloat(1u << 20, 11); // every binade, subnormals and the large path
    for (const float f : specialValues())
        x.push_back(f);
    const int n = static_cast<int>(x.size());
    std::vector<float> sine(x.size()), cosine(x.size());
    _mm_setcsr(0x1F80u);
    const int defaultStatus = build().sinCos(x.data(), sine.data(), cosine.data(), n);
    EXPECT_EQ(defaultStatus, infiniteArgument);

    const bool hasDaz = (simdImplementedControlBits() & simdDenormalsAreZero) != 0;
    for (const unsigned mode : {0x8000u, 0x0040u, 0x8040u, 0x2000u, 0x4000u, 0x6000u, 0xE040u})
    {
        if ((mode & 0x0040u) != 0 && !hasDaz)
            continue;
        const unsigned control = 0x1F80u | mode;
        _mm_setcsr(control);
        std::vector<float> s(x.size()), c(x.size());
        EXPECT_EQ(build().sinCos(x.data(), s.data(), c.data(), n), defaultStatus);
        EXPECT_EQ(simdControlBits(), control) << std::hex << mode;
        _mm_setcsr(0x1F80u);
        std::size_t i = 0;
        while (i < x.size() && sameResult(s[i], sine[i], true) && sameResult(c[i], cosine[i], true))
            ++i;
        EXPECT_EQ(i, x.size()) << "mode " << std::hex << mode << ": first difference at x "
                               << x[std::min(i, x.size() - 1)];
    }
}

// Pointers are checked before the count, except in the AVX build, which checks the count first;
// an error writes nothing.
TEST_P(SinCos, ErrorsWriteNothing)
{
    const bool countFirst = GetParam().build == &primitivesAvx;
    const float x[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const std::vector<float> before = mixedValues(4, 5);
    struct Case
    {
        const char* what;
        bool nullSource, nullSine, nullCosine;
        int n;
        int status;
    };
    const Case cases[] = {
        {"null source", true, false, false, 4, primStatus::nullPointer},
        {"null sine", false, true, false, 4, primStatus::nullPointer},
        {"null cosine", false, false, true, 4, primStatus::nullPointer},
        {"count 0", false, false, false, 0, primStatus::badSize},
        {"count -3", false, false, false, -3, primStatus::badSize},
        {"null source, count 0", true, false, false, 0, countFirst ? primStatus::badSize : primStatus::nullPointer},
    };
    for (const Case& c : cases)
    {
        std::vector<float> s = before, co = before;
        EXPECT_EQ(build().sinCos(c.nullSource ? nullptr : x, c.nullSine ? nullptr : s.data(),
                                 c.nullCosine ? nullptr : co.data(), c.n),
                  c.status)
            << c.what;
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(bits(s[i]), bits(before[i])) << c.what;
            EXPECT_EQ(bits(co[i]), bits(before[i])) << c.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, SinCos, testing::ValuesIn(buildCases), buildName);
} // namespace
