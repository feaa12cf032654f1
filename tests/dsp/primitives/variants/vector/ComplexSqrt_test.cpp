// Principal square roots of complex floats and doubles in both builds: against long double
// complex roots at every length and alignment, each build's sign rules for signed zeros, the
// SSE3 float build's exact blocks, tiny inputs, and the caller's control word.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace complex_sqrt_test
{
using namespace vectorVariantHarness;

// Nonzero parts of either sign with magnitudes from 2^-30 to 2^30, so that no sum of squares
// overflows or underflows; now and then a part is 0 or a power of two.
template <class F>
std::vector<F> complexInput(std::size_t elements, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<F> mantissa(1, 2);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<F> v(2 * elements);
    for (F& x : v)
    {
        const unsigned kind = engine() % 8;
        x = kind == 0 ? F{0} : std::ldexp(kind == 1 ? F{1} : mantissa(engine), exponent(engine));
        if (engine() % 2 != 0 && x != 0) // signed zeros have tests of their own
            x = -x;
    }
    return v;
}

// Each part within `tolerance` of the long double root, relative to the larger part (a part far
// below the other carries the other's rounding).
template <class F>
testing::AssertionResult nearRoot(F re, F im, F gotRe, F gotIm, double tolerance)
{
    const std::complex<long double> w = std::sqrt(std::complex<long double>(re, im));
    const long double scale = std::max(std::fabs(w.real()), std::fabs(w.imag()));
    const long double dRe = std::fabs(gotRe - w.real()), dIm = std::fabs(gotIm - w.imag());
    if (dRe <= tolerance * scale && dIm <= tolerance * scale)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "root of (" << re << ", " << im << ") came out as (" << gotRe << ", " << gotIm
                                       << "), not (" << static_cast<double>(w.real()) << ", "
                                       << static_cast<double>(w.imag()) << ")";
}

template <class F>
using ComplexRoot = void (*)(const F*, F*, std::int32_t);

// Float estimates with one Newton step reach about 2^-21; exact double roots a few units of 2^-53.
template <class F>
double toleranceOf()
{
    return sizeof(F) == 4 ? 0x1p-19 : 0x1p-50;
}

template <class F>
void expectEveryLayoutNearTheRoots(ComplexRoot<F> kernel)
{
    const std::vector<F> input = complexInput<F>(longestLength(), 81);
    forEveryLayout<std::complex<F>>(
        2 * sizeof(F),
        [&](std::complex<F>* dst, const Layout& layout)
        {
            auto src = sourceArray(input, layout, 2);
            kernel(src.data(), reinterpret_cast<F*>(dst), static_cast<std::int32_t>(layout.n));
        },
        [&](std::size_t i, std::complex<F> got)
        { return nearRoot(input[2 * i], input[2 * i + 1], got.real(), got.imag(), toleranceOf<F>()); });
}

// One element's root, with dst 8 bytes past a 16-byte boundary when `peeled` (the float kernels
// then take it alone) and at one otherwise, followed by three more copies so that it also meets
// a block of the same values.
template <class F>
std::complex<F> rootOfOne(ComplexRoot<F> kernel, F re, F im, bool peeled)
{
    Guarded<F> src(8, peeled ? 8 : 0), dst(8, peeled ? 8 : 0);
    for (std::size_t k = 0; k < 4; ++k)
    {
        src[2 * k] = re;
        src[2 * k + 1] = im;
    }
    kernel(src.data(), dst.data(), 4);
    EXPECT_TRUE(dst.guardsIntact());
    return {dst[0], dst[1]};
}

template <class F>
void expectControlWordKeptFor(ComplexRoot<F> kernel)
{
    std::vector<F> input = complexInput<F>(37, 82);
    input[6] = std::numeric_limits<F>::quiet_NaN();
    input[9] = std::numeric_limits<F>::infinity();
    input[20] = input[21] = F{0};
    std::vector<F> dst(input.size());
    for (const std::int32_t n : {1, 3, 8, 37})
        expectControlWordKept([&] { kernel(input.data(), dst.data(), n); });
}

// A part that should be zero must be that zero to the bit (+0 and -0 compare equal); any other
// part within the kernel's tolerance.
template <class F>
testing::AssertionResult nearPart(F got, F expected)
{
    if (expected == 0)
        return sameValue(got, expected);
    if (std::fabs(got - expected) <= 4 * toleranceOf<F>() * std::fabs(expected))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << got << ", expected about " << expected;
}

template <class F>
struct WorkedRoot
{
    F re, im, rootRe, rootIm;
};

template <class F>
void expectRoots(ComplexRoot<F> kernel, const WorkedRoot<F>& c, bool peeled)
{
    const std::complex<F> got = rootOfOne(kernel, c.re, c.im, peeled);
    const char* where = peeled ? "peeled" : "in a block";
    EXPECT_TRUE(nearPart(got.real(), c.rootRe)) << "real part of " << c.re << " + " << c.im << "i, " << where;
    EXPECT_TRUE(nearPart(got.imag(), c.rootIm)) << "imaginary part of " << c.re << " + " << c.im << "i, " << where;
}

// Worked values that every member gives, alone and in a block.
template <class F>
void expectWorkedValues(ComplexRoot<F> kernel)
{
    const WorkedRoot<F> cases[] = {{4, 0, 2, 0}, {-4, 0, 0, 2}, {0, 2, 1, 1}, {3, -4, 2, -1}, {0, 0, 0, 0}};
    for (const WorkedRoot<F>& c : cases)
        for (const bool peeled : {false, true})
            expectRoots(kernel, c, peeled);
}

template <class F>
void expectInPlaceSame(ComplexRoot<F> kernel)
{
    const std::vector<F> input = complexInput<F>(67, 83);
    std::vector<F> apart(input.size()), inPlace = input;
    kernel(input.data(), apart.data(), 67);
    kernel(inPlace.data(), inPlace.data(), 67);
    for (std::size_t i = 0; i < input.size(); ++i)
        EXPECT_TRUE(sameValue(inPlace[i], apart[i])) << "part " << i;
}

class ComplexSqrtF32 : public PerKernel<ComplexRoot<float>>
{
};

class ComplexSqrtF64 : public PerKernel<ComplexRoot<double>>
{
};

TEST_P(ComplexSqrtF32, EveryLayoutNearTheRoots)
{
    expectEveryLayoutNearTheRoots(kernel());
}

TEST_P(ComplexSqrtF64, EveryLayoutNearTheRoots)
{
    expectEveryLayoutNearTheRoots(kernel());
    // Results are stored one double at a time: a destination 8 past 16 is enough.
    const std::vector<double> input = complexInput<double>(11, 84);
    Guarded<double> dst(22, 8);
    kernel()(input.data(), dst.data(), 11);
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_TRUE(nearRoot(input[2 * i], input[2 * i + 1], dst[2 * i], dst[2 * i + 1], toleranceOf<double>()))
            << "element " << i;
    EXPECT_TRUE(dst.guardsIntact());
}

TEST_P(ComplexSqrtF32, WorkedValues)
{
    expectWorkedValues(kernel());
}

TEST_P(ComplexSqrtF64, WorkedValues)
{
    expectWorkedValues(kernel());
}

TEST_P(ComplexSqrtF32, InPlaceGivesTheSameRoots)
{
    expectInPlaceSame(kernel());
}

TEST_P(ComplexSqrtF64, InPlaceGivesTheSameRoots)
{
    expectInPlaceSame(kernel());
}

TEST_P(ComplexSqrtF32, LeavesTheControlWordAsFound)
{
    expectControlWordKeptFor(kernel());
}

TEST_P(ComplexSqrtF64, LeavesTheControlWordAsFound)
{
    expectControlWordKeptFor(kernel());
}

// Signed zeros, where the members' sign tests differ: a comparison counts -0 as non-negative (the
// SSE4.1 float build, the double builds and the SSE3 float build's peeled element, whose magnitudes
// clear the sign bit), the SSE3 float build's blocks read the sign bits of R and I.
template <class F>
struct SignedZeroCase
{
    F re, im;
    F comparedRe, comparedIm; // by comparison
    F signBitRe, signBitIm;   // by sign bits
};

template <class F>
const std::vector<SignedZeroCase<F>>& signedZeroCases()
{
    static const std::vector<SignedZeroCase<F>> cases = {
        {4, -F{0}, 2, 0, 2, -F{0}}, {-4, -F{0}, 0, 2, 0, -2},       {-4, 0, 0, 2, 0, 2},
        {0, -F{0}, 0, 0, 0, -F{0}}, {-F{0}, -F{0}, 0, 0, 0, -F{0}}, {-F{0}, 0, 0, 0, 0, 0},
    };
    return cases;
}

template <class F>
void expectSignedZeros(ComplexRoot<F> kernel, bool blocksUseSignBits)
{
    for (const SignedZeroCase<F>& c : signedZeroCases<F>())
    {
        expectRoots(kernel, {c.re, c.im, c.comparedRe, c.comparedIm}, true);
        if (blocksUseSignBits)
            expectRoots(kernel, {c.re, c.im, c.signBitRe, c.signBitIm}, false);
        else
            expectRoots(kernel, {c.re, c.im, c.comparedRe, c.comparedIm}, false);
    }
}

TEST_P(ComplexSqrtF64, SignedZerosCountAsNonNegative)
{
    expectSignedZeros(kernel(), false);
}

TEST_P(ComplexSqrtF32, SignedZerosFollowTheBuildsSignTest)
{
    expectSignedZeros(kernel(), GetParam().build == Build::sse3);
    // -0 + 4i: the SSE3 blocks swap the roles; the magnitudes agree here because A equals B.
    const std::complex<float> minusZeroReal = rootOfOne(kernel(), -0.0f, 4.0f, false);
    EXPECT_NEAR(minusZeroReal.real(), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(minusZeroReal.imag(), std::sqrt(2.0f), 1e-6f);
}

// Inputs whose halved sum of squares lies below the smallest normal float: the SSE4.1 build roots
// them scaled, so all come out near the true roots; the SSE3 build roots them exactly, which holds
// while the sum is a subnormal and not once it underflows to 0 (parts below about 1e-21).
TEST_P(ComplexSqrtF32, TinyInputsGetUsableRoots)
{
    const float tiny[][2] = {
        {3e-20f, -4e-20f}, {-1e-19f, 2e-20f}, {1e-25f, 1e-25f}, {-1e-30f, -3e-30f}, {1e-37f, -1e-38f}};
    const bool scaled = GetParam().build == Build::sse41;
    for (const auto& z : tiny)
    {
        if (!scaled && std::fabs(z[0]) < 1e-21f)
            continue;
        const std::complex<float> got = rootOfOne(kernel(), z[0], z[1], false);
        EXPECT_TRUE(nearRoot(z[0], z[1], got.real(), got.imag(), scaled ? toleranceOf<float>() : 1e-6))
            << z[0] << ", " << z[1];
    }
}

// The SSE3 build: one tiny element sends its whole block of eight to exact roots and divisions,
// so its neighbours come out as the correctly rounded float formulas give them.
TEST(ComplexSqrtF32Sse3Blocks, OneTinyElementMakesItsBlockOfEightExact)
{
    if (tvrfChooseLevel(-1) < levelOf(Build::sse3))
        GTEST_SKIP() << "this processor cannot run the SSE3 build";
    std::vector<float> input = complexInput<float>(8, 85);
    input[6] = 1e-20f;
    input[7] = 0.0f;
    Guarded<float> got(16);
    complexSqrtKernel_CF32_SSE3(input.data(), got.data(), 8);
    for (std::size_t i = 0; i < 8; ++i)
    {
        const float R = input[2 * i] * 0.5f, I = input[2 * i + 1] * 0.5f;
        const float A = std::sqrt(std::sqrt(I * I + R * R) + std::fabs(R));
        const float B = std::fabs(I) / (A == 0 ? 0.5f : A);
        const float re = std::signbit(R) ? B : A;
        const float im = std::copysign(std::signbit(R) ? A : B, I);
        EXPECT_TRUE(sameValue(got[2 * i], re)) << "element " << i;
        EXPECT_TRUE(sameValue(got[2 * i + 1], im)) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ComplexSqrtF32, testing::ValuesIn(VARIANT_CASES(complexSqrtKernel_CF32)),
                         caseName<ComplexRoot<float>>);
INSTANTIATE_TEST_SUITE_P(Kernels, ComplexSqrtF64, testing::ValuesIn(VARIANT_CASES(complexSqrtKernel_CF64)),
                         caseName<ComplexRoot<double>>);
} // namespace complex_sqrt_test
