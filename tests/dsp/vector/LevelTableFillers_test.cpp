// The processor levels' vector tables against the portable table, on the levels this processor
// can run.

#include "dsp/vector/LevelTableFillers.h"

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/FftPrimitive.h"
#include "dsp/vector/VectorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr float pi = 3.1415927f;
constexpr int fillerLevels[] = {cpuLevelSse2, cpuLevelSse3, cpuLevelSse42, cpuLevelAvx};

std::uint32_t bitsOf(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

// Random floats of both signs from 2^-20 to 2^20, with a NaN, infinities and signed zeros mixed in.
std::vector<float> values(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-20, 20);
    const float specials[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN};
    std::vector<float> v(n);
    for (float& f : v)
        f = engine() % 8 == 0
                ? specials[engine() % 5]
                : static_cast<float>((engine() % 2 != 0 ? -1.0 : 1.0) * std::ldexp(mantissa(engine), exponent(engine)));
    return v;
}

bool same(float result, float expected)
{
    return std::isnan(expected) ? std::isnan(result) : bitsOf(result) == bitsOf(expected);
}

class LevelTable : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (tvrfChooseLevel(-1) < GetParam())
            GTEST_SKIP() << "this processor does not offer level " << GetParam();
    }

    const tvrfVectorTable& table() const { return *tvrfLevelTable(GetParam()); }
    const tvrfVectorTable& portable() const { return tvrfPortableVectorTable; }
};

// The element-wise slots give the portable results to the bit (any NaN for a NaN), at odd lengths
// and one float off alignment.
TEST_P(LevelTable, ElementwiseSlotsEqualThePortableOnes)
{
    using Slot = void (*)(const tvrfVectorTable& t, float* d, const float* x, const float* y, int n);
    const struct
    {
        const char* name;
        Slot run;
    } slots[] = {
        {"zero", [](const tvrfVectorTable& t, float* d, const float*, const float*, int n) { t.zero(d, n); }},
        {"add", [](const tvrfVectorTable& t, float* d, const float* x, const float*, int n) { t.add(d, x, n); }},
        {"sub", [](const tvrfVectorTable& t, float* d, const float* x, const float*, int n) { t.sub(d, x, n); }},
        {"mul", [](const tvrfVectorTable& t, float* d, const float* x, const float*, int n) { t.mul(d, x, n); }},
        {"addConst",
         [](const tvrfVectorTable& t, float* d, const float*, const float*, int n) { t.addConst(d, 0.3f, n); }},
        {"mulConst",
         [](const tvrfVectorTable& t, float* d, const float*, const float*, int n) { t.mulConst(d, 1.7f, n); }},
        {"addProduct",
         [](const tvrfVectorTable& t, float* d, const float* x, const float* y, int n) { t.addProduct(d, x, y, n); }},
        {"abs", [](const tvrfVectorTable& t, float* d, const float*, const float*, int n) { t.abs(d, n); }},
        {"thresholdBelow", [](const tvrfVectorTable& t, float* d, const float*, const float*, int n)
         { t.thresholdBelow(d, 0.5f, -1.0f, n); }},
        {"thresholdAbove", [](const tvrfVectorTable& t, float* d, const float*, const float*, int n)
         { t.thresholdAbove(d, 0.5f, 9.0f, n); }},
        {"mulPacked",
         [](const tvrfVectorTable& t, float* d, const float* x, const float*, int n) { t.mulPacked(d, x, n / 2); }},
        {"wrapPhase",
         [](const tvrfVectorTable& t, float* d, const float* x, const float*, int n) { t.wrapPhase(d, x, n); }},
        {"wrapPhaseInPlace",
         [](const tvrfVectorTable& t, float* d, const float*, const float*, int n) { t.wrapPhase(d, d, n); }},
    };
    for (const auto& slot : slots)
        for (const int n : {1, 2, 7, 33, 258, 1027})
        {
            SCOPED_TRACE(testing::Message() << slot.name << ", n " << n);
            const std::vector<float> x = values(n + 1, 1), y = values(n + 1, 2), d = values(n + 1, 3);
            std::vector<float> expected = d, result = d;
            slot.run(portable(), expected.data() + 1, x.data(), y.data(), n);
            slot.run(table(), result.data() + 1, x.data(), y.data(), n);
            // The kernel's ordered comparison floors a NaN too, where the portable comparison keeps it.
            if (std::strcmp(slot.name, "thresholdBelow") == 0 && GetParam() != cpuLevelSse2)
                for (std::size_t i = 1; i < expected.size(); ++i)
                    if (std::isnan(d[i]))
                        expected[i] = -1.0f;
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_TRUE(same(result[i], expected[i])) << i << ": " << result[i] << ", expected " << expected[i];
        }
}

