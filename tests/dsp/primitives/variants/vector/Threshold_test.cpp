// Threshold kernels for real elements in every build: each row of a table is one kernel with its
// levels, run at every length and alignment against the rule computed here element by element.

#include "AlignmentPairs.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace vectorVariantHarness;

// One kernel of one build with fixed levels, behind a uniform call: in-place kernels get the
// source copied into the destination first. `rule` is the expected value of one element, and
// `probes` are values worth meeting (the levels and their neighbours), mixed into the input.
template <class T>
struct ThresholdRow
{
    // The kernel with its type erased, so rows of different signatures fit one vector. invoke
    // casts it back to the entry's type.
    void (*kernel)();
    // Calls the kernel with the row's fixed arguments. For in-place rows it first copies n
    // elements of src into dst, so dst holds the input either way.
    void (*invoke)(void (*kernel)(), const T* src, T* dst, std::int32_t n);
    T (*rule)(T x);
    // Written into every third input element by thresholdInput.
    std::vector<T> probes;
};

template <class T>
using ThresholdCase = KernelCase<ThresholdRow<T>>;

// The rows of one kernel, one per build its list entry names.
#define THRESHOLD_ROWS(T, entry, arguments, inPlace, rule, ...)                                                        \
    bundleCases<ThresholdRow<T>>(                                                                                      \
        #entry, VARIANT_CASES(entry),                                                                                  \
        [](Build build)                                                                                                \
        {                                                                                                              \
            return ThresholdRow<T>{reinterpret_cast<void (*)()>(VARIANT_IN(entry, build)),                             \
                                   [](void (*k)(), const T* src, T* dst, std::int32_t n)                               \
                                   {                                                                                   \
                                       if (inPlace)                                                                    \
                                           std::memcpy(dst, src, sizeof(T) * static_cast<std::size_t>(n));             \
                                       reinterpret_cast<decltype(VARIANT_CASES(entry).front().kernel)>(k) arguments;   \
                                   },                                                                                  \
                                   rule,                                                                               \
                                   {__VA_ARGS__}};                                                                     \
        })

// Mixed data of the longest length with a fixed seed per type, with every third element replaced
// by the probes in turn. Worked: probes {100, 99, 101} land at indices 0, 3 and 6, then 100 again
// at 9.
template <class T>
std::vector<T> thresholdInput(const std::vector<T>& probes)
{
    std::vector<T> v;
    if constexpr (std::is_same_v<T, float>)
        v = mixedFloats(longestLength(), 41);
    else if constexpr (std::is_same_v<T, double>)
        v = mixedDoubles(longestLength(), 42);
    else
        v = mixedIntegers<T>(longestLength(), 43);
    // The emptiness check keeps the modulo from dividing by zero. With no probes the data stays as
    // generated.
    for (std::size_t i = 0; i < v.size() && !probes.empty(); i += 3)
        v[i] = probes[(i / 3) % probes.size()];
    return v;
}

// The per-element check shared by all rows. Floating types compare by bytes, so −0 and +0 count as
// different.
template <class T>
testing::AssertionResult sameElement(T got, T expected)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        // Thresholds only move bits: even a NaN must come out as the very NaN expected.
        if (std::memcmp(&got, &expected, sizeof(T)) == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "got " << got << ", expected " << expected;
    }
    else
        return sameInteger(got, expected);
}

