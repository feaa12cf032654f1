// Norm kernels in every build: exact 16-bit norms against 64-bit references, float and double
// norms against a reference that follows the stated head, blocks, tails and final folds lane by
// lane, at every length and every alignment of the first vector.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// One norm kernel of one build behind a uniform call; R is its result type.
template <class T, class R>
struct NormRow
{
    // The kernel, stored under an erased pointer type; only invoke casts it back to its real
    // signature.
    void (*kernel)();
    // Calls the kernel with its true argument list and returns the result the kernel writes.
    R (*invoke)(void (*kernel)(), const T* a, const T* b, std::uint32_t n);
    // Computes the expected result from the same inputs.
    R (*reference)(const T* a, const T* b, std::uint32_t n);
};

using I16 = std::int16_t;
using NormI16to32 = NormRow<I16, std::int32_t>;
using NormI16to64 = NormRow<I16, std::int64_t>;
using NormFloat = NormRow<float, float>;
using NormDouble = NormRow<double, double>;

// The rows of one kernel, one per build its list entry names.
template <class T, class R, class Fn>
std::vector<KernelCase<NormRow<T, R>>> normRows(const char* name, const std::vector<KernelCase<Fn>>& builds,
                                                R (*invoke)(void (*)(), const T*, const T*, std::uint32_t),
                                                R (*reference)(const T*, const T*, std::uint32_t))
{
    std::vector<KernelCase<NormRow<T, R>>> rows;
    for (const auto& c : builds)
        rows.push_back({name, c.build, {reinterpret_cast<void (*)()>(c.kernel), invoke, reference}});
    return rows;
}

// Builds the rows of one kernel entry. The lambda captures nothing, so it converts to the plain
// invoke pointer. It casts k back to the entry's own kernel type, pastes the argument list after
// it, and returns the result the kernel wrote. (void)b keeps the one-vector lambdas free of
// unused-parameter warnings.
#define NORM_ROWS(T, R, entry, arguments, reference)                                                                   \
    normRows<T, R>(                                                                                                    \
        #entry, VARIANT_CASES(entry),                                                                                  \
        [](void (*k)(), const T* a, const T* b, std::uint32_t n)                                                       \
        {                                                                                                              \
            (void)b;                                                                                                   \
            R result{};                                                                                                \
            reinterpret_cast<decltype(VARIANT_CASES(entry).front().kernel)>(k) arguments;                              \
            return result;                                                                                             \
        },                                                                                                             \
        reference)
// Argument lists pasted after the cast kernel: one vector or both, then the count and the result
// pointer.
#define ONE_VECTOR (a, n, &result)
#define TWO_VECTORS (a, b, n, &result)

// ---- 16-bit, exact ----

std::int64_t distance16(I16 a, I16 b)
{
    // Formed in 64 bits, because a difference of two 16-bit values reaches 65535, beyond the
    // 16-bit range.
    return std::llabs(std::int64_t{a} - b);
}

const std::vector<KernelCase<NormRow<I16, std::int32_t>>> normRowsI16to32 = concatenatedCases({
    NORM_ROWS(I16, std::int32_t, normInfKernel_I16, ONE_VECTOR,
              [](const I16* a, const I16*, std::uint32_t n)
              {
                  // With no elements the reference gives 32768, which the extremes test also
                  // expects of the SSE3 build.
                  std::int32_t largest = n == 0 ? 32768 : 0;
                  for (std::uint32_t i = 0; i < n; ++i)
                      largest = std::max<std::int32_t>(largest, std::abs(std::int32_t{a[i]}));
                  return largest;
              }),
    NORM_ROWS(I16, std::int32_t, normL1Kernel_I16, ONE_VECTOR,
              [](const I16* a, const I16*, std::uint32_t n)
              {
                  std::int64_t sum = 0;
                  for (std::uint32_t i = 0; i < n; ++i)
                      sum += std::abs(std::int32_t{a[i]});
                  // The exact sum is reduced modulo 2^32 and read as signed. 2^16 copies of -32768
                  // sum to 2^31 and give INT32_MIN; 2^17 copies sum to 2^32 and give 0.
                  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
              }),
});