// Around the wrap points and where the floor's truncation would overflow or meet specials.
TEST_P(LevelTable, WrapPhaseEqualsThePortableWrapEverywhere)
{
    std::vector<float> angles = {pi,        -pi,    -3 * pi, 3 * pi,     4.0f,        -4.0f,      0.0f,
                                 -0.0f,     1e-30f, -1e-30f, 8388607.5f, -8388607.5f, 8388608.0f, 1.35e10f,
                                 -1.35e10f, 3e38f,  -3e38f,  INFINITY,   -INFINITY,   NAN};
    for (int i = -40; i <= 40; ++i)
        angles.push_back(std::nextafter(pi, 0.0f) * static_cast<float>(i) / 4.0f);
    std::vector<float> expected(angles.size()), result(angles.size());
    portable().wrapPhase(expected.data(), angles.data(), static_cast<int>(angles.size()));
    table().wrapPhase(result.data(), angles.data(), static_cast<int>(angles.size()));
    for (std::size_t i = 0; i < angles.size(); ++i)
        EXPECT_TRUE(same(result[i], expected[i])) << angles[i] << ": " << result[i] << ", expected " << expected[i];
    EXPECT_EQ(bitsOf(result[0]), bitsOf(pi));
    EXPECT_EQ(bitsOf(result[1]), bitsOf(pi));
}

// Packed spectra: |DC| and pi in element 0, the bins within the estimates' accuracy, the Nyquist
// value of the source put back, and in place the magnitude of bin 1 where Nyquist was. Level 3
// runs the portable code, whose phase on the negative imaginary axis is +pi/2.
TEST_P(LevelTable, MagnitudeAndPhaseOfPackedSpectra)
{
    constexpr int count = 37;
    std::vector<float> packed = values(2 * count, 4);
    for (float& f : packed)
        if (!std::isfinite(f) || f == 0.0f)
            f = 0.25f;
    packed[0] = -3.5f;
    packed[1] = 7.0f; // Nyquist
    packed[4] = 0.0f; // bin 2 on the negative imaginary axis
    packed[5] = -2.0f;
    const std::vector<float> original = packed;

    std::vector<float> magnitude(count), phase(count), portableMagnitude(count), portablePhase(count);
    table().magnitude(magnitude.data(), packed.data(), count);
    EXPECT_EQ(bitsOf(packed[1]), bitsOf(7.0f));
    table().phase(phase.data(), packed.data(), count);
    EXPECT_EQ(packed, original);
    portable().magnitude(portableMagnitude.data(), packed.data(), count);
    portable().phase(portablePhase.data(), packed.data(), count);

    EXPECT_NEAR(magnitude[0], 3.5f, 3.5e-6);
    EXPECT_EQ(bitsOf(phase[0]), bitsOf(pi));
    EXPECT_NEAR(phase[2], GetParam() == cpuLevelSse2 ? pi / 2 : -pi / 2, 1e-6);
    EXPECT_NEAR(portablePhase[2], pi / 2, 1e-6);
    for (int k = 1; k < count; ++k)
    {
        EXPECT_NEAR(magnitude[k], portableMagnitude[k], 1e-6 * portableMagnitude[k]) << k;
        EXPECT_NEAR(phase[k], k == 2 ? phase[2] : portablePhase[k], 1e-6) << k;
    }

    std::vector<float> inPlace = original;
    table().magnitude(inPlace.data(), inPlace.data(), count);
    EXPECT_NEAR(inPlace[1], std::hypot(original[2], original[3]), 1e-6 * std::hypot(original[2], original[3]));
}

