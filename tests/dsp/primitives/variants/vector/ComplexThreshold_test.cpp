// Magnitude thresholds of complex elements in every build: the element-wise kernels against their
// rules at every length and alignment, the rescales against worked values and the bounds they
// promise, and the float rescale's groups, which follow the source address.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// One complex element as its real and imaginary parts; a std::array so that memcmp over sizeof
// compares both parts bit for bit.
template <class T>
using Pair = std::array<T, 2>;

// One complex kernel of one build with fixed levels behind a uniform call over interleaved arrays
// (n complex elements); `rule` gives the expected element.
template <class T>
struct ComplexRow
{
    // The kernel with its type erased, so that rows of kernels with different argument orders
    // share one struct; invoke casts it back to the list entry's type.
    void (*kernel)();
    // Runs the kernel over n interleaved elements. For in-place rows it first copies src into dst,
    // and the argument list names dst for both, so the kernel reads and writes the one array.
    void (*invoke)(void (*kernel)(), const T* src, T* dst, std::int32_t n);
    // Expected output for one input element alone, so no row may depend on its neighbours; the
    // float rescale breaks that and has its own group model further down.
    Pair<T> (*rule)(Pair<T> x);
};

// The rows of one kernel, one per build its list entry names.
#define COMPLEX_ROWS(T, entry, arguments, inPlace, rule)                                                               \
    bundleCases<ComplexRow<T>>(                                                                                        \
        #entry, VARIANT_CASES(entry),                                                                                  \
        [](Build build)                                                                                                \
        {                                                                                                              \
            return ComplexRow<T>{reinterpret_cast<void (*)()>(VARIANT_IN(entry, build)),                               \
                                 [](void (*k)(), const T* src, T* dst, std::int32_t n)                                 \
                                 {                                                                                     \
                                     if (inPlace)                                                                      \
                                         std::memcpy(dst, src, 2 * sizeof(T) * static_cast<std::size_t>(n));           \
                                     reinterpret_cast<decltype(VARIANT_CASES(entry).front().kernel)>(k) arguments;     \
                                 },                                                                                    \
                                 rule};                                                                                \
        })

// Interleaved input of 2 * longestLength() values, enough for the longest layout; each type draws
// from its own seed.
template <class T>
std::vector<T> complexThresholdInput()
{
    if constexpr (std::is_same_v<T, float>)
        return mixedFloats(2 * longestLength(), 51);
    else if constexpr (std::is_same_v<T, double>)
        return mixedDoubles(2 * longestLength(), 52);
    else
    {
        // Small values too, so that the levels below fall inside the data.
        std::vector<T> v = mixedIntegers<T>(2 * longestLength(), 53);
        // Every third value, landing on real and imaginary parts in turn, is cut to below 300 in
        // size while keeping its sign (1234 gives 34, -1234 gives -34), so magnitudes below 100
        // and 250 occur.
        for (std::size_t i = 0; i < v.size(); i += 3)
            v[i] = static_cast<T>(v[i] % 300);
        return v;
    }
}

template <class T>
testing::AssertionResult samePair(const T* got, Pair<T> expected)
{
    // Bitwise first, so +0 and -0 count as different and identical NaN bits pass.
    if (std::memcmp(got, expected.data(), sizeof expected) == 0)
        return testing::AssertionSuccess();
    // A NaN in both parts of both pairs passes whatever its sign or payload; a NaN in only one
    // part must match bit for bit.
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan(got[0]) && std::isnan(expected[0]) && std::isnan(got[1]) && std::isnan(expected[1]))
            return testing::AssertionSuccess();
    // Unary plus prints small integer types as numbers rather than characters.
    return testing::AssertionFailure() << "got (" << +got[0] << ", " << +got[1] << "), expected (" << +expected[0]
                                       << ", " << +expected[1] << ")";
}

