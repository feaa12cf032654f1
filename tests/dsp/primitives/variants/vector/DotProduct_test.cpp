// Dot products of the SSE3 build: exact 16-bit products at every alignment, the float and scaled
// kernels against references that keep the stated accumulators lane by lane, at every length and
// alignment of both vectors, and the worked values.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// Fixture for every dot-product test below; its SetUp skips the test instead of calling the SSE3
// kernels when tvrfChooseLevel(-1) reports a level below cpuLevelSse3.
class DotProducts : public testing::Test
{
protected:
    void SetUp() override
    {
        if (tvrfChooseLevel(-1) < cpuLevelSse3)
            GTEST_SKIP() << "this processor cannot run the SSE3 build";
    }
};

// Turns a pointer into an integer so that the references can pick their accumulator order from the
// address modulo 8 or 16, the way the kernels choose their paths by alignment.
std::uintptr_t at(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// ---- references: accumulators as arrays of lanes, filled in the stated order ----

using Acc = std::array<double, 2>;

// Adds one product to each lane of a two-lane accumulator; a lone element is passed with 0 for
// lane 1, so it counts in lane 0 only.
void put(Acc& acc, double lane0, double lane1)
{
    acc[0] += lane0;
    acc[1] += lane1;
}

// Float products are formed in double, where the product of two floats is exact, so only the order
// of additions can differ. Each block of six sends elements 0, 1 and 4, 5 to A and 2, 3 to B; the
// last 0 to 5 elements go one by one to lane 0 of B. For n = 7 that puts elements 0 and 4 in lane
// 0 of A and 2 and 6 in lane 0 of B, the grouping WorkedValues relies on.
double refF32F32(const float* a, const float* b, std::int64_t n)
{
    Acc A{}, B{};
    std::int64_t i = 0;
    const auto t = [&](std::int64_t k) { return double{a[k]} * double{b[k]}; };
    for (; n - i >= 6; i += 6)
    {
        put(A, t(i), t(i + 1));
        put(B, t(i + 2), t(i + 3));
        put(A, t(i + 4), t(i + 5));
    }
    for (; i < n; ++i)
        put(B, t(i), 0);
    // Lanes are summed across A and B first, then lane 0 is added to lane 1.
    return (A[0] + B[0]) + (A[1] + B[1]);
}

// Element k adds a[k] times the real part of b to lane 0 and a[k] times its imaginary part to lane
// 1. When a lies 4 past a multiple of 8, element 0 goes alone into A first; blocks of four then
// alternate A, B, A, B and the tail goes to B. Example: a at 4 mod 8 with n = 6 puts elements 0,
// 1, 3 in A and 2, 4, 5 in B.
Acc refF32CF32(const float* a, const float* b, std::int64_t n)
{
    Acc A{}, B{};
    const auto t = [&](Acc& acc, std::int64_t k) { put(acc, double{a[k]} * b[2 * k], double{a[k]} * b[2 * k + 1]); };
    std::int64_t i = 0;
    if (at(a) % 8 == 4)
        t(A, i++);
    for (; n - i >= 4; i += 4)
    {
        t(A, i);
        t(B, i + 1);
        t(A, i + 2);
        t(B, i + 3);
    }
    for (; i < n; ++i)
        t(B, i);
    return {A[0] + B[0], A[1] + B[1]};
}

// Four sums kept in element order with no dependence on address; the real part is rr minus ii
// taken once after the loop, not per element, and the imaginary part is ri plus ir.
template <class T>
Acc refRunning(const T* a, const T* b, std::int64_t n)
{
    double rr = 0, ri = 0, ir = 0, ii = 0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        rr += static_cast<double>(a[2 * i]) * static_cast<double>(b[2 * i]);
        ri += static_cast<double>(a[2 * i]) * static_cast<double>(b[2 * i + 1]);
        ir += static_cast<double>(a[2 * i + 1]) * static_cast<double>(b[2 * i]);
        ii += static_cast<double>(a[2 * i + 1]) * static_cast<double>(b[2 * i + 1]);
    }
    return {rr - ii, ri + ir};
}

using Slots = std::array<std::array<float, 2>, 2>; // slot, part

