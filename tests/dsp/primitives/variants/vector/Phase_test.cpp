// The phase of split float arrays in every build, against the stated method computed here lane by
// lane (with the processor's own estimates), the special-value table and double-precision atan2.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

using SplitPhase = void (*)(const float*, const float*, float*, std::int32_t);

float phaseConstant(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

float withSignOfY(float magnitude, float y)
{
    return std::copysign(magnitude, y);
}

float clearedSignOf(float f)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) & 0x7FFFFFFFu);
}

// The special-value table: zero real parts, infinite or NaN components.
bool specialPhase(float x, float y, float& result)
{
    // A zero real part is tested before any NaN, so (0, NaN) yields the NaN with its sign cleared,
    // and (±0, ±0) gives +0 whatever the signs, as the (-0, -0) case expects.
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float halfPi = phaseConstant(0x3fc90fdbu), pi = phaseConstant(0x40490fdbu);
    if (ax == 0)
        result = ay == 0 ? 0.0f : std::isnan(y) ? clearedSignOf(y) : withSignOfY(halfPi, y);
    else if (std::isnan(x))
        result = clearedSignOf(x);
    else if (std::isnan(y))
        result = clearedSignOf(y);
    else if (std::isinf(x))
        result = std::isinf(y) ? withSignOfY(phaseConstant(x < 0 ? 0x4016cbe4u : 0x3f490fdbu), y)
                 : x < 0       ? withSignOfY(pi, y)
                               : 0.0f;
    else if (std::isinf(y))
        result = withSignOfY(halfPi, y);
    else
        return false;
    // True means result was set. False leaves result untouched so estimatedPhase goes on to the
    // general steps.
    return true;
}

float reciprocalEstimate(float v)
{
    // The processor's own approximate reciprocal, so the reference reproduces whichever estimate
    // the machine running the test makes.
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(v)));
}

float refinedReciprocalOf(float v)
{
    const float r = reciprocalEstimate(v);
    // One Newton step, r * (2 - v * r), roughly doubles the correct bits of the estimate.
    const float e = 2.0f - v * r;
    return e * r;
}

// The stated steps for one lane of a block; exact tells whether the block divides exactly.
float estimatedPhase(float x, float y, bool exact)
{
    float special;
    if (specialPhase(x, y, special))
        return special;
    const float ax = std::fabs(x), ay = std::fabs(y);
    // Beyond the float range the quotient counts as the largest float.
    const float z0 = std::min(exact ? ay / ax : refinedReciprocalOf(ax) * ay, std::numeric_limits<float>::max());
    const float z = z0 <= 1.0f ? z0 : reciprocalEstimate(z0) * (2.0f - z0 * reciprocalEstimate(z0));
    const float w = z * z;
    // An odd rational fit: a polynomial in w = z * z times z, over another polynomial in w.
    const float numerator =
        (((phaseConstant(0x3c0c443bu) * w + phaseConstant(0x3e8f9e4bu)) * w + phaseConstant(0x3f8f63d4u)) * w + 1.0f) *
        z;
    const float denominator =
        ((phaseConstant(0x3d48c6abu) * w + phaseConstant(0x3f10a5dfu)) * w + phaseConstant(0x3fba0e7du)) * w + 1.0f;
    // Whatever the block's exact flag, the fit's division always uses the refined estimate.
    const float a = refinedReciprocalOf(denominator) * numerator;
    float t = z0 <= 1.0f ? a : phaseConstant(0x3fc90fdbu) - a;
    // A negative real part mirrors the angle to pi - t before the sign of y is applied, so (-1,
    // -0) ends at -pi.
    if (x < 0)
        t = phaseConstant(0x40490fdbu) - t;
    return withSignOfY(t, y);
}

// Phases of whole arrays: blocks of four from element 0, the last padded with (1, 1).
std::vector<float> referencePhases(const std::vector<float>& re, const std::vector<float>& im)
{
    std::vector<float> out(re.size());
    // Blocks are counted from index 0, not from the array's address.
    for (std::size_t block = 0; block < re.size(); block += 4)
    {
        bool exact = false;
        for (std::size_t i = block; i < std::min(block + 4, re.size()); ++i)
        {
            const float ax = std::fabs(re[i]);
            // A block divides exactly if any lane's |re| is at least 1e36, infinite or NaN (!(ax <
            // 1e36) holds for NaN), or is a nonzero value below 2^-126. Zero does not count. The
            // (1, 1) padding never sets the flag, so missing lanes are simply skipped.
            exact = exact || !(ax < 1e36f) || (ax != 0 && ax < 0x1p-126f);
        }
        for (std::size_t i = block; i < std::min(block + 4, re.size()); ++i)
            out[i] = estimatedPhase(re[i], im[i], exact);
    }
    return out;
}

class SplitPhaseKernel : public PerKernel<SplitPhase>
{
};