const std::vector<KernelCase<NormRow<I16, std::int64_t>>> normRowsI16to64 = concatenatedCases({
    NORM_ROWS(I16, std::int64_t, normL2SqKernel_I16, ONE_VECTOR,
              [](const I16* a, const I16*, std::uint32_t n)
              {
                  std::int64_t sum = 0;
                  for (std::uint32_t i = 0; i < n; ++i)
                      sum += std::int64_t{a[i]} * a[i];
                  return sum;
              }),
    NORM_ROWS(I16, std::int64_t, normDiffInfKernel_I16, TWO_VECTORS,
              [](const I16* a, const I16* b, std::uint32_t n)
              {
                  std::int64_t largest = 0;
                  for (std::uint32_t i = 0; i < n; ++i)
                      largest = std::max(largest, distance16(a[i], b[i]));
                  return largest;
              }),
    NORM_ROWS(I16, std::int64_t, normDiffL1Kernel_I16, TWO_VECTORS,
              [](const I16* a, const I16* b, std::uint32_t n)
              {
                  std::int64_t sum = 0;
                  for (std::uint32_t i = 0; i < n; ++i)
                      sum += distance16(a[i], b[i]);
                  return sum;
              }),
    NORM_ROWS(I16, std::int64_t, normDiffL2SqKernel_I16, TWO_VECTORS,
              [](const I16* a, const I16* b, std::uint32_t n)
              {
                  std::int64_t sum = 0;
                  for (std::uint32_t i = 0; i < n; ++i)
                      sum += distance16(a[i], b[i]) * distance16(a[i], b[i]);
                  return sum;
              }),
});

template <class R>
testing::AssertionResult sameResult(R got, R expected)
{
    // Integer results must match exactly; floating-point results go through sameValue.
    if constexpr (std::is_floating_point_v<R>)
        return sameValue(got, expected);
    else
        return sameInteger(got, expected);
}

// Every length from 0 and every alignment of both vectors (the second one's decides between the
// aligned and the unaligned loads), against the reference.
template <class T, class R>
void runNormRow(const NormRow<T, R>& row, const std::vector<T>& first, const std::vector<T>& second)
{
    // Zero elements first, then every tested length.
    std::vector<std::size_t> counts = {0};
    counts.insert(counts.end(), lengths().begin(), lengths().end());
    for (const std::size_t n : counts)
        for (std::size_t offset = 0; offset < 16; offset += sizeof(T))
            for (std::size_t secondOffset = 0; secondOffset < 16; secondOffset += sizeof(T))
            {
                // Each vector gets its own offset, in element-size steps below 16 bytes, and each
                // buffer is filled with the first n inputs.
                Guarded<T> a(n, offset), b(n, secondOffset);
                for (std::size_t i = 0; i < n; ++i)
                {
                    a[i] = first[i];
                    b[i] = second[i];
                }
                // The reference reads the same buffers, so the floating-point references follow
                // the real addresses and take the same head.
                const R got = row.invoke(row.kernel, a.data(), b.data(), static_cast<std::uint32_t>(n));
                const R expected = row.reference(a.data(), b.data(), static_cast<std::uint32_t>(n));
                ASSERT_TRUE(sameResult(got, expected)) << n << " elements at " << offset << " and " << secondOffset;
            }
    // Addresses off the element size: no head, unaligned loads throughout. The kernel reads bytes
    // copied there; the 16-bit references read the same values where they lie aligned, the float
    // ones (which read through memcpy and follow the address) read them where the kernel does.
    std::vector<unsigned char> bytesA(sizeof(T) * longestLength() + 32), bytesB(bytesA.size());
    for (const std::size_t n : counts)
        for (const std::size_t odd : {1u, 6u, 13u})
        {
            // Offsets that are multiples of the element size are skipped. For 16-bit elements that
            // drops 6 and leaves 1 and 13.
            if (odd % sizeof(T) == 0)
                continue;
            std::memcpy(bytesA.data() + odd, first.data(), n * sizeof(T));
            // The second vector lies at 16 - odd, so the two vectors are off by different amounts;
            // odd = 1 puts the second at 15.
            std::memcpy(bytesB.data() + 16 - odd, second.data(), n * sizeof(T));
            const auto* a = reinterpret_cast<const T*>(bytesA.data() + odd);
            const auto* b = reinterpret_cast<const T*>(bytesB.data() + 16 - odd);
            const R got = row.invoke(row.kernel, a, b, static_cast<std::uint32_t>(n));
            // The integer references index their pointers directly, so they read the original
            // vectors, where the same values lie aligned.
            const R expected = std::is_integral_v<T>
                                   ? row.reference(first.data(), second.data(), static_cast<std::uint32_t>(n))
                                   : row.reference(a, b, static_cast<std::uint32_t>(n));
            ASSERT_TRUE(sameResult(got, expected)) << n << " elements " << odd << " bytes past an aligned address";
        }
    std::vector<R> sink(1);
    expectControlWordKept([&] { sink[0] = row.invoke(row.kernel, first.data(), second.data(), 37); });
}

