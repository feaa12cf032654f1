// The magnitude and phase of the complex dispatch below the SSE3 level, compiled with -msse2 alone:
// the other builds' kernels with the same bits, for processors that lack SSE3. As in the other
// builds, everything but the entries lives in an anonymous namespace.

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/Status.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse2Spectrum
{
namespace
{
#include "dsp/primitives/vector/SseLanes.h"
using Lanes = SseLanes;
using Reg = Lanes::Reg;
#include "dsp/primitives/vector/ScalarAccess.h"
#include "dsp/primitives/vector/ComplexSpectrumKernels.h"
} // namespace
} // namespace sse2Spectrum

int vecMagnitude_SSE2(const float* src, float* dst, int n)
{
    return sse2Spectrum::spectrumEntry<sse2Spectrum::magnitudeKernel>(src, dst, n);
}

int vecPhase_SSE2(const float* src, float* dst, int n)
{
    return sse2Spectrum::spectrumEntry<sse2Spectrum::phaseKernel>(src, dst, n);
}