// Reads and writes stay inside the arrays: a count below 1 touches nothing, in every table.
TEST_P(LevelTable, SpectrumSlotsWithoutElementsTouchNothing)
{
    for (const tvrfVectorTable* t : {&table(), &portable()})
        for (const int count : {0, -1})
        {
            SCOPED_TRACE(count);
            std::vector<float> packed = {1.0f, 2.0f, 3.0f, 4.0f}, out = {5.0f, 6.0f, 7.0f, 8.0f}, other = packed;
            const std::vector<float> packedBefore = packed, outBefore = out;
            t->magnitude(out.data(), packed.data(), count);
            t->phase(out.data(), packed.data(), count);
            t->mulPacked(packed.data(), other.data(), count);
            t->mulAddPacked(out.data(), packed.data(), other.data(), count);
            EXPECT_EQ(packed, packedBefore);
            EXPECT_EQ(out, outBefore);
        }

    // The kernels' levels count floats in an int: a count beyond that is refused whole.
    if (GetParam() != cpuLevelSse2)
    {
        std::vector<float> packed = {1.0f, 2.0f, 3.0f, 4.0f};
        const std::vector<float> other = packed;
        table().mulPacked(packed.data(), other.data(), INT_MAX / 2 + 1);
        EXPECT_EQ(packed, other);
    }
}

// The multiply-add gives the portable results to the bit (any NaN for a NaN) at every count, odd
// ones included, on 16-byte aligned arrays and off them, and touches no float past count elements of
// the accumulator nor any float of its inputs.
TEST_P(LevelTable, MulAddPackedEqualsThePortableSlotAndStaysInside)
{
    constexpr std::size_t guard = 8, capacity = 2 * guard + 2 * 33 + 4;
    const struct
    {
        std::size_t acc, a, b; // offsets in floats from a 16-byte boundary
    } layouts[] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 2, 3}, {3, 3, 2}};
    for (const auto& layout : layouts)
        for (int count = 1; count <= 33; ++count)
        {
            SCOPED_TRACE(testing::Message()
                         << "count " << count << ", offsets " << layout.acc << " " << layout.a << " " << layout.b);
            alignas(16) float acc[capacity], expected[capacity], a[capacity], b[capacity];
            const std::vector<float> accIn = values(capacity, 5), aIn = values(capacity, 6), bIn = values(capacity, 7);
            std::copy(accIn.begin(), accIn.end(), acc);
            std::copy(accIn.begin(), accIn.end(), expected);
            std::copy(aIn.begin(), aIn.end(), a);
            std::copy(bIn.begin(), bIn.end(), b);

            const std::size_t start = guard + layout.acc, end = start + 2 * static_cast<std::size_t>(count);
            table().mulAddPacked(acc + start, a + guard + layout.a, b + guard + layout.b, count);
            portable().mulAddPacked(expected + start, a + guard + layout.a, b + guard + layout.b, count);
            for (std::size_t i = 0; i < capacity; ++i)
            {
                if (i >= start && i < end)
                    ASSERT_TRUE(same(acc[i], expected[i])) << i << ": " << acc[i] << ", expected " << expected[i];
                else
                    ASSERT_EQ(bitsOf(acc[i]), bitsOf(accIn[i])) << "float " << i << " outside the accumulator changed";
                ASSERT_EQ(bitsOf(a[i]), bitsOf(aIn[i])) << i;
                ASSERT_EQ(bitsOf(b[i]), bitsOf(bIn[i])) << i;
            }
        }
}