// Products and sums stay in float, in two slots per accumulator. Blocks hold 12 elements when b is
// 16-aligned and 6 otherwise; b at 8 mod 16 peels element 0 into slot 0 of A and then takes the
// block size from the alignment of a + 1. In a block, pair p sends its first element to slot 0 and
// its second to slot 1, of A for even p and of B for odd p; the tail goes to slot 0 of A.
std::array<float, 2> refF32CF32toCF32(const float* a, const float* b, std::int64_t n)
{
    Slots A{}, B{};
    const auto t = [&](Slots& acc, int slot, std::int64_t k)
    {
        acc[slot][0] += a[k] * b[2 * k];
        acc[slot][1] += a[k] * b[2 * k + 1];
    };
    std::int64_t i = 0, block = at(b) % 16 == 0 ? 12 : 6;
    if (at(b) % 16 == 8)
    {
        t(A, 0, i++);
        block = at(a + 1) % 4 == 0 ? 12 : 6;
    }
    for (; n - i >= block; i += block)
        for (std::int64_t p = 0; p < block / 2; ++p)
        {
            // Example with block 6: elements 0, 1 go to A, 2, 3 to B and 4, 5 to A again.
            t(p % 2 == 0 ? A : B, 0, i + 2 * p);
            t(p % 2 == 0 ? A : B, 1, i + 2 * p + 1);
        }
    for (; i < n; ++i)
        t(A, 0, i);
    // Each part adds A and B slot by slot, then slot 0 plus slot 1.
    return {(A[0][0] + B[0][0]) + (A[1][0] + B[1][0]), (A[0][1] + B[0][1]) + (A[1][1] + B[1][1])};
}

std::array<float, 2> refCF32CF32toCF32(const float* a, const float* b, std::int64_t n)
{
    Slots R{}, I{};
    // A head exists when neither vector is 16-aligned and one of them is at 8 mod 16: element 0
    // then fills slot 0 alone and the slots alternate from element 1.
    const bool head = at(a) % 16 != 0 && at(b) % 16 != 0 && (at(a) % 16 == 8 || at(b) % 16 == 8);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const int slot = head ? (i == 0 ? 0 : static_cast<int>((i - 1) % 2)) : static_cast<int>(i % 2);
        // After the head, when element 1 of a is not 16-aligned, the two mixed products trade
        // accumulators. Example: a at 4 and b at 8 mod 16 gives a head, and a + 2 at 12 mod 16
        // turns the swap on; a at 8 and b at 4 gives a head with a + 2 at 0 mod 16, so no swap.
        const bool swapMixed = head && i > 0 && at(a + 2) % 16 != 0;
        const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        R[slot][0] += ar * br;
        I[slot][1] += ai * bi;
        R[slot][1] += swapMixed ? ai * br : ar * bi;
        I[slot][0] += swapMixed ? ar * bi : ai * br;
    }
    return {(R[0][0] - I[0][1]) + (R[1][0] - I[1][1]), (R[0][1] + I[0][0]) + (R[1][1] + I[1][0])};
}

