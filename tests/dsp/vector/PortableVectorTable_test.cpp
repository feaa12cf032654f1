/*
 * Checks the portable vector table slot by slot. It covers reductions with and without an index,
 * element-wise and in-place arithmetic, thresholds, phase wrapping, and the packed-spectrum layout
 * shared with the real FFT. It also covers transcendental functions and float allocation. Every
 * test calls through the one table reference, so a slot pointing at the wrong routine fails its
 * own test. Where signed zeros, NaN, start values or rounding order matter, results are compared
 * bit for bit rather than within a tolerance.
 */
#include "dsp/vector/VectorTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
const tvrfVectorTable& table = tvrfPortableVectorTable;

constexpr float piFloat = 3.1415927f;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// Exposes the raw bits, so the sign of a zero or of a NaN can be checked.
std::uint32_t floatBits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

TEST(PortableVectorTable, MaxIndexTakesLastOfEqualMaximaAndStartsBelowEverything)
{
    struct Case
    {
        std::vector<float> v;
        float max;
        int index;
    };
    // Ties go to the later index: {1, 3, 3, 2} gives 2. The index is also reset to 0 even though
    // the test passes -1 and no element beats the start value of -1e37.
    const Case cases[] = {
        {{1, 3, 3, 2}, 3, 2},
        {{-2e37f, -3e37f}, -1e37f, 0}, // nothing reaches the start value
        {{nan, 1, nan}, 1, 1},         // NaN never qualifies
    };
    for (const auto& c : cases)
    {
        float max = 0;
        int index = -1;
        table.maxIndex(c.v.data(), &max, &index, static_cast<int>(c.v.size()));
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(index, c.index);
    }
    float max = 0;
    int index = -1;
    // With a count of 0 and a null pointer, max still receives a start value. Its bits differ from
    // minIndex's 1e37 start value only in the sign bit.
    table.maxIndex(nullptr, &max, &index, 0);
    EXPECT_EQ(floatBits(max), 0xFCF0BDC2u);
}

TEST(PortableVectorTable, MinIndexTakesFirstOfEqualMinima)
{
    const float v[] = {2, 1, 1};
    float min = 0;
    int index = -1;
    // Ties go to the earlier index: {2, 1, 1} gives 1.
    table.minIndex(v, &min, &index, 3);
    EXPECT_EQ(min, 1.0f);
    EXPECT_EQ(index, 1);

    const float big[] = {2e37f, 3e37f};
    table.minIndex(big, &min, &index, 2);
    EXPECT_EQ(floatBits(min), 0x7CF0BDC2u); // 1e37 start value kept
    EXPECT_EQ(index, 0);
}

TEST(PortableVectorTable, Statistics)
{
    const float v[] = {1, 2, 3, 4};
    float out = 0;
    // Worked: the mean is 2.5 and the squared deviations sum to 2.25 + 0.25 + 0.25 + 2.25 = 5.
    // Then 5 / 3 = 1.667, whose root is 1.2909944. The RMS is sqrt(30 / 4) = sqrt(7.5).
    table.stdDev(v, &out, 4);
    EXPECT_FLOAT_EQ(out, 1.2909944f); // n - 1 in the denominator
    table.mean(v, &out, 4);
    EXPECT_EQ(out, 2.5f);
    table.rms(v, &out, 4);
    EXPECT_FLOAT_EQ(out, std::sqrt(7.5f));
    table.dotProduct(v, v, &out, 4);
    EXPECT_EQ(out, 30.0f);
}

TEST(PortableVectorTable, SumsAccumulateInIndexOrderInOneFloat)
{
    // 1e8 absorbs each 1 when added in order; a pairwise or double sum would not.
    const float v[] = {1e8f, 1, 1, 1, 1, 1, 1, 1, -1e8f};
    const float ones[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    float out = -1;
    // Float spacing near 1e8 is 8, so each added 1 rounds away and the running sum returns to
    // exactly 0. mean then divides that 0 by 9.
    table.dotProduct(v, ones, &out, 9);
    EXPECT_EQ(out, 0.0f);
    table.mean(v, &out, 9);
    EXPECT_EQ(out, 0.0f);
}

TEST(PortableVectorTable, LnFloorReplacesOnlyValuesStrictlyBelowTheLevel)
{
    float v[] = {0, 1, 1e-10f, -3};
    // 0, 1e-10 and -3 all end at ln(1e-10) = -23.02585, and 1 ends at ln 1 = 0. An element equal
    // to the level gives the same result whether or not it is replaced.
    table.lnFloor(v, 1e-10f, 1e-10f, 4);
    EXPECT_FLOAT_EQ(v[0], -23.02585f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], -23.02585f);
    EXPECT_FLOAT_EQ(v[3], -23.02585f);
}