// DC and Nyquist multiply as reals; then (2 - i)(0.5 + 3i) = 4 + 5.5i, (1 + 2i)(3 + 4i) = -5 + 10i
// and (-1 + 0.5i)(2 - 2i) = -1 + 3i, each added to the accumulator.
TEST_P(LevelTable, MulAddPackedWorkedExample)
{
    alignas(16) float acc[8] = {1.0f, 2.0f, 1.0f, 1.0f, 0.5f, -1.0f, 0.0f, 0.25f};
    alignas(16) const float a[8] = {3.0f, -2.0f, 2.0f, -1.0f, 1.0f, 2.0f, -1.0f, 0.5f};
    alignas(16) const float b[8] = {0.25f, 4.0f, 0.5f, 3.0f, 3.0f, 4.0f, 2.0f, -2.0f};
    table().mulAddPacked(acc, a, b, 4);
    const float expected[8] = {1.75f, -6.0f, 5.0f, 6.5f, -4.5f, 9.0f, -1.0f, 3.25f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(acc[i], expected[i]) << i;
}

// The levels' extremes keep the first of equal values and never start from a stand-in value
// (the portable slots keep the last maximum and start from -1e37 and 1e37). Level 3 runs the
// portable code.
TEST_P(LevelTable, ExtremesWithIndexKeepTheFirstOfEqualValues)
{
    if (GetParam() == cpuLevelSse2)
        GTEST_SKIP() << "level 3 holds the portable extremes";
    const struct
    {
        std::vector<float> v;
        bool max;
        float value;
        int index;
    } cases[] = {
        {{1.0f, 3.0f, 3.0f, 2.0f}, true, 3.0f, 1},
        {{-2e37f, -3e37f}, true, -2e37f, 0},
        {{2e37f, 3e37f}, false, 2e37f, 0},
        {std::vector<float>(40, -INFINITY), true, -INFINITY, 0},
    };
    for (const auto& c : cases)
    {
        float value = 0.0f;
        int index = -1;
        (c.max ? table().maxIndex : table().minIndex)(c.v.data(), &value, &index, static_cast<int>(c.v.size()));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(index, c.index);
    }
}

// The reductions reach the level's build: the fast mean and deviation, the root mean square as the
// L2 norm over the single-precision root of n.
TEST_P(LevelTable, ReductionsReachTheLevelsEntries)
{
    if (GetParam() == cpuLevelSse2)
        GTEST_SKIP() << "level 3 holds the portable reductions";
    const std::vector<float> v = values(1001, 8), w = values(1001, 9);
    std::vector<float> finite = v;
    for (float& f : finite)
        if (!std::isfinite(f))
            f = 1.5f;
    float out = 0.0f, norm = 0.0f;
    table().rms(finite.data(), &out, 1001);
    const PrimitiveBuild& b = GetParam() == cpuLevelAvx     ? primitivesAvx
                              : GetParam() == cpuLevelSse42 ? primitivesSse41
                                                            : primitivesSse3;
    ASSERT_EQ(b.normL2(finite.data(), 1001, &norm), 0);
    EXPECT_EQ(out, norm / std::sqrt(1001.0f));

    const auto expectSame = [](float result, float expected, const char* what)
    { EXPECT_TRUE(same(result, expected)) << what; };
    float expected = 0.0f;
    table().mean(finite.data(), &out, 1001);
    b.mean(finite.data(), 1001, &expected, 1);
    expectSame(out, expected, "mean");
    table().stdDev(finite.data(), &out, 1001);
    b.stdDev(finite.data(), 1001, &expected, 1);
    expectSame(out, expected, "stdDev");
    table().dotProduct(finite.data(), w.data(), &out, 1001);
    b.dotProduct(finite.data(), w.data(), 1001, &expected);
    expectSame(out, expected, "dotProduct");
    std::vector<float> dst = w, expectedDst = w;
    table().maxEvery(dst.data(), v.data(), 1001);
    b.maxEvery(v.data(), expectedDst.data(), 1001);
    for (std::size_t i = 0; i < dst.size(); ++i)
        ASSERT_EQ(bitsOf(dst[i]), bitsOf(expectedDst[i])) << i;
}

// Below the minimum count (1; 2 for the deviation) or with a null output, the reductions write
// nothing and read nothing: the root mean square scales only a norm that was written.
TEST_P(LevelTable, ReductionsBelowTheirMinimumLeaveTheOutput)
{
    if (GetParam() == cpuLevelSse2)
        GTEST_SKIP() << "level 3 holds the portable reductions, which do not check counts";
    const float v[2] = {3.0f, 4.0f};
    for (const int n : {0, -1})
    {
        float out = 42.0f, value = 42.0f;
        int index = 7;
        table().mean(v, &out, n);
        table().stdDev(v, &out, 1);
        table().rms(v, &out, n);
        table().dotProduct(v, v, &out, n);
        EXPECT_EQ(out, 42.0f) << n;
        table().maxIndex(v, &value, &index, n);
        table().minIndex(v, &value, &index, n);
        EXPECT_EQ(value, 42.0f) << n;
        EXPECT_EQ(index, 7) << n;
    }
    table().rms(v, nullptr, 2); // must not write through the null output
}

// The approximating slots agree with the portable ones within a few ulp (the primitives' tests
// state their accuracy); the logarithm floors first, NaN included.
TEST_P(LevelTable, DivisionRootExponentialAndLogarithmSlots)
{
    constexpr int n = 67;
    const std::vector<float> x = values(n, 8), y = values(n, 9);
    std::vector<float> positive(n), exponent(n), floored(n);
    for (int i = 0; i < n; ++i)
    {
        positive[i] = std::isfinite(x[i]) && x[i] != 0.0f ? std::fabs(x[i]) : 0.5f;
        exponent[i] = std::isfinite(x[i]) ? std::fmod(x[i], 80.0f) : 1.0f;
        floored[i] = x[i];
    }
    floored[3] = NAN;
    floored[4] = -2.0f;
    std::vector<float> divisor = y;
    for (float& f : divisor)
        if (!std::isfinite(f) || f == 0.0f)
            f = 3.0f;

    const auto expectClose = [](const std::vector<float>& result, const std::vector<float>& expected, const char* what)
    {
        for (std::size_t i = 0; i < result.size(); ++i)
            EXPECT_NEAR(result[i], expected[i], 5e-7 * std::fabs(expected[i]) + 1e-37) << what << " " << i;
    };
    std::vector<float> quotient = positive, expectedQuotient = positive;
    table().div(quotient.data(), divisor.data(), n);
    portable().div(expectedQuotient.data(), divisor.data(), n);
    expectClose(quotient, expectedQuotient, "div");

    std::vector<float> root = positive, expectedRoot = positive;
    table().sqrt(root.data(), n);
    portable().sqrt(expectedRoot.data(), n);
    expectClose(root, expectedRoot, "sqrt");

    std::vector<float> power = exponent, expectedPower = exponent;
    table().exp(power.data(), n);
    portable().exp(expectedPower.data(), n);
    expectClose(power, expectedPower, "exp");

    std::vector<float> logarithm = floored;
    table().lnFloor(logarithm.data(), 1e-3f, 1e-3f, n);
    for (int i = 0; i < n; ++i)
    {
        if (std::isnan(floored[i]) && GetParam() == cpuLevelSse2) // the portable slot keeps NaN
        {
            EXPECT_TRUE(std::isnan(logarithm[i])) << i;
            continue;
        }
        const bool below = std::isnan(floored[i]) || floored[i] < 1e-3f;
        const double expected = std::log(below ? 1e-3 : static_cast<double>(floored[i]));
        if (std::isinf(expected))
            EXPECT_EQ(logarithm[i], static_cast<float>(expected)) << i;
        else
            EXPECT_NEAR(logarithm[i], expected, 5e-7 * std::fabs(expected) + 1e-7) << i;
    }
}

TEST_P(LevelTable, AllocatesWithTheLevelsAlignment)
{
    const std::size_t alignment = GetParam() == cpuLevelAvx ? 32 : 16;
    float* block = table().allocFloats(37);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
    table().freeFloats(&block);
    EXPECT_EQ(block, nullptr);
}

// The sine-cosine slot hands its arguments to the level's build in the entry's order, in blocks
// with and without large arguments; level 3 keeps the portable slot.
TEST_P(LevelTable, SinCosRunsTheLevelsBuild)
{
    const int level = GetParam();
    const PrimitiveBuild* build = level == cpuLevelAvx     ? &primitivesAvx
                                  : level == cpuLevelSse42 ? &primitivesSse41
                                  : level == cpuLevelSse3  ? &primitivesSse3
                                                           : nullptr;
    std::vector<float> x = values(21, 29);
    x[0] = 0.75f;
    x[17] = 1e6f;
    const int n = static_cast<int>(x.size());
    std::vector<float> sine(x.size()), cosine(x.size()), expectedSine(x.size()), expectedCosine(x.size());
    table().sinCos(sine.data(), cosine.data(), x.data(), n);
    if (build != nullptr)
        build->sinCos(x.data(), expectedSine.data(), expectedCosine.data(), n);
    else
        portable().sinCos(expectedSine.data(), expectedCosine.data(), x.data(), n);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_TRUE(same(sine[i], expectedSine[i])) << x[i] << ": sine " << sine[i] << ", expected " << expectedSine[i];
        EXPECT_TRUE(same(cosine[i], expectedCosine[i]))
            << x[i] << ": cosine " << cosine[i] << ", expected " << expectedCosine[i];
    }
    EXPECT_NEAR(sine[0], std::sin(static_cast<double>(x[0])), 1e-6) << "the sine belongs in the first output";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTable, testing::ValuesIn(fillerLevels));