// Runs one row three ways, checking each element against rule(input[i]). The passes are every
// layout, the source at the destination's offset, and destinations off their element alignment
// read back byte by byte. A 37-element call must then keep the control word.
template <class T>
void runThresholdRow(const ThresholdRow<T>& row)
{
    // One input serves every pass, so a failing index names the same value in each.
    const std::vector<T> input = thresholdInput(row.probes);
    const auto run = [&](T* dst, const Layout& layout)
    {
        auto src = sourceArray(input, layout);
        row.invoke(row.kernel, src.data(), dst, static_cast<std::int32_t>(layout.n));
    };
    const auto check = [&](std::size_t i, T got) { return sameElement(got, row.rule(input[i])); };
    forEveryLayout<T>(sizeof(T), run, check);
    // The source where the destination is: once the head has aligned one, the other is aligned too.
    forEveryAlignmentPair<T>(Sources::atDestinationOffset, sizeof(T), run, check);
    // A destination off its element's alignment never gets 16-byte aligned: after a short head the
    // unaligned loop takes it (the in-place kernels' too). Read back byte-wise.
    for (const std::size_t offset : {1, 3, 9})
        for (std::size_t n = 1; n <= 40; ++n)
        {
            // Byte offsets 1, 3 and 9 put every T off its own alignment. The guards must survive n
            // elements written there.
            Guarded<unsigned char> bytes(n * sizeof(T), offset);
            auto src = sourceArray(input, Layout{n, offset, sizeof(T)});
            row.invoke(row.kernel, src.data(), reinterpret_cast<T*>(bytes.data()), static_cast<std::int32_t>(n));
            for (std::size_t i = 0; i < n; ++i)
            {
                T got;
                // memcpy reads the misaligned element without an unaligned T access.
                std::memcpy(&got, bytes.data() + i * sizeof(T), sizeof(T));
                ASSERT_TRUE(sameElement(got, row.rule(input[i]))) << "element " << i << " of " << n << " at " << offset;
            }
            ASSERT_TRUE(bytes.guardsIntact()) << n << " at " << offset;
        }
    std::vector<T> dst(37);
    expectControlWordKept([&] { row.invoke(row.kernel, input.data(), dst.data(), 37); });
}

// ---- 16-bit ----

using Row16 = ThresholdCase<std::int16_t>;
using I16 = std::int16_t;

// Pushes a magnitude below level out to level, keeping the sign: with level 100, −3 → −100, 0 →
// 100, and 250 stays. With level −32768 the negated level is −32768 again, so non-negative
// elements stay and every negative one becomes −32768.
I16 magnitudeFloor16(I16 x, I16 level)
{
    const I16 minus = static_cast<I16>(-level); // wraps: -(-32768) is -32768
    return x >= 0 ? std::max(x, level) : std::min(x, minus);
}

// Clamps to [−level, level]: with level 100, −250 → −100 and 101 → 100.
I16 magnitudeCeiling16(I16 x, I16 level)
{
    return std::max(std::min(x, level), static_cast<I16>(-level));
}

// thresholdKernel_I16's last argument picks the side: 1 clamps from above with min, 0 from below
// with max, and −5 acts like 1. The in-place two-sided row with levels 10 and 5 maps probes 7 → 3,
// 5 → 1, 10 → 2, 4 → 1 and 11 → 2. BelowAbs with level 0 leaves every element as it is.
const std::vector<Row16> rows16 = concatenatedCases({
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16, (100, src, dst, n, 1), false, [](I16 x) { return std::min<I16>(x, 100); }, 100, 99,
        101),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16, (100, src, dst, n, 0), false, [](I16 x) { return std::max<I16>(x, 100); }, 100, 99,
        101),
    // Only the low 16 bits of a level count.
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16, (0x10064, src, dst, n, -5), false, [](I16 x) { return std::min<I16>(x, 100); }, 100),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_BelowValue, (src, dst, n, -20, 7), false, [](I16 x) { return x < -20 ? I16{7} : x; },
        -20, -21),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_AboveValue, (src, dst, n, -20, 7), false, [](I16 x) { return x > -20 ? I16{7} : x; },
        -20, -19),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_BelowAboveValue, (src, dst, n, -10, 1, 200, 2), false,
        [](I16 x) { return x < -10   ? I16{1}
                           : x > 200 ? I16{2}
                                     : x; }, -10, -11, 200, 201),
    // Lower level above the upper: between them both values' bits.
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_BelowAboveValueInPlace, (dst, n, 10, 1, 5, 2), true,
        [](I16 x) { return static_cast<I16>((x < 10 ? 1 : 0) | (x > 5 ? 2 : 0)); }, // every element is below or above
        7, 5, 10, 4, 11),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_BelowAbs, (src, dst, n, 100), false, [](I16 x) { return magnitudeFloor16(x, 100); },
        -3, 0, 250, -100, 100),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_BelowAbs, (src, dst, n, 0), false, [](I16 x) { return x; }, 0, -1),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_BelowAbs, (src, dst, n, -32768), false,
        [](I16 x) { return magnitudeFloor16(x, -32768); }, -1, 0, 1),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_AboveAbs, (src, dst, n, 100), false, [](I16 x) { return magnitudeCeiling16(x, 100); },
        -250, 99, 100, -100),
    THRESHOLD_ROWS(
        I16, thresholdKernel_I16_AboveAbs, (src, dst, n, -32768), false, [](I16) { return I16{-32768}; }, 0),
});