TEST_P(SplitPhaseKernel, EveryElementFollowsTheMethod)
{
    const std::vector<float> re = mixedFloats(longestLength(), 31);
    const std::vector<float> im = mixedFloats(longestLength(), 32);
    const std::vector<float> expected = referencePhases(re, im);
    // The last block of a shorter array is padded, so its exact division depends on the length.
    std::vector<float> expectedAtEnd;
    std::size_t lastBlock = 0;
    forEveryLayout<float>(
        sizeof(float),
        [&](float* dst, const Layout& layout)
        {
            auto a = sourceArray(re, layout);
            auto b = sourceArray(im, layout);
            kernel()(a.data(), b.data(), dst, static_cast<std::int32_t>(layout.n));
            // For example, n = 7 gives lastBlock = 4. Elements 4 to 6 are recomputed alone because
            // elements past n in the full arrays could have set that block's exact flag.
            lastBlock = layout.n / 4 * 4;
            expectedAtEnd = referencePhases(std::vector<float>(re.begin() + lastBlock, re.begin() + layout.n),
                                            std::vector<float>(im.begin() + lastBlock, im.begin() + layout.n));
        },
        [&](std::size_t i, float got)
        {
            const testing::AssertionResult same =
                sameValue(got, i < lastBlock ? expected[i] : expectedAtEnd[i - lastBlock]);
            // Three refined estimates and a rational fit: within 2^-20 of the angle (a few float units).
            const double angle = std::atan2(static_cast<double>(im[i]), static_cast<double>(re[i]));
            // The atan2 bound is only applied once the bit-exact match passes. The 1e-30 floor
            // keeps the tolerance positive when the angle is zero.
            if (same && std::isfinite(angle) && std::fabs(got - angle) > 0x1p-20 * std::max(std::fabs(angle), 1e-30))
                return testing::AssertionFailure() << got << " is far from atan2 " << angle;
            return same;
        });
}

TEST_P(SplitPhaseKernel, SpecialValuesAndQuadrants)
{
    const float inf = std::numeric_limits<float>::infinity();
    // A negative NaN with a payload, so the test checks that the result's sign is cleared while it
    // stays NaN.
    const float nan = std::bit_cast<float>(0xFFC00001u);
    const float pi = phaseConstant(0x40490fdbu);
    struct Case
    {
        float re, im, expected;
    };
    const Case cases[] = {
        {-1, 0, pi},
        {-1, -0.0f, -pi},
        {0, 5, phaseConstant(0x3fc90fdbu)},
        {-0.0f, -5, -phaseConstant(0x3fc90fdbu)},
        {0, 0, 0},
        {-0.0f, -0.0f, 0},
        {inf, -1, 0},
        {-inf, 1, pi},
        {-inf, -inf, -phaseConstant(0x4016cbe4u)},
        {inf, inf, phaseConstant(0x3f490fdbu)},
    };
    for (const Case& c : cases)
    {
        // Starts at 1, a value no case expects, so a kernel that writes nothing fails.
        float got = 1;
        kernel()(&c.re, &c.im, &got, 1);
        EXPECT_TRUE(sameValue(got, c.expected)) << "(" << c.re << ", " << c.im << ")";
    }
    float got = 0;
    const float one = 1;
    kernel()(&nan, &one, &got, 1);
    EXPECT_TRUE(std::isnan(got));
    EXPECT_FALSE(std::signbit(got));
    // (1, 1) about pi/4, (1, -1) about -pi/4.
    const float re[] = {1, 1}, im[] = {1, -1};
    float quarter[2];
    kernel()(re, im, quarter, 2);
    EXPECT_NEAR(quarter[0], std::numbers::pi / 4, 1e-6);
    EXPECT_NEAR(quarter[1], -std::numbers::pi / 4, 1e-6);
}

// Lanes of one block: 0 and inf as real parts side by side, 1e36 forcing exact division on its
// neighbours; a length of 5 pads the last block and writes nothing after element 4.
TEST_P(SplitPhaseKernel, BlocksDecideTogether)
{
    const float inf = std::numeric_limits<float>::infinity();
    // In block 0, inf and 1e36 force exact division on 0 and 3.0 as well. Block 1 sets no flag,
    // and element 8 sits alone.
    const std::vector<float> re = {0.0f, inf, 3.0f, 1e36f, 0.7f, 3.0f, 0.3f, 5.0f, -2.5f};
    const std::vector<float> im = {-2.0f, 4.0f, 1.0f, 2.0f, 0.9f, 1.0f, 0.7f, -1.0f, 0.1f};
    const std::vector<float> expected = referencePhases(re, im);
    // With n = 5, element 4 stands alone in its block. The full-array reference still applies
    // because elements 5 to 7 do not set that block's flag either.
    for (const std::size_t n : {5u, 9u})
    {
        Guarded<float> a(n), b(n), dst(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            a[i] = re[i];
            b[i] = im[i];
        }
        kernel()(a.data(), b.data(), dst.data(), static_cast<std::int32_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_TRUE(sameValue(dst[i], expected[i])) << "element " << i << " of " << n;
        // The guards show nothing was written past element n - 1.
        EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST_P(SplitPhaseKernel, ClearsInvalidAndUnderflowAndKeepsTheControlWord)
{
    const std::vector<float> re = mixedFloats(37, 33), im = mixedFloats(37, 34);
    std::vector<float> dst(37);
    expectControlWordKept([&] { kernel()(re.data(), im.data(), dst.data(), 37); });
    unsigned flags = 0;
    // Masking with 0x3F clears the six sticky exception flags, then invalid, underflow and inexact
    // are preset. After the call, invalid and underflow are expected cleared while the preset
    // inexact survives.
    withControlWord((_mm_getcsr() & ~0x3Fu) | _MM_EXCEPT_INVALID | _MM_EXCEPT_UNDERFLOW | _MM_EXCEPT_INEXACT,
                    [&]
                    {
                        kernel()(re.data(), im.data(), dst.data(), 37);
                        flags = _mm_getcsr() & 0x3Fu;
                    });
    EXPECT_EQ(flags & (_MM_EXCEPT_INVALID | _MM_EXCEPT_UNDERFLOW), 0u);
    EXPECT_NE(flags & _MM_EXCEPT_INEXACT, 0u) << "other flags stay";
}

INSTANTIATE_TEST_SUITE_P(Kernels, SplitPhaseKernel, testing::ValuesIn(VARIANT_CASES(phaseKernel_F32_Split)),
                         caseName<SplitPhase>);
} // namespace