template <class T>
void runComplexRow(const ComplexRow<T>& row)
{
    const std::vector<T> input = complexThresholdInput<T>();
    std::vector<T> got;
    // The first callback runs the kernel on one layout; the second checks its element i against
    // the rule applied to input element i.
    forEveryLayout<Pair<T>>(
        2 * sizeof(T),
        [&](Pair<T>* dst, const Layout& layout)
        {
            auto src = sourceArray(input, layout, 2);
            row.invoke(row.kernel, src.data(), dst->data(), static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, Pair<T> out) {
            return samePair(out.data(), row.rule({input[2 * i], input[2 * i + 1]}));
        });
    // Stops before the alignment sweep once a fatal failure has already been reported.
    if (testing::Test::HasFatalFailure())
        return;
    // Every pairing of source and destination alignment, so that each head, the aligned and the
    // unaligned loops and every tail meet the rule.
    for (std::int32_t n = 1; n <= 67; ++n)
        for (std::size_t dstOffset = 0; dstOffset < 16; dstOffset += sizeof(T))
            for (std::size_t srcOffset = 0; srcOffset < 16; srcOffset += sizeof(T))
            {
                Guarded<T> src(2 * static_cast<std::size_t>(n), srcOffset),
                    dst(2 * static_cast<std::size_t>(n), dstOffset);
                // src holds 2n values, the first n input elements.
                for (std::size_t i = 0; i < src.count(); ++i)
                    src[i] = input[i];
                row.invoke(row.kernel, src.data(), dst.data(), n);
                for (std::int32_t i = 0; i < n; ++i)
                    ASSERT_TRUE(
                        samePair(&dst[2 * static_cast<std::size_t>(i)], row.rule({input[2 * i], input[2 * i + 1]})))
                        << "element " << i << " of " << n << ", destination " << dstOffset << ", source " << srcOffset;
                // Checks that nothing was written beyond the n elements.
                ASSERT_TRUE(dst.guardsIntact())
                    << n << " elements, destination " << dstOffset << ", source " << srcOffset;
            }
    // 37 elements, checked only for the control word the kernel leaves behind.
    std::vector<T> dst(2 * 37);
    expectControlWordKept([&] { row.invoke(row.kernel, input.data(), dst.data(), 37); });
}

// ---- CI16 ----

using I16 = std::int16_t;
// The pair the value kernels write in place of a selected element.
constexpr I16 valueI16[2] = {-9, 17};

Pair<I16> replacementI16()
{
    return {valueI16[0], valueI16[1]};
}

// In 64 bits because (-32768, -32768) gives 2^31, one past the int32 range.
std::int64_t squared16(Pair<I16> x)
{
    return std::int64_t{x[0]} * x[0] + std::int64_t{x[1]} * x[1];
}

// The stated rescale: f in double, |c| f + k truncated and limited, c's sign.
Pair<I16> rescaledI16(Pair<I16> x, I16 level, bool above)
{
    // The level is squared, so its sign plays no part in which elements are chosen.
    const std::int64_t m = squared16(x), l2 = std::int64_t{level} * level;
    // Equality is never selected: level 5 leaves (3, 4), magnitude 5, as it is.
    if (!(above ? m > l2 : m < l2))
        return x;
    // Only the below rule reaches this, with level nonzero; the level goes to the real part as it
    // stands, so -100 gives (-100, 0).
    if (m == 0)
        return {level, 0};
    // f = |level| / |x|. For (1, 0) at level -100, f is 100, and the result is (100, 0) with the
    // level's sign gone.
    const double f = std::sqrt(static_cast<double>(l2) / static_cast<double>(m));
    // Below, k sits just under 1, so any fractional product rounds up while an exact one stays:
    // 70.71 + k gives 71 for (1, 1) at level 100, and 100 + k stays 100 for (1, 0). Above, k is
    // tiny, so truncation rounds down and (100, 100) at level 10 gives 7.07 → 7.
    const double k = above ? 1.25e-11 : 0.9999999999582077;
    Pair<I16> out;
    for (int c = 0; c < 2; ++c)
    {
        const double a = std::fabs(static_cast<double>(x[c])) * f + k;
        // Capped before the cast: (-1, 0) below level -32768 gives f = 32768, a ≈ 32769 after k,
        // capped at 32767 and then negated to -32767.
        const auto t = static_cast<I16>(std::min(std::trunc(a), 32767.0));
        // Each part keeps its own input's sign, applied after the cap, so the result stays within
        // ±32767.
        out[c] = static_cast<I16>(x[c] >= 0 ? t : -t);
    }
    return out;
}

// The value kernels take level 100 and -100 alike, and both compare against 10000. Flag 1 rows
// follow the above rule and flag 0 rows the below rule.
const std::vector<KernelCase<ComplexRow<I16>>> rowsCI16 = concatenatedCases({
    COMPLEX_ROWS(I16, thresholdKernel_CI16_BelowValue, (src, dst, n, 100, valueI16), false,
                 [](Pair<I16> x) { return squared16(x) < 10000 ? replacementI16() : x; }),
    COMPLEX_ROWS(I16, thresholdKernel_CI16_AboveValue, (src, dst, n, -100, valueI16), false,
                 [](Pair<I16> x) { return squared16(x) > 10000 ? replacementI16() : x; }),
    COMPLEX_ROWS(I16, thresholdKernel_CI16, (100, src, dst, n, 1), false,
                 [](Pair<I16> x) { return rescaledI16(x, 100, true); }),
    COMPLEX_ROWS(I16, thresholdKernel_CI16, (-250, src, dst, n, 0), false,
                 [](Pair<I16> x) { return rescaledI16(x, -250, false); }),
    // One array as source and destination: the loop that writes back only changed blocks.
    COMPLEX_ROWS(I16, thresholdKernel_CI16, (100, dst, dst, n, 1), true,
                 [](Pair<I16> x) { return rescaledI16(x, 100, true); }),
    COMPLEX_ROWS(I16, thresholdKernel_CI16, (-250, dst, dst, n, 0), true,
                 [](Pair<I16> x) { return rescaledI16(x, -250, false); }),
});

class ComplexThreshold16 : public PerKernel<ComplexRow<I16>>
{
};

TEST_P(ComplexThreshold16, EveryLayoutFollowsTheRule)
{
    runComplexRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ComplexThreshold16, testing::ValuesIn(rowsCI16), indexedCaseName<ComplexRow<I16>>);

using Rescale16 = decltype(VARIANT_CASES(thresholdKernel_CI16).front().kernel);

// Calls the rescale kernel directly in its own argument order (level, src, dst, n, flag).
class Rescale16Kernel : public PerKernel<Rescale16>
{
};

TEST_P(Rescale16Kernel, WorkedValues)
{
    struct Case
    {
        I16 level;
        int flag;
        Pair<I16> in, out;
    };
    // Level 0 with flag 1 makes f zero and sends (-32768, -32768) to (0, 0). With flag 0 nothing
    // has a magnitude below zero, so the pair stays as it is.
    const Case cases[] = {
        {10, 1, {100, 100}, {7, 7}},
        {10, 1, {-100, 100}, {-7, 7}},
        {5, 1, {3, 4}, {3, 4}},
        {100, 0, {1, 0}, {100, 0}},
        {100, 0, {1, 1}, {71, 71}},
        {100, 0, {0, 0}, {100, 0}},
        {-100, 0, {0, 0}, {-100, 0}},
        {-100, 0, {1, 0}, {100, 0}},
        {-32768, 0, {-1, 0}, {-32767, 0}},
        {0, 1, {-32768, -32768}, {0, 0}},
        {0, 0, {-32768, -32768}, {-32768, -32768}},
    };
    for (const Case& c : cases)
    {
        I16 got[2];
        // One element at a time, so each case takes the kernel's single-element path.
        kernel()(c.level, c.in.data(), got, 1, c.flag);
        EXPECT_TRUE(samePair(got, c.out))
            << "(" << c.in[0] << ", " << c.in[1] << "), level " << c.level << ", flag " << c.flag;
    }
}

// Above never leaves a magnitude past the level, below never short of it: the promise behind k.
TEST_P(Rescale16Kernel, MagnitudesLandOnTheirSideOfTheLevel)
{
    const std::vector<I16> input = complexThresholdInput<I16>();
    const std::size_t n = input.size() / 2;
    std::vector<I16> got(input.size());
    // Up to 23170, whose square, 536848900, still fits the 64-bit sums with room to spare; only
    // the side of the level is checked, not the exact value.
    for (const I16 level : {1, 7, 100, 1000, 23170})
        for (const int flag : {0, 1})
        {
            kernel()(level, input.data(), got.data(), static_cast<std::int32_t>(n), flag);
            const std::int64_t l2 = std::int64_t{level} * level;
            for (std::size_t i = 0; i < n; ++i)
            {
                const std::int64_t before = squared16({input[2 * i], input[2 * i + 1]});
                const std::int64_t after = squared16({got[2 * i], got[2 * i + 1]});
                // Elements not selected by the flag's rule are not checked here.
                if (flag != 0 && before > l2)
                {
                    ASSERT_LE(after, l2) << i;
                }
                if (flag == 0 && before < l2)
                {
                    ASSERT_GE(after, l2) << i;
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Rescale16Kernel, testing::ValuesIn(VARIANT_CASES(thresholdKernel_CI16)),
                         caseName<Rescale16>);

// ---- CF64 ----

constexpr double levelF64 = 1.5;
constexpr double valueF64[2] = {-0.25, 8.0};

// Real square first, then the imaginary square added to it, the order the expected values use.
double squared64(Pair<double> x)
{
    const double re2 = x[0] * x[0];
    return re2 + x[1] * x[1];
}

Pair<double> rescaledF64(Pair<double> x, double level, bool above)
{
    const double m = squared64(x), l2 = level * level;
    // For below, !(l2 <= m) also holds for a NaN magnitude, so NaNs are selected; for above, l2 <
    // m is false for NaN, so they pass through unchanged.
    if (!(above ? l2 < m : !(l2 <= m)))
        return x;
    // Only below selects a zero magnitude. It keeps x[1], so its sign survives: (0, -0) at level 2
    // gives (2, -0).
    if (m == 0)
        return {level, x[1]};
    // At level 1, (3, 4) has f = 0.2, and the worked test expects 3f as 0.6000000000000001.
    const double f = std::sqrt(l2 / m);
    return {x[0] * f, x[1] * f};
}

Pair<double> belowValueF64(Pair<double> x)
{
    // A NaN magnitude fails < and is kept; aboveValueF64's !(<=) replaces it.
    return squared64(x) < levelF64 * levelF64 ? Pair<double>{valueF64[0], valueF64[1]} : x;
}

Pair<double> aboveValueF64(Pair<double> x)
{
    return !(squared64(x) <= levelF64 * levelF64) ? Pair<double>{valueF64[0], valueF64[1]} : x;
}

// The level goes by pointer; the last four rows use list entries that have a separate in-place
// kernel with no source argument.
const std::vector<KernelCase<ComplexRow<double>>> rowsCF64 = concatenatedCases({
    COMPLEX_ROWS(double, thresholdKernel_CF64, (&levelF64, src, dst, n, 1), false,
                 [](Pair<double> x) { return rescaledF64(x, levelF64, true); }),
    COMPLEX_ROWS(double, thresholdKernel_CF64, (&levelF64, src, dst, n, 0), false,
                 [](Pair<double> x) { return rescaledF64(x, levelF64, false); }),
    COMPLEX_ROWS(double, thresholdKernel_CF64, (&levelF64, dst, dst, n, 1), true,
                 [](Pair<double> x) { return rescaledF64(x, levelF64, true); }),
    COMPLEX_ROWS(double, thresholdKernel_CF64, (&levelF64, dst, dst, n, 0), true,
                 [](Pair<double> x) { return rescaledF64(x, levelF64, false); }),
    COMPLEX_ROWS(double, thresholdKernel_CF64_BelowValue, (src, dst, n, &levelF64, valueF64), false, belowValueF64),
    COMPLEX_ROWS(double, thresholdKernel_CF64_BelowValueInPlace, (dst, n, &levelF64, valueF64), true, belowValueF64),
    COMPLEX_ROWS(double, thresholdKernel_CF64_AboveValue, (src, dst, n, &levelF64, valueF64), false, aboveValueF64),
    COMPLEX_ROWS(double, thresholdKernel_CF64_AboveValueInPlace, (dst, n, &levelF64, valueF64), true, aboveValueF64),
});

class ComplexThresholdF64 : public PerKernel<ComplexRow<double>>
{
};

TEST_P(ComplexThresholdF64, EveryLayoutFollowsTheRule)
{
    runComplexRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ComplexThresholdF64, testing::ValuesIn(rowsCF64),
                         indexedCaseName<ComplexRow<double>>);

using RescaleF64 = decltype(VARIANT_CASES(thresholdKernel_CF64).front().kernel);

class RescaleF64Kernel : public PerKernel<RescaleF64>
{
};

TEST_P(RescaleF64Kernel, WorkedValues)
{
    // Named constants because the kernel reads its level through a pointer.
    const double one = 1, two = 2;
    // Elements (3, 4), (0, -0) and (3, 4).
    const double in[] = {3, 4, 0, -0.0, 3, 4};
    double got[6];
    kernel()(&one, in, got, 1, 1);
    EXPECT_TRUE(samePair(got, {0.6000000000000001, 0.8}));
    kernel()(&two, in + 2, got, 1, 0);
    EXPECT_TRUE(samePair(got, {2.0, -0.0}));
    // A count of 3: a block of two and a tail, each element on its own.
    kernel()(&one, in, got, 3, 1);
    EXPECT_TRUE(samePair(got, {0.6000000000000001, 0.8}));
    EXPECT_TRUE(samePair(got + 2, {0.0, -0.0}));
    EXPECT_TRUE(samePair(got + 4, {0.6000000000000001, 0.8}));
}

INSTANTIATE_TEST_SUITE_P(Kernels, RescaleF64Kernel, testing::ValuesIn(VARIANT_CASES(thresholdKernel_CF64)),
                         caseName<RescaleF64>);

// ---- CF32 ----

constexpr float levelF32 = 0.75f;
// With levelF32 at 0.75, the squared level is 0.5625.
constexpr float valueF32[2] = {4.0f, -0.5f};

Pair<float> replacementF32()
{
    return {valueF32[0], valueF32[1]};
}

float squared32(Pair<float> x)
{
    const float re2 = x[0] * x[0];
    return re2 + x[1] * x[1];
}

// Only the value kernels fit ComplexRow; the float rescale's output depends on the rest of its
// group.
const std::vector<KernelCase<ComplexRow<float>>> rowsCF32 = concatenatedCases({
    COMPLEX_ROWS(float, thresholdKernel_CF32_BelowValue, (src, dst, n, &levelF32, valueF32), false,
                 [](Pair<float> x) { return squared32(x) < levelF32 * levelF32 ? replacementF32() : x; }),
    COMPLEX_ROWS(float, thresholdKernel_CF32_AboveValue, (src, dst, n, &levelF32, valueF32), false,
                 [](Pair<float> x) { return !(squared32(x) <= levelF32 * levelF32) ? replacementF32() : x; }),
});

class ComplexThresholdF32 : public PerKernel<ComplexRow<float>>
{
};

TEST_P(ComplexThresholdF32, EveryLayoutFollowsTheRule)
{
    runComplexRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ComplexThresholdF32, testing::ValuesIn(rowsCF32), indexedCaseName<ComplexRow<float>>);

// The float rescale, group by group as the source address decides, with the processor's estimate.
std::vector<float> rescaledGroupsF32(const std::vector<float>& x, float level, bool above, bool sourceEightPastSixteen)
{
    // h is half the level. It feeds the Newton step, and h + h restores the level for the zero
    // shift.
    const float h = level * 0.5f, l2 = level * level;
    std::vector<float> out = x;
    const std::size_t n = x.size() / 2;
    std::vector<std::size_t> sizes;
    std::size_t left = n;
    // A source 8 bytes past a 16-byte boundary takes one element alone first, then fours, at most
    // one two and one single; n = 67 splits as 1 + 16 × 4 + 2, and at offset 0 as 16 × 4 + 2 + 1.
    if (sourceEightPastSixteen)
    {
        sizes.push_back(1);
        --left;
    }
    for (; left >= 4; left -= 4)
        sizes.push_back(4);
    if (left >= 2)
    {
        sizes.push_back(2);
        left -= 2;
    }
    if (left == 1)
        sizes.push_back(1);
    std::size_t start = 0;
    for (const std::size_t size : sizes)
    {
        std::vector<bool> selected(size);
        std::vector<float> m(size);
        bool any = false, zero = false;
        for (std::size_t e = 0; e < size; ++e)
        {
            m[e] = squared32({x[2 * (start + e)], x[2 * (start + e) + 1]});
            selected[e] = above ? l2 < m[e] : !(l2 <= m[e]);
            any = any || selected[e];
            zero = zero || (selected[e] && m[e] == 0);
        }
        // A group with no selected element is never rewritten and keeps the input bits copied into
        // out.
        for (std::size_t e = 0; any && e < size; ++e)
        {
            float re = x[2 * (start + e)];
            const float im = x[2 * (start + e) + 1];
            bool chosen = selected[e];
            // Below, a selected zero in the group shifts its real part by the level and drops it
            // from the chosen set. Adding 0.0f to every other element turns a -0 real part into
            // +0.
            if (!above && zero)
            {
                const bool isZero = selected[e] && m[e] == 0;
                re = re + (isZero ? h + h : 0.0f);
                chosen = chosen && !isZero;
            }
            // Chosen elements use their magnitude, so f ≈ level / |x|; the rest use l2, so f ≈ 1
            // and they come out near themselves, not exactly.
            const float v = chosen ? m[e] : l2;
            // The estimate comes from the same instruction on the running processor, so the
            // bitwise comparisons hold whatever approximation it makes.
            const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(v)));
            // One Newton step on the estimate, scaled by the level: (r · level / 2)(3 - v r²),
            // multiplied in this order for bitwise agreement.
            const float f = (r * h) * (3.0f - (v * r) * r);
            out[2 * (start + e)] = re * f;
            out[2 * (start + e) + 1] = im * f;
        }
        start += size;
    }
    return out;
}

using RescaleF32 = decltype(VARIANT_CASES(thresholdKernel_CF32).front().kernel);
using RescaleF32InPlace = decltype(VARIANT_CASES(thresholdKernel_CF32_InPlace).front().kernel);

// The two kernels of one build, checked against a single expectation.
struct FloatRescaleKernels
{
    RescaleF32 outOfPlace;
    RescaleF32InPlace inPlace;
};

// A bundle's rows, one per build of the out-of-place kernel's list entry.
std::vector<KernelCase<FloatRescaleKernels>> floatRescaleRows()
{
    // Builds come from the out-of-place entry; the in-place kernel is taken from the same build.
    return bundleCases<FloatRescaleKernels>("thresholdKernel_CF32", VARIANT_CASES(thresholdKernel_CF32),
                                            [](Build build)
                                            {
                                                return FloatRescaleKernels{
                                                    VARIANT_IN(thresholdKernel_CF32, build),
                                                    VARIANT_IN(thresholdKernel_CF32_InPlace, build)};
                                            });
}

class RescaleF32Kernel : public PerKernel<FloatRescaleKernels>
{
};

TEST_P(RescaleF32Kernel, GroupsFollowTheSourceAddress)
{
    const std::vector<float> values = mixedFloats(2 * 67, 54);
    for (const float level : {0.5f, 3.0f})
        for (const int flag : {1, 0, 2}) // only 1 selects above
            for (std::size_t n = 1; n <= 67; ++n)
                for (const std::size_t offset : {0u, 8u})
                    for (const std::size_t dstOffset : {0u, 4u, 8u, 12u}) // aligned and unaligned groups of four
                    {
                        const std::vector<float> x(values.begin(), values.begin() + 2 * static_cast<std::ptrdiff_t>(n));
                        // Only the source offset picks the grouping, and the in-place array shares
                        // it; every destination offset expects the same values.
                        const std::vector<float> expected = rescaledGroupsF32(x, level, flag == 1, offset == 8);
                        Guarded<float> src(2 * n, offset), dst(2 * n, dstOffset), inPlace(2 * n, offset);
                        for (std::size_t i = 0; i < 2 * n; ++i)
                            src[i] = inPlace[i] = x[i];
                        kernel().outOfPlace(&level, src.data(), dst.data(), static_cast<std::int32_t>(n), flag);
                        kernel().inPlace(&level, inPlace.data(), static_cast<std::int32_t>(n), flag);
                        for (std::size_t i = 0; i < n; ++i)
                        {
                            ASSERT_TRUE(samePair(&dst[2 * i], {expected[2 * i], expected[2 * i + 1]}))
                                << i << " of " << n << " at " << offset << ", to " << dstOffset;
                            ASSERT_TRUE(samePair(&inPlace[2 * i], {expected[2 * i], expected[2 * i + 1]}))
                                << i << " of " << n << " in place";
                        }
                        ASSERT_TRUE(dst.guardsIntact() && inPlace.guardsIntact());
                    }
}

TEST_P(RescaleF32Kernel, WorkedGroups)
{
    const float level = 0.5f;
    // At level 0.5, l2 is 0.25: the first two elements have magnitudes near 0.86 and 2.88 and are
    // never selected, and only (0, 0) is.
    const std::vector<float> x = {-0.0f, 0.9277f, -0.0f, 1.6968f, 0.0f, 0.0f};
    for (const std::size_t offset : {8u, 0u})
    {
        Guarded<float> src(6, offset), dst(6);
        for (std::size_t i = 0; i < 6; ++i)
            src[i] = x[i];
        kernel().outOfPlace(&level, src.data(), dst.data(), 3, 0);
        if (offset == 8)
        {
            // Element 0 is a one-element group that nothing selects, so it is copied as read; in the
            // next group (0, 0) goes to about (0.5, 0) and the -0 real part beside it to +0.
            EXPECT_TRUE(samePair(&dst[0], {-0.0f, 0.9277f}));
            // The shift of the zero beside it adds +0 to this -0 real part.
            EXPECT_FALSE(std::signbit(dst[2]));
        }
        else
        {
            // A group of two that nothing touches stays as read, and (0, 0) alone becomes about (0.5, 0).
            EXPECT_TRUE(samePair(&dst[0], {-0.0f, 0.9277f}));
            EXPECT_TRUE(samePair(&dst[2], {-0.0f, 1.6968f}));
        }
        EXPECT_NEAR(dst[4], 0.5f, 1e-6f);
        EXPECT_TRUE(sameValue(dst[5], 0.0f));
    }
    // Above, level 1: (3, 4) lands on about (0.6, 0.8), its group's others near themselves.
    const float one = 1.0f;
    // Magnitudes 25, 0.05, 0.1 and 0.5 against l2 = 1: only (3, 4) is selected.
    const float group[] = {3, 4, 0.1f, 0.2f, -0.3f, 0.1f, 0.5f, 0.5f};
    float got[8];
    kernel().outOfPlace(&one, group, got, 4, 1);
    EXPECT_NEAR(got[0], 0.6f, 1e-6f);
    EXPECT_NEAR(got[1], 0.8f, 1e-6f);
    for (int i = 2; i < 8; ++i)
        EXPECT_NEAR(got[i], group[i], 1e-6f);
}

TEST_P(RescaleF32Kernel, LeavesTheControlWordAsFound)
{
    const std::vector<float> x = mixedFloats(2 * 37, 55);
    std::vector<float> dst(2 * 37);
    const float level = 0.5f;
    // Flag 0, to go through the below path.
    expectControlWordKept([&] { kernel().outOfPlace(&level, x.data(), dst.data(), 37, 0); });
}

// One row per build, each holding both kernels.
INSTANTIATE_TEST_SUITE_P(Kernels, RescaleF32Kernel, testing::ValuesIn(floatRescaleRows()),
                         caseName<FloatRescaleKernels>);
} // namespace