TEST(PortableVectorTable, ThresholdsAreStrict)
{
    float below[] = {0, 1, 2};
    // The element equal to the level, 1, keeps its value in both directions. Only 0 is raised to 9
    // here, and only 2 is replaced by 9 in the second call.
    table.thresholdBelow(below, 1, 9, 3);
    EXPECT_EQ(below[0], 9.0f);
    EXPECT_EQ(below[1], 1.0f);
    EXPECT_EQ(below[2], 2.0f);

    float above[] = {0, 1, 2};
    table.thresholdAbove(above, 1, 9, 3);
    EXPECT_EQ(above[0], 0.0f);
    EXPECT_EQ(above[1], 1.0f);
    EXPECT_EQ(above[2], 9.0f);
}

TEST(PortableVectorTable, ElementWiseArithmeticFollowsIeee)
{
    float d[] = {1, 1, -1, 0};
    const float s[] = {0, -0.0f, 0, 0};
    // The sign of a zero decides the sign of the infinity: 1 / -0 and -1 / +0 are both -inf, and 0
    // / 0 is NaN.
    table.div(d, s, 4);
    EXPECT_EQ(d[0], infinite);
    EXPECT_EQ(d[1], -infinite);
    EXPECT_EQ(d[2], -infinite);
    EXPECT_TRUE(std::isnan(d[3]));

    float a[] = {-0.0f, -2, nan, infinite};
    // Negating the quiet NaN sets its sign bit, so abs must clear the sign even on NaN and on -0.
    a[2] = -nan;
    table.abs(a, 4);
    for (float x : a)
        EXPECT_EQ(floatBits(x) & 0x80000000u, 0u);

    float r[] = {-4, 9};
    table.sqrt(r, 2);
    EXPECT_TRUE(std::isnan(r[0]));
    EXPECT_EQ(r[1], 3.0f);

    float m[] = {nan, 1, 5};
    const float ms[] = {0, nan, 2};
    table.maxEvery(m, ms, 3); // a NaN on either side yields src
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_TRUE(std::isnan(m[1]));
    EXPECT_EQ(m[2], 5.0f);
}

TEST(PortableVectorTable, ElementWiseSlotsAgreeWithTheirDefinitionInPlace)
{
    // The same array may be both operands: v - v is 0.
    float v[] = {1, 2, 3};
    table.sub(v, v, 3);
    EXPECT_EQ(v[2], 0.0f);
    float w[] = {1, 2, 3};
    // Worked for w: add gives {2, 4, 6}, mul squares to {4, 16, 36}, adding 1 gives {5, 17, 37},
    // and halving gives {2.5, 8.5, 18.5}.
    table.add(w, w, 3);
    table.mul(w, w, 3);
    table.addConst(w, 1, 3);
    table.mulConst(w, 0.5f, 3);
    EXPECT_EQ(w[0], 2.5f);
    EXPECT_EQ(w[2], 18.5f);
    float acc[] = {1, 1};
    const float p[] = {2, 3}, q[] = {4, 5};
    // Each element gains p times q: 1 + 2 * 4 = 9 and 1 + 3 * 5 = 16.
    table.addProduct(acc, p, q, 2);
    EXPECT_EQ(acc[0], 9.0f);
    EXPECT_EQ(acc[1], 16.0f);
}

TEST(PortableVectorTable, CountsBelowOneWriteNothing)
{
    float v[] = {7, 7};
    const float s[] = {1, 1};
    // Zero and negative counts must leave the data untouched, for plain and complex slots alike.
    table.zero(v, 0);
    table.zero(v, -3);
    table.add(v, s, -1);
    table.mulConst(v, 0, 0);
    table.complexAdd(v, s, 0);
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_EQ(v[1], 7.0f);
}

