// The split-array transforms with natural-order input and, in place, with bit-reversed input,
// against a double-precision FFT, and against one another where their plans agree.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "tests/dsp/primitives/variants/fft/FftVariantHarness.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
using namespace fftVariantHarness;

using SplitKernel = void (*)(const float*, const float*, float*, float*, std::int32_t, const float*,
                             const std::int32_t*, float*);
using InPlaceKernel = void (*)(float*, float*, std::int64_t, const float*, float*);

struct SplitCase
{
    Build build;
    int sign;
    SplitKernel natural;
    int firstOrder;
};

FftPassPlan planOf(Build b)
{
    return b == Build::avx ? FftPassPlan::avx : b == Build::sse41 ? FftPassPlan::sse41 : FftPassPlan::sse3;
}

// The smallest order each build takes: AVX runs from 64 elements, the SSE builds from 8.
int firstSplitOrder(Build b)
{
    return b == Build::avx ? 6 : 3;
}

// Each build of the forward kernel's list entry, forward then inverse.
std::vector<SplitCase> splitCasesOfEntries()
{
    std::vector<SplitCase> cases;
    for (const auto& forward : FFT_VARIANT_BUILDS(fftFwdKernel_CF32_Split))
    {
        cases.push_back({forward.build, -1, forward.kernel, firstSplitOrder(forward.build)});
        cases.push_back(
            {forward.build, 1, FFT_VARIANT_IN(fftInvKernel_CF32_Split, forward.build), firstSplitOrder(forward.build)});
    }
    return cases;
}

const std::vector<SplitCase> splitCases = splitCasesOfEntries();

// Each in-place kernel for bit-reversed input with the natural-order kernel it must equal.
struct BitReversedCase
{
    SplitCase natural;
    InPlaceKernel bitReversed;
    int firstOrder;
};

// The smallest order each build's in-place kernels take: AVX 4096 elements, the SSE builds 64.
int firstBitReversedOrder(Build b)
{
    return b == Build::avx ? 12 : 6;
}

// A row per natural-order case whose build the in-place kernel of its direction has.
std::vector<BitReversedCase> bitReversedCasesOfEntries()
{
    const auto forward = FFT_VARIANT_BUILDS(fftBitRevInPlaceFwdKernel_CF32_Split);
    const auto inverse = FFT_VARIANT_BUILDS(fftBitRevInPlaceInvKernel_CF32_Split);
    std::vector<BitReversedCase> cases;
    for (const SplitCase& natural : splitCases)
    {
        const auto& ofDirection = natural.sign < 0 ? forward : inverse;
        if (hasBuild(ofDirection, natural.build))
            cases.push_back({natural, kernelOfBuild(ofDirection, natural.build), firstBitReversedOrder(natural.build)});
    }
    return cases;
}

const std::vector<BitReversedCase> bitReversedCases = bitReversedCasesOfEntries();

constexpr int lastOrder = 16;

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << buildName(c.build) << (c.sign < 0 ? " forward" : " inverse");
}

void PrintTo(const BitReversedCase& c, std::ostream* os)
{
    PrintTo(c.natural, os);
}

std::string splitCaseName(const testing::TestParamInfo<SplitCase>& info)
{
    return std::string(buildName(info.param.build)) + (info.param.sign < 0 ? "Forward" : "Inverse");
}

