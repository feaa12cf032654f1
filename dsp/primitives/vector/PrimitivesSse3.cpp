// The SSE3 build of the vector primitives, compiled with -msse3: it serves processors without
// SSSE3 or SSE4.1.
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

namespace sse3Build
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
} // namespace sse3Build

// The zero entry reports a null p before a count below 1, and writes nothing on either error.
int vecZero_SSE3(float* p, int n)
{
    return sse3Build::zeroEntry(p, n);
}

int vecThresholdBelow_SSE3(float* p, int n, float level, float value)
{
    return sse3Build::thresholdBelowEntry(p, n, level, value);
}

int vecThresholdAbove_SSE3(float* p, int n, float level, float value)
{
    return sse3Build::thresholdAboveEntry(p, n, level, value);
}

// The pass is skipped only when c compares equal to zero, so -0.0 also leaves p untouched, while a
// NaN c compares unequal and is added to every element.
int vecAddConst_SSE3(float c, float* p, int n)
{
    return sse3Build::addConstEntry(c, p, n);
}

int vecMulConst_SSE3(float c, float* p, int n)
{
    return sse3Build::mulConstEntry(c, p, n);
}

// src is read with twoArrayPrefetchBytes() of prefetch, which is 64 bytes, one cache line, unless
// the lanes are wide.
int vecAdd_SSE3(const float* src, float* dst, int n)
{
    return sse3Build::twoArrayEntry<sse3Build::Add>(src, dst, n);
}

int vecSub_SSE3(const float* src, float* dst, int n)
{
    return sse3Build::twoArrayEntry<sse3Build::SubtractFrom>(src, dst, n);
}

int vecMul_SSE3(const float* src, float* dst, int n)
{
    return sse3Build::twoArrayEntry<sse3Build::Multiply>(src, dst, n);
}

// Each element of dst gains a[i] * b[i]. addProductPrefetchBytes gives 256 bytes only for wide
// lanes once 12 n passes 32768 (n of 2731 or more), and 0 otherwise.
int vecAddProduct_SSE3(const float* a, const float* b, float* dst, int n)
{
    return sse3Build::addProductEntry(a, b, dst, n);
}

int vecAbs_SSE3(float* p, int n)
{
    return sse3Build::absEntry(p, n);
}

int vecMagnitude_SSE3(const float* src, float* dst, int n)
{
    return sse3Build::spectrumEntry<sse3Build::magnitudeKernel>(src, dst, n);
}

int vecPhase_SSE3(const float* src, float* dst, int n)
{
    return sse3Build::spectrumEntry<sse3Build::phaseKernel>(src, dst, n);
}

int vecMulPackedSpectrum_SSE3(const float* src, float* dst, int n)
{
    return sse3Build::spectrumEntry<sse3Build::mulPackedSpectrumKernel>(src, dst, n);
}

// The status-free wrap: a null pointer or n below 1 makes it return without writing anything or
// reporting. dst may be src.
void tvrfWrapPhase_SSE3(float* dst, const float* src, int n)
{
    sse3Build::wrapPhaseLevel(dst, src, n);
}

// The initialiser is positional, so the name and the entries must stay in the order of
// PrimitiveBuild's members.
const PrimitiveBuild primitivesSse3 = {
    "SSE3",
    vecZero_SSE3,
    vecThresholdBelow_SSE3,
    vecThresholdAbove_SSE3,
    vecAddConst_SSE3,
    vecMulConst_SSE3,
    vecAdd_SSE3,
    vecSub_SSE3,
    vecMul_SSE3,
    vecAddProduct_SSE3,
    vecAbs_SSE3,
    vecMagnitude_SSE3,
    vecPhase_SSE3,
    vecMulPackedSpectrum_SSE3,
    tvrfWrapPhase_SSE3,
};
