// The SSE4.1 table's small kernels and the 1-point copies of every table, compiled for SSE2 alone:
// the SSE3 table, which also serves the SSE2 level, shares the 1-, 2- and 4-point members, so they
// may use nothing beyond SSE2, and the others keep to the same instructions. Their bodies are the
// family's, in an anonymous namespace; only the members below leave it.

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

void fftSmallRealForward8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward8<false>(src, dst, scale);
}

void fftSmallRealForward16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward16<false>(src, dst, scale);
}

void fftSmallRealForward32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward32<false>(src, dst, scale);
}

void fftSmallRealForwardScaled8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward8<true>(src, dst, scale);
}

void fftSmallRealForwardScaled16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward16<true>(src, dst, scale);
}

void fftSmallRealForwardScaled32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealForward32<true>(src, dst, scale);
}

void fftSmallRealInverse8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<8, false>(src, dst, scale);
}

void fftSmallRealInverse16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<16, false>(src, dst, scale);
}

void fftSmallRealInverse32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<32, false>(src, dst, scale);
}

void fftSmallRealInverseScaled8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<8, true>(src, dst, scale);
}

void fftSmallRealInverseScaled16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<16, true>(src, dst, scale);
}

void fftSmallRealInverseScaled32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallRealInverse<32, true>(src, dst, scale);
}

void fftSmallComplexForward4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex4<-1, false>(src, dst, scale);
}

void fftSmallComplexForward8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex8<-1, false>(src, dst, scale);
}

void fftSmallComplexForward16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 16, -1, false>(src, dst, scale);
}

void fftSmallComplexForward32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 32, -1, false>(src, dst, scale);
}

void fftSmallComplexForwardScaled4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex4<-1, true>(src, dst, scale);
}

void fftSmallComplexForwardScaled8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex8<-1, true>(src, dst, scale);
}

void fftSmallComplexForwardScaled16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 16, -1, true>(src, dst, scale);
}

void fftSmallComplexForwardScaled32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 32, -1, true>(src, dst, scale);
}

void fftSmallComplexInverse4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex4<1, false>(src, dst, scale);
}

void fftSmallComplexInverse8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex8<1, false>(src, dst, scale);
}

void fftSmallComplexInverse16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 16, 1, false>(src, dst, scale);
}

void fftSmallComplexInverse32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 32, 1, false>(src, dst, scale);
}

void fftSmallComplexInverseScaled4_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex4<1, true>(src, dst, scale);
}

void fftSmallComplexInverseScaled8_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::smallComplex8<1, true>(src, dst, scale);
}

void fftSmallComplexInverseScaled16_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 16, 1, true>(src, dst, scale);
}

void fftSmallComplexInverseScaled32_SSE41(const float* src, float* dst, float scale)
{
    sharedSmallFft::wideComplex<sharedSmallFft::FftSseLanes, 32, 1, true>(src, dst, scale);
}
