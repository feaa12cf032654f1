// The SSE3 build of the FFT variant kernels. Every body and helper lives in an anonymous namespace,
// so the linker can never hand this build's code to another one.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "dsp/primitives/variants/fft/FftVariantTables.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse3FftVariants
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"

struct B
{
    using Narrow = FftSseLanes;
    using Wide = FftSseLanes;
    static constexpr std::size_t areaGroup = 4;
    static constexpr std::size_t vectorBytes = 16;
    static constexpr std::size_t firstStep = 4;
    static constexpr bool chunked = false;
    static constexpr FftPassPlan plan = FftPassPlan::sse3;
    static void leave() {}
};

#include "dsp/primitives/variants/fft/ComplexPasses.h"
#include "dsp/primitives/variants/fft/SplitFftDrivers.h"
#include "dsp/primitives/variants/fft/BitReversalBodies.h"
#include "dsp/primitives/variants/fft/BitReversedInputDriver.h"
#include "dsp/primitives/variants/fft/SplitBlockBodies.h"
} // namespace
} // namespace sse3FftVariants

#define BUILD_SUFFIX SSE3
#define BUILD_NAMESPACE sse3FftVariants
#include "dsp/primitives/variants/fft/BitReversalEntries.h"
#undef BUILD_NAMESPACE
#undef BUILD_SUFFIX

void fftGatherSplitBlocksKernel_F32_SSE3(const float* a, const float* b, float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols)
{
    sse3FftVariants::gatherSplitBlocks(a, b, packed, stride, rows, cols);
}

void fftScatterSplitBlocksKernel_F32_SSE3(float* a, float* b, const float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols)
{
    sse3FftVariants::scatterSplitBlocks(a, b, packed, stride, rows, cols);
}

void fftFwdKernel_CF32_Split_SSE3(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,
                                  const std::int32_t* reversal, float* work)
{
    sse3FftVariants::splitTransform<-1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work);
}

void fftInvKernel_CF32_Split_SSE3(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,
                                  const std::int32_t* reversal, float* work)
{
    sse3FftVariants::splitTransform<1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work);
}

void fftBitRevInPlaceInvKernel_CF32_Split_SSE3(float* re, float* im, std::int64_t n, const float* twiddles, float* work)
{
    sse3FftVariants::bitReversedInPlace<1>(re, im, n, twiddles, work);
}

void fftBitRevInputFwdKernel_CF32_Split_SSE3(const float* srcRe, const float* srcIm, std::int64_t n, const float* twiddles, float* dst)
{
    sse3FftVariants::bitReversedIntoGroups(srcRe, srcIm, n, twiddles, dst);
}