// A processor with SSE2 but no SSE3 must never reach SSE3 code: level 3 holds the portable
// implementations in every slot but the allocation's alignment, the multiply-add (an SSE2 build) and
// the FFT pair (whose real FFT holds SSE2 code alone); the object-code checks prove both free of SSE3.
TEST(LevelTableSse2, HoldsOnlyPortableOrSse2Code)
{
    const tvrfVectorTable& level3 = *tvrfLevelTable(cpuLevelSse2);
    constexpr std::size_t slots = sizeof(tvrfVectorTable) / sizeof(void (*)());
    constexpr std::size_t fftSlots = offsetof(tvrfVectorTable, createFft) / sizeof(void (*)());
    constexpr std::size_t mulAddSlot = offsetof(tvrfVectorTable, mulAddPacked) / sizeof(void (*)());
    std::uintptr_t mine[slots], portable[slots];
    std::memcpy(mine, &level3, sizeof mine);
    std::memcpy(portable, &tvrfPortableVectorTable, sizeof portable);
    for (std::size_t slot = 1; slot < fftSlots; ++slot) // slot 0 allocates
    {
        if (slot != mulAddSlot)
        {
            EXPECT_EQ(mine[slot], portable[slot]) << "slot " << slot;
        }
    }
    EXPECT_NE(mine[0], portable[0]);
    EXPECT_EQ(level3.mulAddPacked, tvrfMulAddPacked_SSE2);
    EXPECT_EQ(level3.createFft, &CtvrfFFTSSE2::create);
    EXPECT_EQ(level3.destroyFft, &CtvrfFFTSSE2::destroy);
}

TEST(LevelTableFillers, ReturnTheirLevels)
{
    tvrfVectorTable t = tvrfPortableVectorTable;
    EXPECT_EQ(tvrfFillAvxTable(t), cpuLevelAvx);
    EXPECT_EQ(tvrfFillSse42Table(t), cpuLevelSse42);
    EXPECT_EQ(tvrfFillSse3Table(t), cpuLevelSse3);
    EXPECT_EQ(tvrfFillSse2Table(t), cpuLevelSse2);
}
} // namespace
