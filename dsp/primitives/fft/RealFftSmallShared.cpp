// The small kernels that more than one table holds, compiled for SSE2 alone: the SSE3 table, which
// also serves the SSE2 level, shares the SSE4.1 table's 1-, 2- and 4-point members, so they may use
// nothing beyond SSE2. Their bodies are the family's, in an anonymous namespace; only the members
// below leave it.

#include "dsp/primitives/fft/RealFftSmallKernelTables.h"

// A sanitized build's object shows no instruction the compiler would choose with more sets allowed,
// so the flags are checked here as well.
#ifdef __SSE3__
#error "the shared small kernels are compiled for SSE2 alone"
#endif

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sharedSmallFft
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"
#include "dsp/primitives/fft/RealFftSmallKernels.h"
} // namespace
} // namespace sharedSmallFft

void fftSmallReal1(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward1<false>(src, dst, scale);
}

void fftSmallComplex1(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex1<false>(src, dst, scale);
}

void fftSmallRealScaled1_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward1<true>(src, dst, scale);
}

void fftSmallReal2_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallReal2<false>(src, dst, scale);
}

void fftSmallRealScaled2_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallReal2<true>(src, dst, scale);
}

void fftSmallRealForward4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward4<false>(src, dst, scale);
}

void fftSmallRealForwardScaled4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward4<true>(src, dst, scale);
}

void fftSmallRealInverse4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<4, false>(src, dst, scale);
}

void fftSmallRealInverseScaled4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<4, true>(src, dst, scale);
}

void fftSmallComplexScaled1_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex1<true>(src, dst, scale);
}

void fftSmallComplex2_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex2<false>(src, dst, scale);
}

void fftSmallComplexScaled2_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex2<true>(src, dst, scale);
}