class Norm16to32 : public PerKernel<NormRow<I16, std::int32_t>>
{
};

TEST_P(Norm16to32, EveryLengthAndAlignmentIsExact)
{
    runNormRow(GetParam().kernel, mixedIntegers<I16>(longestLength(), 61), mixedIntegers<I16>(longestLength(), 62));
}

// One instance per build of each 16-bit entry whose result is 32-bit.
INSTANTIATE_TEST_SUITE_P(Kernels, Norm16to32, testing::ValuesIn(normRowsI16to32), caseName<NormI16to32>);

class Norm16to64 : public PerKernel<NormRow<I16, std::int64_t>>
{
};

TEST_P(Norm16to64, EveryLengthAndAlignmentIsExact)
{
    runNormRow(GetParam().kernel, mixedIntegers<I16>(longestLength(), 63), mixedIntegers<I16>(longestLength(), 64));
}

INSTANTIATE_TEST_SUITE_P(Kernels, Norm16to64, testing::ValuesIn(normRowsI16to64), caseName<NormI16to64>);

// The extremes: -32768 alone, 2^17 and 2^16 of them (L1 wraps modulo 2^32), and the largest
// distances over more elements than 32-bit lanes of distances could add without wrapping.
TEST(NormExtremes16, ExtremeValuesAndLongVectors)
{
    // The SSE3 builds are called by name here, so the test is skipped on processors below that
    // level.
    if (tvrfChooseLevel(-1) < cpuLevelSse3)
        GTEST_SKIP();
    std::int32_t r32 = 0;
    std::int64_t r64 = 0;
    const I16 lowest[] = {-32768, -32768}, pair[] = {5, -7}, high[] = {32767};
    // -32768 alone has magnitude 32768, which the 32-bit result holds and a 16-bit one could not.
    normInfKernel_I16_SSE3(lowest, 1, &r32);
    EXPECT_EQ(r32, 32768);
    normInfKernel_I16_SSE3(pair, 2, &r32);
    EXPECT_EQ(r32, 7);
    normInfKernel_I16_SSE3(lowest, 0, &r32);
    EXPECT_EQ(r32, 32768);
    // Two squares of 2^30 sum to 2^31.
    normL2SqKernel_I16_SSE3(lowest, 2, &r64);
    EXPECT_EQ(r64, std::int64_t{1} << 31);
    // 32767 - (-32768) = 65535, the largest distance, whose square is 4294836225.
    normDiffL2SqKernel_I16_SSE3(high, lowest, 1, &r64);
    EXPECT_EQ(r64, std::int64_t{65535} * 65535);
    normDiffInfKernel_I16_SSE3(high, lowest, 1, &r64);
    EXPECT_EQ(r64, 65535);

    const std::vector<I16> many(std::size_t{1} << 17, -32768);
    // 2^17 times 32768 is 2^32, which wraps to 0; 2^16 times 32768 is 2^31, which reads as
    // INT32_MIN.
    normL1Kernel_I16_SSE3(many.data(), 1u << 17, &r32);
    EXPECT_EQ(r32, 0);
    normL1Kernel_I16_SSE3(many.data(), 1u << 16, &r32);
    EXPECT_EQ(r32, INT32_MIN);

    // 2^18 + 2^16 = 327680 elements of distance 65535 sum to 21474508800, more than 2^32.
    const std::size_t count = (std::size_t{1} << 18) + (std::size_t{1} << 16);
    const std::vector<I16> tops(count, 32767), bottoms(count, -32768);
    // All three builds of the L1 difference kernel, each skipped when the chosen level lies below
    // what that build needs.
    for (const auto kernel : {normDiffL1Kernel_I16_AVX, normDiffL1Kernel_I16_SSE41, normDiffL1Kernel_I16_SSE3})
    {
        if (kernel == normDiffL1Kernel_I16_AVX && tvrfChooseLevel(-1) < cpuLevelAvx)
            continue;
        if (kernel == normDiffL1Kernel_I16_SSE41 && tvrfChooseLevel(-1) < cpuLevelSse42)
            continue;
        kernel(tops.data(), bottoms.data(), static_cast<std::uint32_t>(count), &r64);
        EXPECT_EQ(r64, static_cast<std::int64_t>(count) * 65535);
    }
}

// ---- float and double: the stated order, lane by lane ----