// Four accumulators of two lanes. With both vectors 16-aligned, blocks take 8 elements; otherwise
// p decides: p off 8-byte alignment leaves block 0, and p at 8 mod 16 first puts element 0 into
// lane 0 of acc[0], after which the block is 8 if the other vector is 16-aligned and 6 if not.
double refF64F64(const double* a, const double* b, std::int64_t n)
{
    std::array<Acc, 4> acc{};
    const auto t = [&](std::int64_t k) { return a[k] * b[k]; };
    std::int64_t i = 0;
    std::int64_t block = 8;
    // p is a only when b is off 8-byte alignment and a is on it. Example: a at 0 and b at 8 mod 16
    // makes p = b; the peel takes element 0, a + 1 is at 8 mod 16, so blocks are 6.
    const double* p = (at(b) % 8 != 0 && at(a) % 8 == 0) ? a : b;
    const double* other = p == a ? b : a;
    if (!(at(a) % 16 == 0 && at(b) % 16 == 0))
    {
        // Block 0 skips both the block and the pair loops, so every product goes in element order
        // into lane 0 of acc[0]; WorkedValues reaches this with both vectors at 4 mod 16.
        if (at(p) % 8 != 0)
            block = 0;
        else
        {
            if (at(p) % 16 == 8)
                put(acc[0], t(i++), 0);
            block = at(other + i) % 16 == 0 ? 8 : 6;
        }
    }
    // Pair q of a block goes to acc[q], its first element to lane 0 and its second to lane 1; a
    // 6-element block uses acc[0] to acc[2].
    for (; block != 0 && n - i >= block; i += block)
        for (std::int64_t q = 0; q < block / 2; ++q)
            put(acc[q], t(i + 2 * q), t(i + 2 * q + 1));
    // Only after 8-element blocks do leftover pairs keep using both lanes of acc[0]; after
    // 6-element blocks or none they go singly.
    for (; block == 8 && n - i >= 2; i += 2)
        put(acc[0], t(i), t(i + 1));
    for (; i < n; ++i)
        put(acc[0], t(i), 0);
    // Lane 0 of the four accumulators is summed as (0 + 1) + (2 + 3), lane 1 likewise, then the
    // lanes are added.
    return ((acc[0][0] + acc[1][0]) + (acc[2][0] + acc[3][0])) + ((acc[0][1] + acc[1][1]) + (acc[2][1] + acc[3][1]));
}

// Block of 4 when b is 16-aligned, element e into acc[e]; otherwise a block of 3 into acc[2],
// acc[3], acc[2]. The tail goes to acc[0]. aligned indexes the order table, so row 0 serves the
// unaligned case.
Acc refF64CF64(const double* a, const double* b, std::int64_t n)
{
    std::array<Acc, 4> acc{};
    const auto t = [&](int w, std::int64_t k) { put(acc[w], a[k] * b[2 * k], a[k] * b[2 * k + 1]); };
    std::int64_t i = 0;
    const bool aligned = at(b) % 16 == 0;
    const std::int64_t block = aligned ? 4 : 3;
    const int order[2][4] = {{2, 3, 2, -1}, {0, 1, 2, 3}};
    for (; n - i >= block; i += block)
        for (std::int64_t e = 0; e < block; ++e)
            t(order[aligned][e], i + e);
    for (; i < n; ++i)
        t(0, i);
    return {(acc[0][0] + acc[1][0]) + (acc[2][0] + acc[3][0]), (acc[0][1] + acc[1][1]) + (acc[2][1] + acc[3][1])};
}