// One call of a natural-order kernel with its source and destination `offset` bytes off alignment
// (or the destination being the source), everything guarded.
struct SplitRun
{
    SplitRun(const SplitCase& c, int order, const std::vector<Complex>& x, std::size_t offset, bool inPlace)
        : n(std::size_t{1} << order),
          re(n, offset),
          im(n, offset),
          outRe(n, offset),
          outIm(n, offset),
          work(2 * n),
          tables(planOf(c.build), order)
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            re[k] = static_cast<float>(x[k].real());
            im[k] = static_cast<float>(x[k].imag());
        }
        float* dstRe = inPlace ? re.data() : outRe.data();
        float* dstIm = inPlace ? im.data() : outIm.data();
        // The SSE builds transform 8 values without tables or work: null pointers prove it.
        const bool direct = n == 8;
        c.natural(re.data(), im.data(), dstRe, dstIm, static_cast<std::int32_t>(n),
                  direct ? nullptr : tables.twiddles.data(), direct ? nullptr : tables.reversal.data(),
                  direct ? nullptr : work.data());
        resultRe = inPlace ? re.values() : outRe.values();
        resultIm = inPlace ? im.values() : outIm.values();
    }

    bool guardsIntact() const
    {
        return re.guardsIntact() && im.guardsIntact() && outRe.guardsIntact() && outIm.guardsIntact() &&
               work.guardsIntact() && tables.twiddles.guardsIntact() && tables.reversal.guardsIntact();
    }

    std::vector<Complex> result() const
    {
        std::vector<Complex> y(n);
        for (std::size_t k = 0; k < n; ++k)
            y[k] = {resultRe[k], resultIm[k]};
        return y;
    }

    std::size_t n;
    Guarded<float> re, im, outRe, outIm, work;
    Tables tables;
    std::vector<float> resultRe, resultIm;
};

class SplitFft : public testing::TestWithParam<SplitCase>
{
protected:
    void SetUp() override { FFT_VARIANT_SKIP_UNLESS_RUNNABLE(GetParam().build); }
};

// Every size from the smallest to 2^16, out of place with aligned arrays, out of place four bytes
// off and in place: all three equal bit for bit, within the bound of the reference, guards intact.
TEST_P(SplitFft, MatchesTheReferenceAtEverySizeAlignmentAndPlace)
{
    const SplitCase& c = GetParam();
    WorstError worst(std::string("split ") + splitCaseName({c, 0}));
    for (int order = c.firstOrder; order <= lastOrder; ++order)
    {
        SCOPED_TRACE(order);
        const auto x = noise(std::size_t{1} << order, static_cast<unsigned>(order));
        const SplitRun aligned(c, order, x, 0, false);
        const SplitRun offset(c, order, x, 4, false);
        const SplitRun inPlace(c, order, x, 0, true);
        ASSERT_TRUE(aligned.guardsIntact() && offset.guardsIntact() && inPlace.guardsIntact());
        ASSERT_TRUE(sameBits(aligned.resultRe.data(), offset.resultRe.data(), aligned.n));
        ASSERT_TRUE(sameBits(aligned.resultIm.data(), offset.resultIm.data(), aligned.n));
        ASSERT_TRUE(sameBits(aligned.resultRe.data(), inPlace.resultRe.data(), aligned.n));
        ASSERT_TRUE(sameBits(aligned.resultIm.data(), inPlace.resultIm.data(), aligned.n));
        const double error = normwiseError(aligned.result(), referenceTransform(x, c.sign));
        EXPECT_LT(error, errorBound(aligned.n));
        worst.add(error, aligned.n);
    }
}