enum class Value
{
    magnitude,
    square,
    distance,
    squaredDistance,
};

// One element's contribution, computed in T; the distances round a - b in T before taking the
// absolute value or squaring.
template <class T>
T contribution(Value value, T a, T b)
{
    switch (value)
    {
    case Value::magnitude:
        return std::fabs(a);
    case Value::square:
        return a * a;
    case Value::distance:
        return std::fabs(a - b);
    case Value::squaredDistance:
        return (a - b) * (a - b);
    }
    // Reached only with a value outside the four enumerators.
    return 0;
}

template <class T>
T largerOf(T p, T q)
{
    // Returns q on ties and whenever either side is NaN, since the comparison is then false.
    return p > q ? p : q;
}

// Element i through memcpy: the vectors may lie off their element size.
template <class T>
T valueAt(const T* p, std::size_t i)
{
    // Copied out byte-wise, so that addresses off the element size are read correctly.
    T x;
    std::memcpy(&x, p + i, sizeof x);
    return x;
}

// A step of `lanes` elements from i into acc; missing lanes add +0 or meet +0 in the maximum.
template <class T, std::size_t L>
void stepInto(std::array<T, L>& acc, bool maximum, Value value, const T* a, const T* b, std::size_t i,
              std::size_t lanes)
{
    // Lanes past the given count take +0, which leaves sums unchanged and counts as a +0
    // contribution in the maximum.
    for (std::size_t lane = 0; lane < L; ++lane)
    {
        // b is null for the one-vector values, whose contribution ignores it.
        const T v =
            lane < lanes ? contribution(value, valueAt(a, i + lane), b == nullptr ? T(0) : valueAt(b, i + lane)) : T(0);
        acc[lane] = maximum ? largerOf(acc[lane], v) : acc[lane] + v;
    }
}

template <class T>
T referenceNorm(bool maximum, Value value, const T* a, const T* b, std::uint32_t count)
{
    // Lanes in a 16-byte vector: 4 floats or 2 doubles.
    constexpr std::size_t L = 16 / sizeof(T);
    // Two accumulators, both starting at +0 in every lane.
    std::array<T, L> A{}, B{};
    std::size_t i = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(a);
    if constexpr (L == 4)
    {
        // Floats left before the next 16-byte boundary: 3 at 4 bytes past one, 2 at 8 and 1 at 12.
        const std::size_t k = (16 - address % 16) / 4;
        // The head runs only for a float-aligned address that is off a boundary, and only when
        // more elements follow than the head takes. Otherwise everything goes through blocks and
        // the tail from the start.
        if (address % 4 == 0 && address % 16 != 0 && count > k)
        {
            // The head puts a pair into lanes 0 and 1 when two or more elements are needed, then a
            // single into lane 0 unless exactly two were needed. k = 3 gives a pair and a single;
            // k = 1 gives one single.
            if (k >= 2)
            {
                stepInto(A, maximum, value, a, b, 0, 2);
                i = 2;
            }
            if (k != 2)
            {
                stepInto(A, maximum, value, a, b, i, 1);
                ++i;
            }
        }
    }
    else if (count != 0 && address % 16 == 8)
    {
        // A double at 8 bytes past a boundary puts one head element into lane 0.
        stepInto(A, maximum, value, a, b, 0, 1);
        i = 1;
    }
    // Blocks of two vectors: the first L elements go into A and the next L into B. i never exceeds
    // count here, so the unsigned difference cannot wrap.
    for (; count - i >= 2 * L; i += 2 * L)
    {
        stepInto(A, maximum, value, a, b, i, L);
        stepInto(B, maximum, value, a, b, i + L, L);
    }
    // The tail tries L lanes, then L/2, down to 1, each at most once, all into A. For floats a
    // remainder of 7 goes as 4, 2 and 1.
    for (std::size_t lanes = L; lanes >= 1; lanes /= 2)
        if (count - i >= lanes)
        {
            stepInto(A, maximum, value, a, b, i, lanes);
            i += lanes;
        }
    std::array<T, L> S;
    // A and B fold lane by lane before the lanes fold together.
    for (std::size_t lane = 0; lane < L; ++lane)
        S[lane] = maximum ? largerOf(A[lane], B[lane]) : A[lane] + B[lane];
    // For the maximum, float lanes fold 1 with 3 and 0 with 2; for sums, 0 with 2 and 1 with 3,
    // each in the order written here.
    if constexpr (L == 4)
        return maximum ? largerOf(largerOf(S[1], S[3]), largerOf(S[0], S[2])) : (S[0] + S[2]) + (S[1] + S[3]);
    else
        return maximum ? largerOf(S[0], S[1]) : S[0] + S[1];
}