// Multiply, saturate and round: values above 2147483647 give INT32_MAX, and a NaN fails the second
// comparison and so gives INT32_MIN, as anything below -2^31 does.
std::int32_t refScaled(double sum, double factor)
{
    const double x = sum * factor;
    if (x > 2147483647.0)
        return INT32_MAX;
    if (!(x >= -2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(std::nearbyint(x)); // the test runs in round-to-nearest
}

// Int32 products are formed in double and can round once they need more than 53 bits. Blocks of
// six run only while at least 12 elements remain, so the last 6 to 11 go one by one to lane 0 of
// A. Example: n = 12 takes one block and six single elements; n = 11 takes no block.
double refI32I32(const std::int32_t* a, const std::int32_t* b, std::int64_t n)
{
    Acc A{}, B{};
    const auto t = [&](std::int64_t k) { return double(a[k]) * double(b[k]); };
    std::int64_t i = 0;
    for (; n - i >= 12; i += 6)
    {
        put(A, t(i), t(i + 1));
        put(B, t(i + 2), t(i + 3));
        put(A, t(i + 4), t(i + 5));
    }
    for (; i < n; ++i)
        put(A, t(i), 0);
    return (A[0] + B[0]) + (A[1] + B[1]);
}

// Blocks of four alternate A, B, A, B only while at least 8 elements remain; the last 4 to 7, and
// every vector shorter than 8, go into A.
Acc refI32CI32(const std::int32_t* a, const std::int32_t* b, std::int64_t n)
{
    Acc A{}, B{};
    const auto t = [&](Acc& acc, std::int64_t k) { put(acc, double(a[k]) * b[2 * k], double(a[k]) * b[2 * k + 1]); };
    std::int64_t i = 0;
    for (; n - i >= 8; i += 4)
    {
        t(A, i);
        t(B, i + 1);
        t(A, i + 2);
        t(B, i + 3);
    }
    for (; i < n; ++i)
        t(A, i);
    return {A[0] + B[0], A[1] + B[1]};
}

// Elements before the first 16-aligned element of a go singly into lane 0 of A; example: a at 6
// mod 16 sends elements 0 to 4 there, element 5 being at 16. Blocks of 8 then send pairs to A, B,
// A, B and the tail to lane 0 of A.
double refI16I32(const std::int16_t* a, const std::int32_t* b, std::int64_t n)
{
    Acc A{}, B{};
    const auto t = [&](std::int64_t k) { return double(a[k]) * double(b[k]); };
    std::int64_t i = 0;
    for (; i < n && at(a + i) % 16 != 0; ++i)
        put(A, t(i), 0);
    for (; n - i >= 8; i += 8)
    {
        put(A, t(i), t(i + 1));
        put(B, t(i + 2), t(i + 3));
        put(A, t(i + 4), t(i + 5));
        put(B, t(i + 6), t(i + 7));
    }
    for (; i < n; ++i)
        put(A, t(i), 0);
    return (A[0] + B[0]) + (A[1] + B[1]);
}

// Values of mixed magnitudes, so that a wrong order shows in the last bits.
template <class T>
std::vector<T> roughValues(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    // Magnitudes run from 2^-24 to just under 2^25, about a third of them negative; the cast to T
    // rounds each to the element type.
    std::uniform_int_distribution<int> exponent(-24, 24);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<T> v(n);
    for (T& x : v)
        x = static_cast<T>(std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 3 == 0 ? -1.0 : 1.0));
    return v;
}

// Every length and every element alignment of both vectors within 16 bytes.
template <class A, class B, class Check>
void forEveryPairOfLayouts(std::size_t aPerItem, std::size_t bPerItem, const std::vector<A>& aValues,
                           const std::vector<B>& bValues, Check check)
{
    // aValues must hold n times aPerItem values at the longest length, and bValues likewise; each
    // layout copies the same leading values, so only the addresses change between calls. Offsets
    // step by element size, so floats take 0, 4, 8, 12 and doubles 0 and 8.
    for (const std::size_t n : lengths())
        for (std::size_t offA = 0; offA < 16; offA += sizeof(A))
            for (std::size_t offB = 0; offB < 16; offB += sizeof(B))
            {
                Guarded<A> a(n * aPerItem, offA);
                Guarded<B> b(n * bPerItem, offB);
                for (std::size_t i = 0; i < n * aPerItem; ++i)
                    a[i] = aValues[i];
                for (std::size_t i = 0; i < n * bPerItem; ++i)
                    b[i] = bValues[i];
                check(a.data(), b.data(), static_cast<std::int64_t>(n));
                // An ASSERT inside check leaves only the lambda, so this stops the remaining
                // layouts after the first fatal failure.
                if (testing::Test::HasFatalFailure())
                    return;
            }
}

TEST_F(DotProducts, FloatProductsAddInTheStatedOrder)
{
    // Twice the longest length covers the complex vectors, which hold two values per element.
    const auto fa = roughValues<float>(2 * longestLength(), 81), fb = roughValues<float>(2 * longestLength(), 82);
    forEveryPairOfLayouts(1, 1, fa, fb,
                          [](const float* a, const float* b, std::int64_t n)
                          {
                              double r = 0;
                              dotProdKernel_F32F32toF64_SSE3(a, b, n, &r);
                              ASSERT_TRUE(sameValue(r, refF32F32(a, b, n))) << n;
                          });
    forEveryPairOfLayouts(1, 2, fa, fb,
                          [](const float* a, const float* b, std::int64_t n)
                          {
                              double r[2];
                              // The double-output kernel is checked against the double reference
                              // and the float-output kernel against its own float reference, on
                              // the same layout.
                              dotProdKernel_F32CF32toCF64_SSE3(a, b, n, r);
                              const Acc e = refF32CF32(a, b, n);
                              ASSERT_TRUE(sameValue(r[0], e[0]) && sameValue(r[1], e[1])) << n;
                              float s[2];
                              dotProdKernel_F32CF32toCF32_SSE3(a, b, n, s);
                              const auto f = refF32CF32toCF32(a, b, n);
                              ASSERT_TRUE(sameValue(s[0], f[0]) && sameValue(s[1], f[1])) << n << " single";
                          });
    forEveryPairOfLayouts(2, 2, fa, fb,
                          [](const float* a, const float* b, std::int64_t n)
                          {
                              double r[2];
                              dotProdKernel_CF32CF32toCF64_SSE3(a, b, n, r);
                              // The complex-by-complex double output has no address-dependent
                              // order, so refRunning serves every layout.
                              const Acc e = refRunning(a, b, n);
                              ASSERT_TRUE(sameValue(r[0], e[0]) && sameValue(r[1], e[1])) << n;
                              float s[2];
                              dotProdKernel_CF32CF32toCF32_SSE3(a, b, n, s);
                              const auto f = refCF32CF32toCF32(a, b, n);
                              ASSERT_TRUE(sameValue(s[0], f[0]) && sameValue(s[1], f[1])) << n << " single";
                          });
}

TEST_F(DotProducts, DoubleProductsAddInTheStatedOrder)
{
    const auto da = roughValues<double>(2 * longestLength(), 83), db = roughValues<double>(2 * longestLength(), 84);
    // Doubles only land at 0 and 8 mod 16 here, so the block 0 path of refF64F64 is left to
    // WorkedValues.
    forEveryPairOfLayouts(1, 1, da, db,
                          [](const double* a, const double* b, std::int64_t n)
                          {
                              double r = 0;
                              dotProdKernel_F64F64toF64_SSE3(a, b, n, &r);
                              ASSERT_TRUE(sameValue(r, refF64F64(a, b, n))) << n;
                          });
    forEveryPairOfLayouts(1, 2, da, db,
                          [](const double* a, const double* b, std::int64_t n)
                          {
                              double r[2];
                              dotProdKernel_F64CF64toCF64_SSE3(a, b, n, r);
                              const Acc e = refF64CF64(a, b, n);
                              ASSERT_TRUE(sameValue(r[0], e[0]) && sameValue(r[1], e[1])) << n;
                          });
    forEveryPairOfLayouts(2, 2, da, db,
                          [](const double* a, const double* b, std::int64_t n)
                          {
                              double r[2];
                              dotProdKernel_CF64CF64toCF64_SSE3(a, b, n, r);
                              const Acc e = refRunning(a, b, n);
                              ASSERT_TRUE(sameValue(r[0], e[0]) && sameValue(r[1], e[1])) << n;
                          });
}

// Each scaled result must equal the reference sum passed through refScaled, compared exactly with
// ASSERT_EQ.
TEST_F(DotProducts, ScaledIntegerProductsAddInTheStatedOrder)
{
    const auto ia = mixedIntegers<std::int32_t>(2 * longestLength(), 85),
               ib = mixedIntegers<std::int32_t>(2 * longestLength(), 86);
    // One value per element is enough, as the 16-bit vector is only ever the real operand.
    const auto sa = mixedIntegers<std::int16_t>(longestLength(), 87);
    // A factor of 2^-40 shrinks the sums before the saturation and rounding that refScaled models.
    const double factor = 0x1p-40;
    forEveryPairOfLayouts(1, 1, ia, ib,
                          [&](const std::int32_t* a, const std::int32_t* b, std::int64_t n)
                          {
                              std::int32_t r = 0;
                              dotProdKernel_I32I32toI32_Scaled_SSE3(a, b, n, &r, &factor);
                              ASSERT_EQ(r, refScaled(refI32I32(a, b, n), factor)) << n;
                          });
    forEveryPairOfLayouts(1, 2, ia, ib,
                          [&](const std::int32_t* a, const std::int32_t* b, std::int64_t n)
                          {
                              std::int32_t r[2];
                              dotProdKernel_I32CI32toCI32_Scaled_SSE3(a, b, n, r, &factor);
                              const Acc e = refI32CI32(a, b, n);
                              ASSERT_EQ(r[0], refScaled(e[0], factor)) << n;
                              ASSERT_EQ(r[1], refScaled(e[1], factor)) << n;
                          });
    forEveryPairOfLayouts(2, 2, ia, ib,
                          [&](const std::int32_t* a, const std::int32_t* b, std::int64_t n)
                          {
                              std::int32_t r[2];
                              dotProdKernel_CI32CI32toCI32_Scaled_SSE3(a, b, n, r, &factor);
                              const Acc e = refRunning(a, b, n);
                              ASSERT_EQ(r[0], refScaled(e[0], factor)) << n;
                              ASSERT_EQ(r[1], refScaled(e[1], factor)) << n;
                          });
    forEveryPairOfLayouts(1, 1, sa, ib,
                          [&](const std::int16_t* a, const std::int32_t* b, std::int64_t n)
                          {
                              std::int32_t r = 0;
                              dotProdKernel_I16I32toI32_Scaled_SSE3(a, b, n, &r, &factor);
                              ASSERT_EQ(r, refScaled(refI16I32(a, b, n), factor)) << n;
                          });
}

// 16-bit products summed in int64 are exact in any order, so a plain element loop is the
// reference, and the headed and NoHead kernels must both match it.
TEST_F(DotProducts, Exact16BitProducts)
{
    const auto a16 = mixedIntegers<std::int16_t>(2 * longestLength(), 88),
               b16 = mixedIntegers<std::int16_t>(2 * longestLength(), 89);
    forEveryPairOfLayouts(1, 1, a16, b16,
                          [](const std::int16_t* a, const std::int16_t* b, std::int64_t n)
                          {
                              std::int64_t expected = 0;
                              for (std::int64_t i = 0; i < n; ++i)
                                  expected += std::int64_t{a[i]} * b[i];
                              std::int64_t r = 0, noHead = 0;
                              dotProdKernel_I16I16toI64_SSE3(a, b, n, &r);
                              dotProdKernel_I16I16toI64_NoHead_SSE3(a, b, n, &noHead);
                              ASSERT_EQ(r, expected);
                              ASSERT_EQ(noHead, expected);
                          });
    forEveryPairOfLayouts(1, 2, a16, b16,
                          [](const std::int16_t* a, const std::int16_t* b, std::int64_t n)
                          {
                              std::int64_t re = 0, im = 0, r[2];
                              for (std::int64_t i = 0; i < n; ++i)
                              {
                                  re += std::int64_t{a[i]} * b[2 * i];
                                  im += std::int64_t{a[i]} * b[2 * i + 1];
                              }
                              dotProdKernel_I16CI16toCI64_SSE3(a, b, n, r);
                              ASSERT_EQ(r[0], re);
                              ASSERT_EQ(r[1], im);
                          });
    forEveryPairOfLayouts(2, 2, a16, b16,
                          [](const std::int16_t* a, const std::int16_t* b, std::int64_t n)
                          {
                              std::int64_t re = 0, im = 0, r[2];
                              for (std::int64_t i = 0; i < n; ++i)
                              {
                                  const std::int64_t ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
                                  re += ar * br - ai * bi;
                                  im += ai * br + ar * bi;
                              }
                              dotProdKernel_CI16CI16toCI64_SSE3(a, b, n, r);
                              ASSERT_EQ(r[0], re);
                              ASSERT_EQ(r[1], im);
                          });
    // Odd addresses: the kernels read the same values copied to odd offsets, the reference reads
    // them where they lie aligned.
    std::vector<unsigned char> bytesA(4 * longestLength() + 32), bytesB(bytesA.size());
    // Lengths 1 to 67; a starts 1 or 9 bytes into its buffer and b 15 or 7, both odd; copying 4n
    // bytes gives 2n values, enough for the complex kernel.
    for (std::size_t n = 1; n <= 67; ++n)
        for (const std::size_t odd : {1u, 9u})
        {
            std::memcpy(bytesA.data() + odd, a16.data(), 4 * n);
            std::memcpy(bytesB.data() + 16 - odd, b16.data(), 4 * n);
            const auto* a = reinterpret_cast<const std::int16_t*>(bytesA.data() + odd);
            const auto* b = reinterpret_cast<const std::int16_t*>(bytesB.data() + 16 - odd);
            std::int64_t expected = 0, expectedRe = 0, expectedIm = 0;
            for (std::size_t i = 0; i < n; ++i)
            {
                expected += std::int64_t{a16[i]} * b16[i];
                expectedRe += std::int64_t{a16[2 * i]} * b16[2 * i] - std::int64_t{a16[2 * i + 1]} * b16[2 * i + 1];
                expectedIm += std::int64_t{a16[2 * i + 1]} * b16[2 * i] + std::int64_t{a16[2 * i]} * b16[2 * i + 1];
            }
            std::int64_t r = 0, noHead = 0, c[2];
            dotProdKernel_I16I16toI64_SSE3(a, b, static_cast<std::int64_t>(n), &r);
            dotProdKernel_I16I16toI64_NoHead_SSE3(a, b, static_cast<std::int64_t>(n), &noHead);
            // The complex kernel reads 2n values from the same bytes, so its expectations use
            // elements 2i and 2i + 1 of the same sources.
            dotProdKernel_CI16CI16toCI64_SSE3(a, b, static_cast<std::int64_t>(n), c);
            ASSERT_EQ(r, expected) << n << " at " << odd;
            ASSERT_EQ(noHead, expected) << n << " at " << odd;
            ASSERT_EQ(c[0], expectedRe) << n << " at " << odd;
            ASSERT_EQ(c[1], expectedIm) << n << " at " << odd;
        }
    // 16 products of -32768 by -32768: 2^34, and (-32768, -32768) squared: (0, 2^31) per element.
    const std::vector<std::int16_t> lowest(64, -32768);
    // 2^34 is beyond int32, and 2^31 per element is one past INT32_MAX, so any 32-bit accumulation
    // would show here. Shifting a by 0 to 7 elements moves it across 16 bytes relative to b; the
    // complex call reads at most 39 of the 64 values.
    for (std::size_t shift = 0; shift < 8; ++shift)
    {
        std::int64_t r = 0, noHead = 0, c[2];
        dotProdKernel_I16I16toI64_SSE3(lowest.data() + shift, lowest.data(), 16, &r);
        dotProdKernel_I16I16toI64_NoHead_SSE3(lowest.data() + shift, lowest.data(), 16, &noHead);
        dotProdKernel_CI16CI16toCI64_SSE3(lowest.data() + shift, lowest.data(), 16, c);
        EXPECT_EQ(r, std::int64_t{1} << 34);
        EXPECT_EQ(noHead, std::int64_t{1} << 34);
        EXPECT_EQ(c[0], 0);
        EXPECT_EQ(c[1], std::int64_t{16} << 31);
    }
}

TEST_F(DotProducts, WorkedValues)
{
    // Seven float products 2^60, 1, 1, 1, -2^60, 1, 1: elements 0, 1, 4, 5 in A, 2, 3 in B and 6 in
    // lane 0 of B, so the large ones cancel in lane 0 of A and every 1 survives: 5, where adding in
    // element order would lose them to 2^60 and give 2.
    const float a[7] = {0x1p30f, 1, 1, 1, -0x1p30f, 1, 1}, b[7] = {0x1p30f, 1, 1, 1, 0x1p30f, 1, 1};
    double r = 0;
    dotProdKernel_F32F32toF64_SSE3(a, b, 7, &r);
    EXPECT_EQ(r, 5.0);
    // Doubles at addresses 4 past 8: every product in element order into one lane.
    std::vector<unsigned char> storage(2 * 8 * 8 + 32);
    // base rounds the start up to a multiple of 16 and adds 4, so both arrays (other 48 bytes on)
    // lie at 4 mod 16, neither 8-byte aligned.
    const std::size_t base = (16 - reinterpret_cast<std::uintptr_t>(storage.data()) % 16) % 16 + 4;
    const double x[5] = {0x1p60, 1, -0x1p60, 1, 1}, units[5] = {1, 1, 1, 1, 1};
    std::memcpy(storage.data() + base, x, sizeof x);
    std::memcpy(storage.data() + base + 48, units, sizeof units);
    const auto* unaligned = reinterpret_cast<const double*>(storage.data() + base);
    const auto* other = reinterpret_cast<const double*>(storage.data() + base + 48);
    dotProdKernel_F64F64toF64_SSE3(unaligned, other, 5, &r);
    EXPECT_EQ(r, 2.0); // 2^60 + 1 loses the 1, -2^60 cancels, then 1 + 1
    // Scaled: 5 times 0.5 is 2.5, to 2; times 1.5 is 7.5, to 8, also with the caller rounding down.
    const std::int32_t five[1] = {5}, one[1] = {1};
    std::int32_t got = 0;
    const double half = 0.5, threeHalves = 1.5, nan = std::numeric_limits<double>::quiet_NaN(), huge = 1e12;
    dotProdKernel_I32I32toI32_Scaled_SSE3(five, one, 1, &got, &half);
    EXPECT_EQ(got, 2);
    unsigned after = 0;
    // Rounding is set to down with the six exception flags cleared. Getting 8 for 7.5 means the
    // kernel rounded to nearest anyway, and after, read right after the call, shows the caller's
    // round-down still in place.
    withControlWord((_mm_getcsr() & ~_MM_ROUND_MASK & ~0x3Fu) | _MM_ROUND_DOWN,
                    [&]
                    {
                        dotProdKernel_I32I32toI32_Scaled_SSE3(five, one, 1, &got, &threeHalves);
                        after = _mm_getcsr() & _MM_ROUND_MASK;
                    });
    EXPECT_EQ(got, 8);
    EXPECT_EQ(after, unsigned{_MM_ROUND_DOWN});
    // 5e12 and -5e12 saturate; a NaN factor gives INT32_MIN, as in refScaled.
    dotProdKernel_I32I32toI32_Scaled_SSE3(five, one, 1, &got, &huge);
    EXPECT_EQ(got, INT32_MAX);
    const double negativeHuge = -1e12;
    dotProdKernel_I32I32toI32_Scaled_SSE3(five, one, 1, &got, &negativeHuge);
    EXPECT_EQ(got, INT32_MIN);
    dotProdKernel_I32I32toI32_Scaled_SSE3(five, one, 1, &got, &nan);
    EXPECT_EQ(got, INT32_MIN);
}

// Runs most kernels once on 37 elements, a length that is no multiple of any block size in the
// references, inside the harness check on the control word.
TEST_F(DotProducts, LeaveTheControlWordAsFound)
{
    const auto f = mixedFloats(2 * 37, 90);
    const auto d = mixedDoubles(2 * 37, 91);
    const auto i32 = mixedIntegers<std::int32_t>(2 * 37, 92);
    const auto i16 = mixedIntegers<std::int16_t>(2 * 37, 93);
    const double factor = 0.25;
    expectControlWordKept(
        [&]
        {
            // Two-element outputs serve both the single-result and the complex kernels.
            double r[2];
            float s[2];
            std::int32_t q[2];
            std::int64_t w[2];
            dotProdKernel_F32F32toF64_SSE3(f.data(), f.data(), 37, r);
            dotProdKernel_F32CF32toCF32_SSE3(f.data(), f.data(), 37, s);
            dotProdKernel_CF32CF32toCF32_SSE3(f.data(), f.data(), 37, s);
            dotProdKernel_F64F64toF64_SSE3(d.data(), d.data(), 37, r);
            dotProdKernel_F64CF64toCF64_SSE3(d.data(), d.data(), 37, r);
            dotProdKernel_I32I32toI32_Scaled_SSE3(i32.data(), i32.data(), 37, q, &factor);
            dotProdKernel_I32CI32toCI32_Scaled_SSE3(i32.data(), i32.data(), 37, q, &factor);
            dotProdKernel_CI32CI32toCI32_Scaled_SSE3(i32.data(), i32.data(), 37, q, &factor);
            dotProdKernel_I16I32toI32_Scaled_SSE3(i16.data(), i32.data(), 37, q, &factor);
            dotProdKernel_CI16CI16toCI64_SSE3(i16.data(), i16.data(), 37, w);
        });
}
} // namespace
