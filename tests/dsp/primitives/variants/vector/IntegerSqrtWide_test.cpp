// Integer square roots of 32- and 64-bit inputs with a scale factor in both builds: exactly
// rounded and saturated to 16 bits against a 128-bit integer reference, on a large seeded sample
// with the extremes, the perfect squares and the rounding edges of every scale factor (about a
// million inputs per factor with MELVORA_VARIANTS_EXHAUSTIVE set), in every layout and every
// caller's MXCSR mode, with the negative-input mask.

#include "IntegerRootReference.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace integer_sqrt_wide_test
{
using namespace vectorVariantHarness;

// The shape shared by both widths: T inputs, 16-bit roots, a 32-bit count and scale factor, and a
// returned mask that the tests expect to be nonzero exactly when an input is negative.
template <class T>
using WideRoot = std::int32_t (*)(const T*, std::int16_t*, std::int32_t, std::int32_t);

// Both widths saturate at 32767, the top of the 16-bit result. Negative inputs expect 0, so
// INT32_MIN at sf 1 gives 0.
template <class T>
std::int16_t expectedRoot(T x, int sf)
{
    const std::uint64_t magnitude = x < 0 ? 0 : static_cast<std::uint64_t>(x);
    return static_cast<std::int16_t>(integerRootReference::roundedScaledRoot(magnitude, sf, 32767));
}

// Inputs for one scale factor: the extremes, random values over the whole range and over small
// ranges, perfect squares and their neighbours, and the points where the rounded root changes
// (ties (2k + 1)^2 4^(sf - 1) for sf > 0, k^2 + k + 1 scaled for sf <= 0) with their neighbours.
template <class T>
std::vector<T> inputsFor(int sf, std::size_t count, unsigned seed)
{
    constexpr T top = std::numeric_limits<T>::max();
    std::vector<T> v = mixedIntegers<T>(count / 2, seed);
    // Seeding with seed plus sf gives each factor its own points while keeping every run
    // repeatable.
    std::mt19937_64 engine(seed + static_cast<unsigned>(sf));
    // Adds x - 1, x and x + 1 where they fit T, and skips any value above top. For x = 0 the
    // unsigned x - 1 wraps to near 2^128, so it is skipped.
    const auto push = [&](unsigned __int128 x)
    {
        for (const int d : {-1, 0, 1})
            if (x + d <= static_cast<unsigned __int128>(top))
                v.push_back(static_cast<T>(x + d));
    };
    // The signed minimum is always included, so every list holds a negative input; the mask check
    // in expectEveryScaleFactorExact relies on this.
    for (const T x : {top, T{top - 1}, std::numeric_limits<T>::min(), T{0}, T{1}, T{2}, T{3}, T{4}})
        v.push_back(x);
    // Each pass adds up to twelve values, so the list can end slightly longer than count.
    while (v.size() < count)
    {
        // bits runs from 1 to 31 (or 63), so x lies below 2^bits and always fits T as a
        // nonnegative value.
        const int bits = static_cast<int>(engine() % (8 * sizeof(T) - 1)) + 1;
        const std::uint64_t x = engine() >> (64 - bits);
        // k is the root's integer part after scaling: floor(sqrt x) shifted right by sf when sf is
        // positive.
        const std::uint64_t k = integerRootReference::floorRoot(x) >> (sf > 0 ? sf : 0);
        push(x);
        push(static_cast<unsigned __int128>(k) * k);
        if (sf > 0)
            push(static_cast<unsigned __int128>(2 * k + 1) * (2 * k + 1) << (2 * sf - 2));
        else if (sf > -16)
            push((static_cast<unsigned __int128>(k) * k + k + 1) >> (-2 * sf));
    }
    return v;
}

template <class T>
class IntegerSqrtWide : public PerKernel<WideRoot<T>>
{
protected:
    void expectEveryScaleFactorExact()
    {
        const std::size_t count = std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") != nullptr ? 1u << 20 : 4096;
        std::vector<int> factors = {INT_MIN, -100000, 100000, INT_MAX};
        // Factors 33 to 36 lie past the reference's cut-off, where every root rounds to 0.
        for (int sf = -20; sf <= 36; ++sf)
            factors.push_back(sf);
        for (const int sf : factors)
        {
            // The clamp keeps -2 * sf and the generator's shifts in range for INT_MIN and the
            // other extremes; the kernel itself still receives the unclamped sf.
            const std::vector<T> input = inputsFor<T>(std::clamp(sf, -40, 40), count, 111);
            std::vector<std::int16_t> got(input.size());
            const std::int32_t mask =
                this->kernel()(input.data(), got.data(), static_cast<std::int32_t>(input.size()), sf);
            EXPECT_NE(mask, 0) << "the sample holds negative inputs; scale factor " << sf;
            // ASSERT_EQ returns from this helper at the first wrong root, so every later factor
            // goes unchecked.
            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ(got[i], expectedRoot(input[i], sf)) << "root of " << input[i] << " at scale factor " << sf;
        }
    }

    void expectEveryLayoutExact()
    {
        // Generated for sf 0 but used at all three factors. The list can be longer than
        // longestLength(); each layout uses only its first layout.n elements.
        const std::vector<T> input = inputsFor<T>(0, longestLength(), 112);
        for (const int sf : {0, 3, -3})
            forEveryLayout<std::int16_t>(
                sizeof(T),
                [&](std::int16_t* dst, const Layout& layout)
                {
                    auto src = sourceArray(input, layout);
                    const std::int32_t mask = this->kernel()(src.data(), dst, static_cast<std::int32_t>(layout.n), sf);
                    // The mask must be nonzero exactly when one of the first layout.n inputs is
                    // negative.
                    bool negative = false;
                    for (std::size_t i = 0; i < layout.n; ++i)
                        negative = negative || input[i] < 0;
                    EXPECT_EQ(mask != 0, negative) << layout.n << " elements";
                },
                [&](std::size_t i, std::int16_t got) { return sameInteger(got, expectedRoot(input[i], sf)); });
    }

    // Exact integers: the same results in every caller's mode, and the mode left as found.
    void expectEveryCallersModeExact()
    {
        // One list, generated for sf 1, serves all five factors. got is shared, and each call
        // overwrites it before its check.
        const std::vector<T> input = inputsFor<T>(1, 517, 113);
        std::vector<std::int16_t> got(input.size());
        for (const int sf : {0, 1, 9, -1, -9})
        {
            expectControlWordKept(
                [&] { this->kernel()(input.data(), got.data(), static_cast<std::int32_t>(input.size()), sf); });
            for (const unsigned word : callerControlWords())
            {
                withControlWord(
                    word,
                    [&] { this->kernel()(input.data(), got.data(), static_cast<std::int32_t>(input.size()), sf); });
                for (std::size_t i = 0; i < input.size(); ++i)
                    ASSERT_EQ(got[i], expectedRoot(input[i], sf))
                        << "root of " << input[i] << " at " << sf << ", MXCSR " << std::hex << word;
            }
        }
    }

    // in and out are parallel: out[i] is the expected 16-bit root of in[i].
    struct Worked
    {
        int sf;
        std::vector<T> in;
        std::vector<std::int16_t> out;
    };

    void expectWorked(const std::vector<Worked>& cases)
    {
        for (const Worked& c : cases)
        {
            std::vector<std::int16_t> got(c.in.size());
            const std::int32_t mask =
                this->kernel()(c.in.data(), got.data(), static_cast<std::int32_t>(c.in.size()), c.sf);
            EXPECT_EQ(got, c.out) << "scale factor " << c.sf;
            // Only the first input's sign decides the expected mask, so each case must start with
            // its negative or have none.
            EXPECT_EQ(mask != 0, c.in[0] < 0) << "scale factor " << c.sf;
        }
    }
};

using IntegerSqrtI32toI16 = IntegerSqrtWide<std::int32_t>;
using IntegerSqrtI64toI16 = IntegerSqrtWide<std::int64_t>;

TEST_P(IntegerSqrtI32toI16, EveryScaleFactorExactlyRounded)
{
    expectEveryScaleFactorExact();
}

TEST_P(IntegerSqrtI64toI16, EveryScaleFactorExactlyRounded)
{
    expectEveryScaleFactorExact();
}

TEST_P(IntegerSqrtI32toI16, EveryLayoutExactWithTheMask)
{
    expectEveryLayoutExact();
}

TEST_P(IntegerSqrtI64toI16, EveryLayoutExactWithTheMask)
{
    expectEveryLayoutExact();
}

TEST_P(IntegerSqrtI32toI16, EveryCallersModeExact)
{
    expectEveryCallersModeExact();
}

TEST_P(IntegerSqrtI64toI16, EveryCallersModeExact)
{
    expectEveryCallersModeExact();
}

TEST_P(IntegerSqrtI32toI16, WorkedValues)
{
    // INT32_MAX has a root of about 46341 and saturates. At sf -1, 268435455 gives about
    // 32767.9999, which rounds to 32768 and saturates, while 2 gives 2.83 and so 3. At sf 16, 2^30
    // is exactly the tie 1/2 and goes to 0, and the next integer gives 1.
    expectWorked({
        {0, {0, 1, 2, 3, 4, 32767 * 32767, INT32_MAX}, {0, 1, 1, 2, 2, 32767, 32767}},
        {0, {-5}, {0}},
        {1, {9, 25, 49, 36}, {2, 2, 4, 3}},
        {1, {INT32_MIN}, {0}},
        {-1, {268435455, 1, 2}, {32767, 2, 3}},
        {-16, {1, INT32_MAX, 0}, {32767, 32767, 0}},
        {-40, {5, 0}, {32767, 0}},
        {16, {1 << 30, (1 << 30) + 1}, {0, 1}},
        {17, {INT32_MAX}, {0}},
    });
}

// At sf 2, 36 and 100 give the ties 1.5 and 2.5, and both go to the even 2. At sf 32, 2^62 gives
// exactly 1/2 and so 0, while INT64_MAX gives about 0.707 and so 1. At sf 33 the reference returns
// 0 directly.
TEST_P(IntegerSqrtI64toI16, WorkedValues)
{
    expectWorked({
        {0, {std::int64_t{1} << 40}, {32767}},
        {0, {-1}, {0}},
        {2, {std::int64_t{1} << 40, 36, 100}, {32767, 2, 2}},
        {-16, {1, 0}, {32767, 0}},
        {32, {INT64_MAX, std::int64_t{1} << 62, (std::int64_t{1} << 62) + 1}, {1, 0, 1}},
        {33, {INT64_MAX}, {0}},
    });
}

// The kernel lists are used as they are, since each row already holds a WideRoot pointer.
INSTANTIATE_TEST_SUITE_P(Kernels, IntegerSqrtI32toI16, testing::ValuesIn(VARIANT_CASES(sqrtKernel_I32toI16_Scaled)),
                         caseName<WideRoot<std::int32_t>>);
INSTANTIATE_TEST_SUITE_P(Kernels, IntegerSqrtI64toI16, testing::ValuesIn(VARIANT_CASES(sqrtKernel_I64toI16_Scaled)),
                         caseName<WideRoot<std::int64_t>>);
} // namespace integer_sqrt_wide_test