// Wraps referenceNorm for one kernel entry; only the distance values pass the second vector.
#define FLOAT_NORM_ROWS(T, kernel, arguments, maximum, value)                                                          \
    NORM_ROWS(T, T, kernel, arguments,                                                                                 \
              [](const T* a, const T* b, std::uint32_t n)                                                              \
              {                                                                                                        \
                  return referenceNorm<T>(maximum, value, a,                                                           \
                                          value == Value::distance || value == Value::squaredDistance ? b : nullptr,   \
                                          n);                                                                          \
              })

// The float entries. Each line names the kernel, its argument list, whether it takes a maximum,
// and what each element contributes.
const std::vector<KernelCase<NormRow<float, float>>> normRowsF32 = concatenatedCases({
    FLOAT_NORM_ROWS(float, normInfKernel_F32, ONE_VECTOR, true, Value::magnitude),
    FLOAT_NORM_ROWS(float, normL1Kernel_F32, ONE_VECTOR, false, Value::magnitude),
    FLOAT_NORM_ROWS(float, normDiffInfKernel_F32, TWO_VECTORS, true, Value::distance),
    FLOAT_NORM_ROWS(float, normDiffL1Kernel_F32, TWO_VECTORS, false, Value::distance),
    FLOAT_NORM_ROWS(float, normDiffL2SqKernel_F32, TWO_VECTORS, false, Value::squaredDistance),
});

const std::vector<KernelCase<NormRow<double, double>>> normRowsF64 = concatenatedCases({
    FLOAT_NORM_ROWS(double, normInfKernel_F64, ONE_VECTOR, true, Value::magnitude),
    FLOAT_NORM_ROWS(double, normL1Kernel_F64, ONE_VECTOR, false, Value::magnitude),
    FLOAT_NORM_ROWS(double, normL2SqKernel_F64, ONE_VECTOR, false, Value::square),
    FLOAT_NORM_ROWS(double, normDiffInfKernel_F64, TWO_VECTORS, true, Value::distance),
    FLOAT_NORM_ROWS(double, normDiffL1Kernel_F64, TWO_VECTORS, false, Value::distance),
    FLOAT_NORM_ROWS(double, normDiffL2SqKernel_F64, TWO_VECTORS, false, Value::squaredDistance),
});

class NormF32 : public PerKernel<NormRow<float, float>>
{
};

TEST_P(NormF32, EveryLengthAndAlignmentInTheStatedOrder)
{
    runNormRow(GetParam().kernel, mixedFloats(longestLength(), 65), mixedFloats(longestLength(), 66));
}

INSTANTIATE_TEST_SUITE_P(Kernels, NormF32, testing::ValuesIn(normRowsF32), caseName<NormFloat>);

class NormF64 : public PerKernel<NormRow<double, double>>
{
};

TEST_P(NormF64, EveryLengthAndAlignmentInTheStatedOrder)
{
    runNormRow(GetParam().kernel, mixedDoubles(longestLength(), 67), mixedDoubles(longestLength(), 68));
}

INSTANTIATE_TEST_SUITE_P(Kernels, NormF64, testing::ValuesIn(normRowsF64), caseName<NormDouble>);

// {2^24, 1, 0, 1}: aligned, the tail adds all four into A and the sum is 2^24 + 2; at 4 past 16,
// elements 0 to 2 are the head and the last 1 is lost to rounding, giving 2^24.
TEST(NormWorkedValues, FloatL1DependsOnTheAddress)
{
    if (tvrfChooseLevel(-1) < cpuLevelSse3)
        GTEST_SKIP();
    for (const std::size_t offset : {0u, 4u})
    {
        Guarded<float> x(4, offset);
        x[0] = 16777216.0f;
        x[1] = 1;
        x[2] = 0;
        x[3] = 1;
        float result = 0;
        normL1Kernel_F32_SSE3(x.data(), 4, &result);
        // Traced at offset 4: the head adds 2^24 and 1 into lanes 0 and 1, then 0 into lane 0. The
        // one-lane tail adds the last 1 to 2^24, a tie that rounds to even and stays 2^24. The
        // fold gives 2^24 + 1, which rounds to 2^24 again.
        EXPECT_EQ(result, offset == 0 ? 16777218.0f : 16777216.0f);
    }
}
} // namespace
