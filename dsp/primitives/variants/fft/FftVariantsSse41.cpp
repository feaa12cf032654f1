// The SSE4.1 build of the FFT variant kernels. Every body and helper lives in an anonymous
// namespace, so the linker can never hand this build's code to another one.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "dsp/primitives/variants/fft/FftVariantTables.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse41FftVariants
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"

// The settings of this four-lane build: both lane types are four-float SSE lanes, a work-area
// group holds four values, and the widest stores are 16-byte vectors.
struct B
{
    using Narrow = FftSseLanes;
    using Wide = FftSseLanes;
    static constexpr std::size_t areaGroup = 4;
    static constexpr std::size_t vectorBytes = 16;
    // With a step of four offsets, step u of the first pass starts at offset 2 t[4u].
    static constexpr std::size_t firstStep = 4;
    // The passes run over the whole transform at once rather than chunk by chunk.
    static constexpr bool chunked = false;
    // The twiddles passed to the split kernels must come from fftBuildRadixTwiddleTable with this
    // plan, since the passes follow its radices.
    static constexpr FftPassPlan plan = FftPassPlan::sse41;
    // Left empty because the lanes are 128-bit, so there are no upper register halves to clear.
    static void leave() {}
};

#include "dsp/primitives/variants/fft/ComplexPasses.h"
#include "dsp/primitives/variants/fft/SplitFftDrivers.h"
#include "dsp/primitives/variants/fft/ColumnFftDrivers.h"
#include "dsp/primitives/variants/fft/LastPassDrivers.h"
#include "dsp/primitives/variants/fft/BitReversalBodies.h"
#include "dsp/primitives/variants/fft/SplitBlockBodies.h"
} // namespace
} // namespace sse41FftVariants

// Defined only around the include below and undefined right after it, so no later code sees them.
#define BUILD_SUFFIX SSE41
#define BUILD_NAMESPACE sse41FftVariants
#include "dsp/primitives/variants/fft/BitReversalEntries.h"
#undef BUILD_NAMESPACE
#undef BUILD_SUFFIX

using namespace sse41FftVariants;

// Column counts round up to a multiple of 8, so rows 3 and cols 10 read 16 floats of each row and
// fill 96 packed floats. Counts of 0 or less still copy one row and one block.
void fftGatherSplitBlocksKernel_F32_SSE41(const float* a, const float* b, float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols)
{
    gatherSplitBlocks(a, b, packed, stride, rows, cols);
}

// Writes the same rounded-up extent of each row of a and b that the gather reads.
void fftScatterSplitBlocksKernel_F32_SSE41(float* a, float* b, const float* packed, std::int64_t stride, std::int32_t rows, std::int32_t cols)
{
    scatterSplitBlocks(a, b, packed, stride, rows, cols);
}

// S = -1 is the forward sign, and each inverse entry passes 1 instead. Aligned stores are used
// only when both dstRe and dstIm sit on 16-byte boundaries.
void fftFwdKernel_CF32_Split_SSE41(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,
                                   const std::int32_t* reversal, float* work)
{
    splitTransform<-1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work);
}

void fftInvKernel_CF32_Split_SSE41(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t n, const float* twiddles,
                                   const std::int32_t* reversal, float* work)
{
    splitTransform<1>(srcRe, srcIm, dstRe, dstIm, n, twiddles, reversal, work);
}

// Because this build is not chunked, the bit-reversed first pass runs once over every block of
// n/4, then the later passes write back into re and im.
void fftBitRevInPlaceFwdKernel_CF32_Split_SSE41(float* re, float* im, std::int64_t n, const float* twiddles, float* work)
{
    bitReversedInPlace<-1>(re, im, n, twiddles, work);
}

void fftBitRevInPlaceInvKernel_CF32_Split_SSE41(float* re, float* im, std::int64_t n, const float* twiddles, float* work)
{
    bitReversedInPlace<1>(re, im, n, twiddles, work);
}

void fftColumnsFwdKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, const float* twiddles, const std::int32_t* table, float* work)
{
    columnsInterleaved<-1>(src, dst, n, twiddles, table, work);
}

void fftColumnsInvKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, const float* twiddles, const std::int32_t* table, float* work)
{
    columnsInterleaved<1>(src, dst, n, twiddles, table, work);
}

void fftColumnsFwdKernel_CF32_Split_SSE41(const float* srcRe, const float* srcIm, float* dst, std::int64_t n, const float* twiddles,
                                          const std::int32_t* table)
{
    columnsSplit<-1>(srcRe, srcIm, dst, n, twiddles, table);
}

void fftColumnsInvKernel_CF32_Split_SSE41(const float* srcRe, const float* srcIm, float* dst, std::int64_t n, const float* twiddles,
                                          const std::int32_t* table)
{
    columnsSplit<1>(srcRe, srcIm, dst, n, twiddles, table);
}

// Columns go in groups of four with count rounded up, so count 10 makes 3 groups reading 3 × 56
// twiddle floats; a count of 0 or less makes one group.
void fftRadix8LastPassFwdKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles)
{
    lastRadix8Interleaved<-1>(src, dst, n, count, twiddles);
}

void fftRadix8LastPassInvKernel_CF32_SSE41(const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles)
{
    lastRadix8Interleaved<1>(src, dst, n, count, twiddles);
}

// count is 32-bit here, and aligned stores need both dstRe and dstIm aligned.
void fftRadix8LastPassFwdKernel_CF32_Split_SSE41(const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count,
                                                 const float* twiddles)
{
    lastRadix8Split<-1>(src, dstRe, dstIm, n, count, twiddles);
}

void fftRadix8LastPassInvKernel_CF32_Split_SSE41(const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count,
                                                 const float* twiddles)
{
    lastRadix8Split<1>(src, dstRe, dstIm, n, count, twiddles);
}