TEST(PortableVectorTable, ZeroWritesPositiveZero)
{
    float v[] = {-1, -0.0f, nan};
    // Multiplying by 0 would leave -0 and NaN in place, so these inputs show the slot stores +0
    // outright.
    table.zero(v, 3);
    for (float x : v)
        EXPECT_EQ(floatBits(x), 0u);
}

TEST(PortableVectorTable, WrapPhaseLandsInHalfOpenRangeUpToPi)
{
    const struct
    {
        float in, out;
    } cases[] = {
        {4, 4 - 2 * piFloat}, {-piFloat, piFloat}, {piFloat, piFloat}, {0, 0}, {7 * piFloat / 2, -piFloat / 2}};
    for (const auto& c : cases)
    {
        float out = 99;
        table.wrapPhase(&out, &c.in, 1);
        EXPECT_NEAR(out, c.out, 2e-6f) << c.in;
    }

    // Anywhere else: same angle, and never below -pi.
    std::vector<float> in, out(2001);
    // The inputs are 2001 values from -50 to 50 in steps of 0.05. Matching sine and cosine checks
    // the angle modulo a turn without knowing how many turns were removed.
    for (int i = -1000; i <= 1000; ++i)
        in.push_back(static_cast<float>(i) * 0.05f);
    table.wrapPhase(out.data(), in.data(), static_cast<int>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_GT(out[i], -piFloat);
        EXPECT_LE(out[i], piFloat);
        EXPECT_NEAR(std::sin(out[i]), std::sin(in[i]), 1e-4f);
        EXPECT_NEAR(std::cos(out[i]), std::cos(in[i]), 1e-4f);
    }
}

TEST(PortableVectorTable, PackAndUnpackSpectrum)
{
    const float re[] = {1, 2, 3}, im[] = {9};
    float packed[4] = {};
    // Interior bin k takes re[k] and im[k - 1], and re[n/2] goes to element 1. So re = {1, 2, 3}
    // with im = {9} packs as {1, 3, 2, 9}.
    table.packSpectrum(packed, re, im, 4);
    EXPECT_EQ(std::vector<float>(packed, packed + 4), (std::vector<float>{1, 3, 2, 9}));

    const float p8[] = {10, 11, 2, 3, 4, 5, 6, 7};
    float re8[5] = {}, im8[3] = {};
    // Unpacking reverses this. Element 1 becomes re[4], the last of the n/2 + 1 real parts. The
    // n/2 - 1 imaginary parts come from the odd elements starting at 3.
    table.unpackSpectrum(re8, im8, p8, 8);
    EXPECT_EQ(std::vector<float>(re8, re8 + 5), (std::vector<float>{10, 2, 4, 6, 11}));
    EXPECT_EQ(std::vector<float>(im8, im8 + 3), (std::vector<float>{3, 5, 7}));
    float back[8] = {};
    table.packSpectrum(back, re8, im8, 8);
    EXPECT_EQ(std::vector<float>(back, back + 8), std::vector<float>(p8, p8 + 8));
}

TEST(PortableVectorTable, PackedComplexOperationsTreatDcAndNyquistAsReals)
{
    float a[] = {2, 3, 1, 1};
    const float b[] = {4, 5, 0, 1};
    // The count is in pairs, with DC and Nyquist as the first pair. DC gives 2 * 4 = 8 and Nyquist
    // 3 * 5 = 15, each a real product, and bin 1 gives (1 + i)(0 + i) = -1 + i.
    table.mulPacked(a, b, 2);
    EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{8, 15, -1, 1}));

    // The products are added to acc: DC becomes 1 + 8 = 9, Nyquist 1 + 15 = 16, and bin 1 becomes
    // (1 - 5, 1 + 10).
    float acc[] = {1, 1, 1, 1, 9, 9};
    const float x[] = {2, 3, 1, 2, 0, 0}, y[] = {4, 5, 3, 4, 7, 7};
    table.mulAddPacked(acc, x, y, 2); // (1+2i)(3+4i) = -5+10i; element 2 untouched
    EXPECT_EQ(std::vector<float>(acc, acc + 6), (std::vector<float>{9, 16, -4, 11, 9, 9}));

    float c[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Here the count is in floats, not pairs as in mulPacked. Nyquist in element 1 keeps its sign,
    // and every later odd element is negated.
    table.conjugate(c, 8);
    EXPECT_EQ(std::vector<float>(c, c + 8), (std::vector<float>{1, 2, 3, -4, 5, -6, 7, -8}));

    float sum[] = {1, 1, 1, 1, 1, 1, 1};
    const float ones[] = {1, 1, 1, 1, 1, 1, 1};
    table.complexAdd(sum, ones, 3); // 6 floats
    EXPECT_EQ(std::vector<float>(sum, sum + 7), (std::vector<float>{2, 2, 2, 2, 2, 2, 1}));
}

