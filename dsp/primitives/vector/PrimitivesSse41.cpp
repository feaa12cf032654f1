// The SSE4.1 build of the vector primitives, compiled with -msse4.1.
// Every kernel and helper lives in an anonymous namespace and no library template or inline
// function is instantiated here, so the linker can never hand this build's code to another one.

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/CacheSize.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/platform/Status.h"

#include <immintrin.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse41Build
{
namespace
{
#include "dsp/primitives/vector/SseLanes.h"
using Lanes = SseLanes;
#include "dsp/primitives/vector/ScalarAccess.h"
#include "dsp/primitives/vector/ZeroBytesSse.h"
#include "dsp/primitives/vector/ElementwiseKernels.h"
#include "dsp/primitives/vector/ComplexSpectrumKernels.h"
#include "dsp/primitives/vector/PrimitiveEntries.h"
} // namespace
} // namespace sse41Build

int vecZero_SSE41(float* p, int n)
{
    return sse41Build::zeroEntry(p, n);
}

int vecThresholdBelow_SSE41(float* p, int n, float level, float value)
{
    return sse41Build::thresholdBelowEntry(p, n, level, value);
}

int vecThresholdAbove_SSE41(float* p, int n, float level, float value)
{
    return sse41Build::thresholdAboveEntry(p, n, level, value);
}

int vecAddConst_SSE41(float c, float* p, int n)
{
    return sse41Build::addConstEntry(c, p, n);
}

int vecMulConst_SSE41(float c, float* p, int n)
{
    return sse41Build::mulConstEntry(c, p, n);
}

int vecAdd_SSE41(const float* src, float* dst, int n)
{
    return sse41Build::twoArrayEntry<sse41Build::Add>(src, dst, n);
}

int vecSub_SSE41(const float* src, float* dst, int n)
{
    return sse41Build::twoArrayEntry<sse41Build::SubtractFrom>(src, dst, n);
}

int vecMul_SSE41(const float* src, float* dst, int n)
{
    return sse41Build::twoArrayEntry<sse41Build::Multiply>(src, dst, n);
}

int vecAddProduct_SSE41(const float* a, const float* b, float* dst, int n)
{
    return sse41Build::addProductEntry(a, b, dst, n);
}

int vecAbs_SSE41(float* p, int n)
{
    return sse41Build::absEntry(p, n);
}

int vecMagnitude_SSE41(const float* src, float* dst, int n)
{
    return sse41Build::spectrumEntry<sse41Build::magnitudeKernel>(src, dst, n);
}

int vecPhase_SSE41(const float* src, float* dst, int n)
{
    return sse41Build::spectrumEntry<sse41Build::phaseKernel>(src, dst, n);
}

int vecMulPackedSpectrum_SSE41(const float* src, float* dst, int n)
{
    return sse41Build::spectrumEntry<sse41Build::mulPackedSpectrumKernel>(src, dst, n);
}

void tvrfWrapPhase_SSE41(float* dst, const float* src, int n)
{
    sse41Build::wrapPhaseLevel(dst, src, n);
}

const PrimitiveBuild primitivesSse41 = {
    "SSE4.1",
    vecZero_SSE41,
    vecThresholdBelow_SSE41,
    vecThresholdAbove_SSE41,
    vecAddConst_SSE41,
    vecMulConst_SSE41,
    vecAdd_SSE41,
    vecSub_SSE41,
    vecMul_SSE41,
    vecAddProduct_SSE41,
    vecAbs_SSE41,
    vecMagnitude_SSE41,
    vecPhase_SSE41,
    vecMulPackedSpectrum_SSE41,
    tvrfWrapPhase_SSE41,
};