class Threshold16 : public PerKernel<ThresholdRow<I16>>
{
};

TEST_P(Threshold16, EveryLayoutFollowsTheRule)
{
    runThresholdRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Threshold16, testing::ValuesIn(rows16), indexedCaseName<ThresholdRow<I16>>);

// ---- 32-bit ----

using I32 = std::int32_t;
using Row32 = ThresholdCase<I32>;

// Negates through uint32_t so that INT32_MIN wraps to itself instead of overflowing. That level
// then turns every negative element into INT32_MIN. Worked with level 1000: 0 → 1000, −1 → −1000,
// 999 → 1000.
I32 magnitudeFloor32(I32 x, I32 level)
{
    const I32 minus = static_cast<I32>(0u - static_cast<std::uint32_t>(level));
    return x >= 0 ? std::max(x, level) : std::min(x, minus);
}

// Clamps to [−level, level] with the same wrapping negation. A negative level inverts the range,
// and max then returns −level for every element.
I32 magnitudeCeiling32(I32 x, I32 level)
{
    return std::max(std::min(x, level), static_cast<I32>(0u - static_cast<std::uint32_t>(level)));
}

// Probes sit on each level and one step to a side; the in-place rows probe the other neighbour
// than their out-of-place twins. BelowAboveValue maps −6 to 11 and anything above 2^20 to 22.
const std::vector<Row32> rows32 = concatenatedCases({
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_Below, (src, dst, n, -70000), false, [](I32 x) { return std::max(x, -70000); }, -70000,
        -70001),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_BelowInPlace, (dst, n, -70000), true, [](I32 x) { return std::max(x, -70000); },
        -70000, -69999),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_Above, (src, dst, n, 70000), false, [](I32 x) { return std::min(x, 70000); }, 70000,
        70001),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_AboveInPlace, (dst, n, 70000), true, [](I32 x) { return std::min(x, 70000); }, 70000,
        69999),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_BelowAboveValue, (src, dst, n, -5, 11, 1 << 20, 22), false,
        [](I32 x) { return x < -5          ? 11
                           : x > (1 << 20) ? 22
                                           : x; }, -5, -6, 1 << 20),
    // I32 levels 10 and 5, values 1 and 2: an element 7 becomes 3.
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_BelowAboveValueInPlace, (dst, n, 10, 1, 5, 2), true,
        [](I32 x) { return x > 5 && x < 10 ? 3
                           : x < 10        ? 1
                                           : 2; }, 7, 5, 10, 6, 9),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_BelowAbs, (src, dst, n, 1000), false, [](I32 x) { return magnitudeFloor32(x, 1000); },
        0, -1, 999, -1000),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_BelowAbs, (src, dst, n, INT32_MIN), false,
        [](I32 x) { return magnitudeFloor32(x, INT32_MIN); }, -1, 1),
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_AboveAbs, (src, dst, n, 1000), false,
        [](I32 x) { return magnitudeCeiling32(x, 1000); }, -1001, 1000),
    // A level of -5: every element becomes 5.
    THRESHOLD_ROWS(
        I32, thresholdKernel_I32_AboveAbs, (src, dst, n, -5), false, [](I32) { return 5; }, 0),
});

// rows32 runs through the same path as rows16; only the element type and the rules differ.
class Threshold32 : public PerKernel<ThresholdRow<I32>>
{
};

TEST_P(Threshold32, EveryLayoutFollowsTheRule)
{
    runThresholdRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, Threshold32, testing::ValuesIn(rows32), indexedCaseName<ThresholdRow<I32>>);