// Impulses give exact results: x[0] = 1 spreads to 1 everywhere; x[n/2] = 1 alternates in sign.
// x[1] = 1 gives e^(-+ i pi/4) at bin n/8, which a radix-8 butterfly forms as (h, -+h) exactly, with
// h = 0x3F3504F4, where the transform ends with one (or is the direct 8-point one).
TEST_P(SplitFft, ImpulsesGiveExactSpectra)
{
    const SplitCase& c = GetParam();
    const float h = std::bit_cast<float>(0x3F3504F4u);
    int radixEightEndings = 0;
    for (int order = c.firstOrder; order <= 12; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        for (const std::size_t at : {std::size_t{0}, n / 2})
        {
            std::vector<Complex> x(n);
            x[at] = 1;
            const SplitRun run(c, order, x, 0, false);
            for (std::size_t k = 0; k < n; ++k)
            {
                ASSERT_EQ(run.resultRe[k], at == 0 || k % 2 == 0 ? 1.0f : -1.0f) << k;
                ASSERT_EQ(run.resultIm[k], 0.0f) << k;
            }
        }
        int radices[16];
        const int count = fftVariantPassPlan(planOf(c.build), order, radices);
        if (count == 0 || radices[count - 1] == 8)
        {
            std::vector<Complex> x(n);
            x[1] = 1;
            const SplitRun run(c, order, x, 0, false);
            EXPECT_EQ(run.resultRe[n / 8], h);
            EXPECT_EQ(run.resultIm[n / 8], c.sign < 0 ? -h : h);
            ++radixEightEndings;
        }
    }
    EXPECT_GT(radixEightEndings, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, SplitFft, testing::ValuesIn(splitCases), splitCaseName);

class BitReversedFft : public testing::TestWithParam<BitReversedCase>
{
protected:
    void SetUp() override { FFT_VARIANT_SKIP_UNLESS_RUNNABLE(GetParam().natural.build); }
};

// Bit-reversed input transformed in place gives bit for bit what the natural-order kernel of the
// same build and direction gives for the same sequence, at every size up to 2^16, aligned or not.
TEST_P(BitReversedFft, EqualsTheNaturalOrderKernel)
{
    const BitReversedCase& c = GetParam();
    for (int order = c.firstOrder; order <= lastOrder; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const auto x = noise(n, 100 + static_cast<unsigned>(order));
        const SplitRun natural(c.natural, order, x, 0, false);
        for (const std::size_t offset : {std::size_t{0}, std::size_t{4}})
        {
            Guarded<float> re(n, offset);
            Guarded<float> im(n, offset);
            Guarded<float> work(2 * n);
            for (std::size_t f = 0; f < n; ++f)
            {
                const std::size_t t = reverseBits(static_cast<std::uint32_t>(f), order);
                re[f] = static_cast<float>(x[t].real());
                im[f] = static_cast<float>(x[t].imag());
            }
            c.bitReversed(re.data(), im.data(), static_cast<std::int64_t>(n), natural.tables.twiddles.data(),
                          work.data());
            ASSERT_TRUE(re.guardsIntact() && im.guardsIntact() && work.guardsIntact());
            ASSERT_TRUE(sameBits(re.data(), natural.resultRe.data(), n));
            ASSERT_TRUE(sameBits(im.data(), natural.resultIm.data(), n));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, BitReversedFft, testing::ValuesIn(bitReversedCases),
                         [](const testing::TestParamInfo<BitReversedCase>& info) {
                             return splitCaseName({info.param.natural, 0});
                         });

// Builds whose plans agree for a size give the same bits (AVX reads the other table form, with the
// same values); where plans differ, the results differ only by rounding, which the reference
// test bounds.
TEST(SplitFftPlans, BuildsWithTheSamePlanAgreeBitForBit)
{
    int compared = 0;
    for (int order = 6; order <= lastOrder; ++order)
        for (const SplitCase& a : splitCases)
            for (const SplitCase& b : splitCases)
            {
                if (a.build >= b.build || a.sign != b.sign || !runnable(a.build) || !runnable(b.build))
                    continue;
                int planA[16];
                int planB[16];
                const int countA = fftVariantPassPlan(planOf(a.build), order, planA);
                const int countB = fftVariantPassPlan(planOf(b.build), order, planB);
                if (countA != countB || !std::equal(planA, planA + countA, planB))
                    continue;
                SCOPED_TRACE(std::string(buildName(a.build)) + " and " + buildName(b.build) + " at order " +
                             std::to_string(order));
                const auto x = noise(std::size_t{1} << order, 7);
                const SplitRun runA(a, order, x, 0, false);
                const SplitRun runB(b, order, x, 0, false);
                ASSERT_TRUE(sameBits(runA.resultRe.data(), runB.resultRe.data(), runA.n));
                ASSERT_TRUE(sameBits(runA.resultIm.data(), runB.resultIm.data(), runA.n));
                ++compared;
            }
    if (runnable(Build::avx))
    {
        EXPECT_GE(compared, 2 * 3); // at least 64 (all three builds), 256 (AVX, SSE3) and 2048 (SSE4.1, SSE3)
    }
}

// The reference itself against the direct sum.
TEST(SplitFftReference, AgreesWithTheDirectSum)
{
    const std::size_t n = 64;
    const auto x = noise(n, 3);
    const auto y = referenceTransform(x, -1);
    for (std::size_t k = 0; k < n; ++k)
    {
        Complex sum = 0;
        for (std::size_t j = 0; j < n; ++j)
            sum +=
                x[j] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(j * k % n) / static_cast<double>(n));
        EXPECT_LT(std::abs(sum - y[k]), 1e-12);
    }
}
} // namespace