TEST(PortableVectorTable, MagnitudeIgnoresNyquistAndWorksInPlace)
{
    float packed[] = {-5, 7, 3, 4};
    float out[2] = {};
    // out[0] is the absolute DC value only. The Nyquist value 7 yields no output and stays
    // unchanged in the source.
    table.magnitude(out, packed, 2);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[1], 5.0f);
    EXPECT_EQ(packed[1], 7.0f);

    float inPlace[] = {-5, 7, 3, 4, 6, 8};
    // In place, the results 5, 5 and |6 + 8i| = 10 fill the first three elements.
    table.magnitude(inPlace, inPlace, 3);
    EXPECT_EQ(inPlace[0], 5.0f);
    EXPECT_EQ(inPlace[1], 5.0f);
    EXPECT_EQ(inPlace[2], 10.0f);
}

TEST(PortableVectorTable, PhaseOfPackedSpectrum)
{
    float packed[] = {5, 7, 0, -2, 1, 1, 0, nan, -1, 0};
    float out[5] = {};
    // Outputs 2 and 4 come from the pairs at elements 4 and 8: (1, 1) gives pi / 4 and (-1, 0)
    // gives pi.
    table.phase(out, packed, 5);
    EXPECT_EQ(out[0], piFloat);
    EXPECT_EQ(out[1], 1.5707964f); // +pi/2 on the imaginary axis, whatever the sign
    EXPECT_FLOAT_EQ(out[2], piFloat / 4);
    // A zero real part gives +pi/2 even when the imaginary part is NaN.
    EXPECT_EQ(out[3], 1.5707964f);
    EXPECT_EQ(out[4], piFloat);
}

TEST(PortableVectorTable, TranscendentalSlots)
{
    float e[] = {0, 1, -infinite};
    table.exp(e, 3);
    EXPECT_EQ(e[0], 1.0f);
    EXPECT_FLOAT_EQ(e[1], 2.7182817f);
    // e to the power -inf is exactly 0.
    EXPECT_EQ(e[2], 0.0f);

    const float angles[] = {0, piFloat / 2, piFloat};
    float s[3], c[3];
    table.sinCos(s, c, angles, 3);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    // piFloat is pi rounded to float, so cos(piFloat) is near -1 but not exactly -1, and
    // sin(piFloat / 2) matches 1 only to float precision.
    EXPECT_NEAR(c[2], -1.0f, 1e-7f);
}

TEST(PortableVectorTable, IndexSlotsAndNop)
{
    // Bin k's real part sits at 2k and its imaginary part at 2k + 1.
    EXPECT_EQ(table.realIndex(5), 10);
    EXPECT_EQ(table.imagIndex(5), 11);
    table.nop();
}

TEST(PortableVectorTable, AllocFloatsAndFreeFloats)
{
    // Only pointer alignment is checked. Writing p[999] lets a sanitizer flag an allocation
    // shorter than 1000 floats.
    float* p = table.allocFloats(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(void*), 0u);
    p[999] = 1;
    // Freeing sets the caller's pointer to null, so a second free through the same variable does
    // nothing.
    table.freeFloats(&p);
    EXPECT_EQ(p, nullptr);
    table.freeFloats(&p); // a null pointer is fine
    EXPECT_EQ(p, nullptr);
}
} // namespace