// ---- floats and doubles, in the comparisons' stated forms ----

template <class F>
F withSign(F magnitude, F x)
{
    return std::copysign(magnitude, std::signbit(x) ? F(-1) : F(1));
}

template <class F>
F floorByMagnitude(F x, F level)
{
    // |x| below level becomes level, keeping x's sign bit: with level 2, −0.5 → −2, −0 → −2, and 3
    // stays. With level 0, −0 and +0 come out as themselves.
    const F m = std::fabs(x);
    const F r = m > level ? m : level;
    return std::signbit(x) ? -r : r; // also for a NaN x: the level with the NaN's sign
}

template <class F>
F ceilingByMagnitude(F x, F level)
{
    // Takes min, then max. A NaN fails x < level and becomes level, so with level 2 a NaN gives 2.
    // −0 stays −0 because −0 > −2.
    const F m = x < level ? x : level;
    const F minus = F(0) - level;
    return m > minus ? m : minus;
}

template <class F>
F twoSidedReal(F x, F lowerLevel, F lowerValue, F upperLevel, F upperValue)
{
    // A NaN fails lower <= x, so it counts as below and never as above. The chosen values are ORed
    // bit by bit, which matters when the lower level lies above the upper and both sides hold.
    // Worked with levels 1e300 and −1.5 and values 3.0 and −0.0: 0 gives 3.0 plus the sign bit,
    // which is −3.0, and a NaN gives 3.0.
    const bool below = !(lowerLevel <= x);
    const bool above = upperLevel < x;
    using U = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    U bits = 0, part;
    if (below)
        bits |= (std::memcpy(&part, &lowerValue, sizeof part), part);
    if (above)
        bits |= (std::memcpy(&part, &upperValue, sizeof part), part);
    if (!below && !above)
        bits |= (std::memcpy(&part, &x, sizeof part), part);
    F r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// 0.0f has no bits set, so when both sides hold the ORed result is just 9. In the in-place row
// with the levels swapped, 1.5 → 9, 1.0 → 0, 2.0 → 9 and −0 → +0.
constexpr float f32Lower = 1.0f, f32LowerValue = 0.0f, f32Upper = 2.0f, f32UpperValue = 9.0f, f32Level = 2.0f,
                f32Zero = 0.0f;
constexpr double f64Level = 0.0, f64Value = -4.5, f64Lower = -1.5, f64Upper = 1e300, f64Magnitude = 2.5;
constexpr double f64LowerValue = 3.0, f64UpperValue = -0.0;
const float nanF = std::numeric_limits<float>::quiet_NaN();
const double nanD = std::numeric_limits<double>::quiet_NaN();

// The out-of-place two-sided row sends 0.5 and NaN to 0, keeps 1.0, 1.5 and 2.0, and sends 2.5 to
// 9. The zero-level BelowAbs row keeps ±0 and turns a NaN into a zero with the NaN's sign.
const std::vector<ThresholdCase<float>> rowsF32 = concatenatedCases({
    THRESHOLD_ROWS(
        float, thresholdKernel_F32_BelowAboveValue, (src, dst, n, &f32Lower, &f32LowerValue, &f32Upper, &f32UpperValue),
        false, [](float x) { return twoSidedReal(x, f32Lower, f32LowerValue, f32Upper, f32UpperValue); }, 0.5f, 1.5f,
        2.5f, 1.0f, 2.0f, nanF),
    THRESHOLD_ROWS(
        float, thresholdKernel_F32_BelowAboveValueInPlace,
        (dst, n, &f32Upper, &f32LowerValue, &f32Lower, &f32UpperValue), true,
        [](float x) { return twoSidedReal(x, f32Upper, f32LowerValue, f32Lower, f32UpperValue); }, 1.5f, 1.0f, 2.0f,
        -0.0f),
    THRESHOLD_ROWS(
        float, thresholdKernel_F32_BelowAbs, (src, dst, n, &f32Level), false,
        [](float x) { return floorByMagnitude(x, f32Level); }, -0.5f, 0.0f, -0.0f, 3.0f, 2.0f, -2.0f, nanF),
    THRESHOLD_ROWS(
        float, thresholdKernel_F32_BelowAbs, (src, dst, n, &f32Zero), false,
        [](float x) { return floorByMagnitude(x, f32Zero); }, -0.0f, 0.0f, nanF),
    THRESHOLD_ROWS(
        float, thresholdKernel_F32_AboveAbs, (src, dst, n, &f32Level), false,
        [](float x) { return ceilingByMagnitude(x, f32Level); }, -3.0f, 1.5f, nanF, 2.0f, -2.0f, -0.0f),
});

class ThresholdF32 : public PerKernel<ThresholdRow<float>>
{
};

TEST_P(ThresholdF32, EveryLayoutFollowsTheRule)
{
    runThresholdRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ThresholdF32, testing::ValuesIn(rowsF32), indexedCaseName<ThresholdRow<float>>);

// A NaN fails every comparison, so each rule sends it down its false branch. Flag 0 turns NaN, −0
// and −3 into +0, and the in-place row with flag 7 turns NaN into 2.5. BelowValue turns NaN and
// −1.6 into −4.5, while AboveValue keeps a NaN's bits and turns −1.4 into −4.5.
const std::vector<ThresholdCase<double>> rowsF64 = concatenatedCases({
    // Flag set, level +0: NaN, -0 and 3 give +0, -3 stays.
    THRESHOLD_ROWS(
        double, thresholdKernel_F64, (&f64Level, src, dst, n, 1), false,
        [](double x) { return x < f64Level ? x : f64Level; }, nanD, -0.0, 3.0, -3.0),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64, (&f64Level, src, dst, n, 0), false,
        [](double x) { return x > f64Level ? x : f64Level; }, nanD, -0.0, 3.0, -3.0),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_InPlace, (&f64Magnitude, dst, n, 7), true,
        [](double x) { return x < f64Magnitude ? x : f64Magnitude; }, nanD, 2.5),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_BelowValue, (src, dst, n, &f64Lower, &f64Value), false,
        [](double x) { return f64Lower <= x ? x : f64Value; }, nanD, -1.5, -1.6),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_BelowValueInPlace, (dst, n, &f64Lower, &f64Value), true,
        [](double x) { return f64Lower <= x ? x : f64Value; }, nanD, -1.5),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_AboveValue, (src, dst, n, &f64Lower, &f64Value), false,
        [](double x) { return f64Lower < x ? f64Value : x; }, nanD, -1.5, -1.4),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_AboveValueInPlace, (dst, n, &f64Lower, &f64Value), true,
        [](double x) { return f64Lower < x ? f64Value : x; }, nanD, -1.5),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_BelowAboveValue,
        (src, dst, n, &f64Lower, &f64LowerValue, &f64Upper, &f64UpperValue), false,
        [](double x) { return twoSidedReal(x, f64Lower, f64LowerValue, f64Upper, f64UpperValue); }, nanD, -1.5, 1e300,
        2e300),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_BelowAboveValueInPlace,
        (dst, n, &f64Upper, &f64LowerValue, &f64Lower, &f64UpperValue), true,
        [](double x) { return twoSidedReal(x, f64Upper, f64LowerValue, f64Lower, f64UpperValue); }, nanD, 0.0),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_BelowAbs, (src, dst, n, &f64Magnitude), false,
        [](double x) { return floorByMagnitude(x, f64Magnitude); }, nanD, -0.0, 2.5, -1.0),
    THRESHOLD_ROWS(
        double, thresholdKernel_F64_AboveAbs, (src, dst, n, &f64Magnitude), false,
        [](double x) { return ceilingByMagnitude(x, f64Magnitude); }, nanD, -0.0, 2.5, -3.0),
});

class ThresholdF64 : public PerKernel<ThresholdRow<double>>
{
};

TEST_P(ThresholdF64, EveryLayoutFollowsTheRule)
{
    runThresholdRow(GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ThresholdF64, testing::ValuesIn(rowsF64), indexedCaseName<ThresholdRow<double>>);
} // namespace
