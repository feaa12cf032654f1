// Square roots of doubles in both builds: the IEEE roots bit for bit, the negative-input mask,
// and the caller's invalid flag and control bits as found.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace sqrt_f64_test
{
using namespace vectorVariantHarness;

using SqrtF64 = std::int32_t (*)(const double*, double*, std::int32_t);

// Its root is exactly 2^-511, since the smallest normal double is 2^-1022; the worked values use
// it for the root at the bottom of the normal range.
constexpr double smallestNormal = std::numeric_limits<double>::min();
constexpr double inf = std::numeric_limits<double>::infinity();

// Compares with sameValue against std::sqrt of the same input and appends the input in hexadecimal
// float form to a failure, so that the failing bit pattern shows.
testing::AssertionResult rootOf(double x, double got)
{
    testing::AssertionResult same = sameValue(got, std::sqrt(x));
    if (!same)
        same << " for the root of " << std::hexfloat << x;
    return same;
}

// NaN and -0.0 do not compare below zero, so they do not count; the worked values expect no mask
// for such inputs either.
bool anyNegative(const std::vector<double>& v, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (v[i] < 0)
            return true;
    return false;
}

class SqrtF64Kernel : public PerKernel<SqrtF64>
{
};

TEST_P(SqrtF64Kernel, EveryLayoutRootsAndMasks)
{
    // Mostly positive; a special or a negative now and then.
    std::vector<double> input = mixedDoubles(longestLength(), 71);
    // Every fifth element keeps its generated value and may be negative or special; fabs makes all
    // the others non-negative.
    for (std::size_t i = 0; i < input.size(); ++i)
        if (i % 5 != 0)
            input[i] = std::fabs(input[i]);
    forEveryLayout<double>(
        sizeof(double),
        [&](double* dst, const Layout& layout)
        {
            auto src = sourceArray(input, layout);
            const std::int32_t mask = kernel()(src.data(), dst, static_cast<std::int32_t>(layout.n));
            // The returned mask must be nonzero exactly when one of the first n inputs is
            // negative.
            EXPECT_EQ(mask != 0, anyNegative(input, layout.n))
                << layout.n << " elements at " << layout.destinationOffset;
        },
        [&](std::size_t i, double got) { return rootOf(input[i], got); });
}

// Positive normal doubles of every exponent, in whole blocks.
TEST_P(SqrtF64Kernel, EveryExponentGivesTheIeeeRoot)
{
    std::mt19937_64 engine(72);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<double> input;
    // 2046 exponents times 8 values, where k = 0 gives the exact power of two.
    for (int e = -1022; e <= 1023; ++e)
        for (int k = 0; k < 8; ++k)
            input.push_back(std::ldexp(k == 0 ? 1.0 : mantissa(engine), e));
    input.push_back(std::numeric_limits<double>::max());
    // Trims to a multiple of 4 so that the kernel sees only whole blocks.
    input.resize(input.size() / 4 * 4, 1.0);
    std::vector<double> got(input.size());
    // Every input is positive, so the mask must be 0.
    EXPECT_EQ(kernel()(input.data(), got.data(), static_cast<std::int32_t>(input.size())), 0);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_TRUE(rootOf(input[i], got[i])) << "element " << i;
}

TEST_P(SqrtF64Kernel, WorkedValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<double> in, out;
        bool negative;
    };
    // The mask flag is true only for the cases holding -1, -inf or a negative subnormal. -0.0
    // roots to -0.0 and sets no flag. -nan gives NaN without a flag. The negative subnormal is the
    // seventh element, so it lands after the blocks.
    const Case cases[] = {
        {{4.0, 2.0, 0.0, 9.0}, {2.0, 1.4142135623730951, 0.0, 3.0}, false},
        {{-1.0, 4.0}, {nan, 2.0}, true},
        {{inf, 1.0, 1.0, 1.0}, {inf, 1.0, 1.0, 1.0}, false},
        {{1.0, nan, 4.0, 16.0, -nan}, {1.0, nan, 2.0, 4.0, nan}, false},
        {{1e300, 1e300, 1e300, 1e300}, {1e150, 1e150, 1e150, 1e150}, false},
        {{smallestNormal, 1.0, 1.0, 1.0}, {std::ldexp(1.0, -511), 1.0, 1.0, 1.0}, false},
        {{-0.0, 4.0, -inf, 9.0, 25.0}, {-0.0, 2.0, nan, 3.0, 5.0}, true},
        {{1.0, 1.0, 1.0, 1.0, 1.0, 1.0, -std::ldexp(1.0, -1070)}, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, nan}, true},
    };
    for (const Case& c : cases)
        for (const std::size_t offset : {0, 8}) // the peeled first element gives the same
        {
            Guarded<double> src(c.in.size(), offset), dst(c.in.size(), offset);
            src.fill(c.in);
            const std::int32_t mask = kernel()(src.data(), dst.data(), static_cast<std::int32_t>(c.in.size()));
            EXPECT_EQ(mask != 0, c.negative) << "case of " << c.in.size() << " at " << offset;
            for (std::size_t i = 0; i < c.in.size(); ++i)
                EXPECT_TRUE(sameValue(dst[i], c.out[i]))
                    << "element " << i << " of " << c.in.size() << " at " << offset;
        }
}

TEST_P(SqrtF64Kernel, InPlaceGivesTheSameRoots)
{
    const std::vector<double> input = mixedDoubles(67, 73);
    // The same input rooted into a separate array and over itself must agree element by element.
    std::vector<double> apart(input.size()), inPlace = input;
    kernel()(input.data(), apart.data(), 67);
    kernel()(inPlace.data(), inPlace.data(), 67);
    for (std::size_t i = 0; i < input.size(); ++i)
        EXPECT_TRUE(sameValue(inPlace[i], apart[i])) << "element " << i;
}

// The kernel's own invalid flag (negative inputs, NaN comparisons) is taken back; one the caller
// had raised stays; the control bits, denormals-are-zero among them, are as set.
TEST_P(SqrtF64Kernel, LeavesTheCallersFlagsAndControlBits)
{
    const std::vector<double> input = mixedDoubles(37, 74);
    std::vector<double> dst(input.size());
    // Lengths 1, 2 and 4 reach the short paths, and 37 also reaches the main loop and a tail.
    for (const std::int32_t n : {1, 2, 4, 37})
        expectControlWordKept([&] { kernel()(input.data(), dst.data(), n); });
    const double negatives[] = {-1.0, 4.0, std::numeric_limits<double>::quiet_NaN(), -3.0, 1.0};
    double out[5];
    for (const unsigned word : callerControlWords())
        for (const unsigned raisedBefore : {0u, unsigned{_MM_EXCEPT_INVALID}})
        {
            unsigned after = 0;
            withControlWord(word | raisedBefore,
                            [&]
                            {
                                kernel()(negatives, out, 5);
                                after = _mm_getcsr();
                            });
            // The invalid bit afterwards must equal what the caller had raised. The kernel's own
            // invalid flag from -1.0, -3.0 and the NaN is cleared.
            EXPECT_EQ(after & _MM_EXCEPT_INVALID, raisedBefore) << std::hex << word;
            // Masking off the six exception flag bits leaves the rounding, masking and
            // denormals-are-zero bits, which must equal the caller's word.
            EXPECT_EQ(after & ~0x3Fu, word) << std::hex << word;
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SqrtF64Kernel, testing::ValuesIn(VARIANT_CASES(sqrtKernel_F64)), caseName<SqrtF64>);
} // namespace sqrt_f64_test
