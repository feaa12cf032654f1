// The AVX build of the FFT variant kernels: the split-array transforms on eight lanes with their
// own plans and eight-column twiddles, the permutations as in the other builds. Every kernel
// clears the upper register halves before it returns, so that SSE code running after it pays no
// transition. Every body and helper lives in an anonymous namespace, so the linker can never hand
// this build's code to another one.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "dsp/primitives/variants/fft/FftVariantTables.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace avxFftVariants
{
namespace
{
#include "dsp/primitives/fft/FftAvxLanes.h"
#include "dsp/primitives/fft/FftSseLanes.h"

struct B
{
    using Narrow = FftSseLanes; // the first pass and the pass of span 16, whose blocks hold four columns
    using Wide = FftAvxLanes;
    static constexpr std::size_t areaGroup = 8;
    static constexpr std::size_t vectorBytes = 32;
    static constexpr std::size_t firstStep = 8;
    static constexpr bool chunked = true;
    static constexpr FftPassPlan plan = FftPassPlan::avx;
    static void leave() { _mm256_zeroupper(); }
};

#include "dsp/primitives/variants/fft/ComplexPasses.h"
#include "dsp/primitives/variants/fft/SplitFftDrivers.h"
#include "dsp/primitives/variants/fft/BitReversalBodies.h"
} // namespace
} // namespace avxFftVariants

#define BUILD_SUFFIX AVX
#define BUILD_NAMESPACE avxFftVariants
#include "dsp/primitives/variants/fft/BitReversalEntries.h"
#undef BUILD_NAMESPACE
#undef BUILD_SUFFIX

using namespace avxFftVariants;

void fftFwdKernel_CF32_Split_AVX(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,
                                 const std::int32_t* reversal, float* work)
{
    splitTransform<-1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work);
    B::leave();
}

void fftInvKernel_CF32_Split_AVX(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,
                                 const std::int32_t* reversal, float* work)
{
    splitTransform<1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work);
    B::leave();
}

void fftBitRevInPlaceFwdKernel_CF32_Split_AVX(float* re, float* im, std::int64_t n, const float* twiddles, float* work)
{
    bitReversedInPlace<-1>(re, im, n, twiddles, work);
    B::leave();
}

void fftBitRevInPlaceInvKernel_CF32_Split_AVX(float* re, float* im, std::int64_t n, const float* twiddles, float* work)
{
    bitReversedInPlace<1>(re, im, n, twiddles, work);
    B::leave();
}
