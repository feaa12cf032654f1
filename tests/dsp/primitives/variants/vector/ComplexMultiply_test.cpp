// The complex float product in every build: every count and every alignment of the three arrays,
// in and out of place, against products and sums each rounded once from exact double arithmetic.

#include "FillExtremeHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace complex_multiply_test
{
using namespace vectorVariantHarness;

// A float times a float is exact in double, and so is the sum of two such rounded products unless
// one is too small to reach the other's last place, in which case it cannot move the float result:
// one rounding to float per step, as the kernel does it.
float rounded(double x)
{
    return static_cast<float>(x);
}

std::array<float, 2> referenceProduct(const float* a, const float* b)
{
    const float rr = rounded(double{a[0]} * b[0]), ii = rounded(double{a[1]} * b[1]);
    const float ir = rounded(double{a[1]} * b[0]), ri = rounded(double{a[0]} * b[1]);
    return {rounded(double{rr} - ii), rounded(double{ir} + ri)};
}

TEST_P(FillExtremeWideBuilds, ComplexProductAtEveryCountAndAlignmentInAndOutOfPlace)
{
    const std::size_t floats = 2 * longestLength();
    const std::vector<float> a = mixedFloats(floats, 61), b = mixedFloats(floats, 62);
    enum class Place
    {
        separate,
        ontoA,
        ontoB
    };
    for (const std::size_t n : lengths())
        for (std::size_t dstOffset = 0; dstOffset < 16; dstOffset += 4)
            for (const std::size_t sourceOffset : {dstOffset, (dstOffset + 4) % 16, (dstOffset + 8) % 16})
                for (const Place place : {Place::separate, Place::ontoA, Place::ontoB})
                {
                    if (place != Place::separate && sourceOffset != dstOffset)
                        continue; // in place, one source is the destination: its alignment is all
                    Guarded<float> x(2 * n, sourceOffset), y(2 * n, (sourceOffset + 16) % 32), dst(2 * n, dstOffset);
                    x.fill(a);
                    y.fill(b);
                    const float* left = x.data();
                    const float* right = y.data();
                    if (place == Place::ontoA)
                        left = static_cast<const float*>(std::memcpy(dst.data(), a.data(), sizeof(float) * 2 * n));
                    if (place == Place::ontoB)
                        right = static_cast<const float*>(std::memcpy(dst.data(), b.data(), sizeof(float) * 2 * n));
                    kernel().complexProduct(left, right, dst.data(), static_cast<std::uint32_t>(n));
                    for (std::size_t k = 0; k < n; ++k)
                    {
                        const std::array<float, 2> expected = referenceProduct(&a[2 * k], &b[2 * k]);
                        ASSERT_TRUE(sameValue(dst[2 * k], expected[0]))
                            << "re " << k << " of " << n << " at " << dstOffset;
                        ASSERT_TRUE(sameValue(dst[2 * k + 1], expected[1]))
                            << "im " << k << " of " << n << " at " << dstOffset;
                    }
                    ASSERT_TRUE(dst.guardsIntact()) << n << " at " << dstOffset;
                }
    std::vector<float> out(2 * 37);
    expectControlWordKept([&] { kernel().complexProduct(a.data(), b.data(), out.data(), 37); });
}

// One pair repeated: the vector blocks and the scalar tail must agree to the bit, NaNs aside.
TEST_P(FillExtremeWideBuilds, ComplexProductBlocksAndTailAgree)
{
    const std::vector<float> values = mixedFloats(400, 63);
    for (std::size_t pair = 0; pair + 4 <= values.size(); pair += 4)
    {
        std::vector<float> a(10), b(10), dst(10);
        for (std::size_t k = 0; k < 5; ++k)
        {
            a[2 * k] = values[pair];
            a[2 * k + 1] = values[pair + 1];
            b[2 * k] = values[pair + 2];
            b[2 * k + 1] = values[pair + 3];
        }
        kernel().complexProduct(a.data(), b.data(), dst.data(), 5);
        for (std::size_t k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(sameValue(dst[2 * k], dst[8])) << pair;
            ASSERT_TRUE(sameValue(dst[2 * k + 1], dst[9])) << pair;
        }
    }
}

TEST_P(FillExtremeWideBuilds, ComplexProductWorkedValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float a[] = {1, 2, 0, 1, inf, 0};
    const float b[] = {3, 4, 0, 1, 0, 1};
    float dst[6];
    kernel().complexProduct(a, b, dst, 3);
    EXPECT_EQ(dst[0], -5.0f);
    EXPECT_EQ(dst[1], 10.0f);
    EXPECT_EQ(dst[2], -1.0f);
    EXPECT_TRUE(sameValue(dst[3], 0.0f)); // +0, not -0
    EXPECT_TRUE(std::isnan(dst[4]));      // inf times 0
    EXPECT_EQ(dst[5], inf);
}
TEST_P(FillExtremeWideBuilds, NoElementsNoWrites)
{
    const float a[2] = {1, 2}, b[2] = {3, 4};
    float dst[2] = {-7, -7};
    kernel().complexProduct(a, b, dst, 0);
    float srcDst[2] = {9, 9};
    kernel().minEvery(a, srcDst, 0);
    EXPECT_EQ(dst[0], -7.0f);
    EXPECT_EQ(dst[1], -7.0f);
    EXPECT_EQ(srcDst[0], 9.0f);
    EXPECT_EQ(srcDst[1], 9.0f);
}
} // namespace complex_multiply_test
