// The AVX build of the vector primitives, compiled with -mavx alone (no AVX2, no fused multiply-add).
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

namespace avxBuild
{
namespace
{
#include "dsp/primitives/vector/AvxLanes.h"
using Lanes = AvxLanes;
#include "dsp/primitives/vector/ScalarAccess.h"
#include "dsp/primitives/vector/ZeroBytesAvx.h"
#include "dsp/primitives/vector/CopyBytesAvx.h"
#include "dsp/primitives/vector/ElementwiseKernels.h"
#include "dsp/primitives/vector/ComplexSpectrumKernels.h"
#include "dsp/primitives/vector/PrimitiveEntries.h"

// dst = Op(a, b) over 2 * count floats.
template <typename Op>
int complexPairEntry(const float* a, const float* b, float* dst, int count)
{
    if (count < 1 || count > INT_MAX / 2)
        return primStatus::badSize;
    if (a == nullptr || b == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    elementwise(PairSource<Op>{a, b, 0}, dst, 2 * countOf(count), Replace{});
    return primStatus::ok;
}
} // namespace
} // namespace avxBuild

int vecZero_AVX(float* p, int n)
{
    return avxBuild::zeroEntry(p, n);
}

int vecThresholdBelow_AVX(float* p, int n, float level, float value)
{
    return avxBuild::thresholdBelowEntry(p, n, level, value);
}

int vecThresholdAbove_AVX(float* p, int n, float level, float value)
{
    return avxBuild::thresholdAboveEntry(p, n, level, value);
}

int vecAddConst_AVX(float c, float* p, int n)
{
    return avxBuild::addConstEntry(c, p, n);
}

int vecMulConst_AVX(float c, float* p, int n)
{
    return avxBuild::mulConstEntry(c, p, n);
}

int vecAdd_AVX(const float* src, float* dst, int n)
{
    return avxBuild::twoArrayEntry<avxBuild::Add>(src, dst, n);
}

int vecSub_AVX(const float* src, float* dst, int n)
{
    return avxBuild::twoArrayEntry<avxBuild::SubtractFrom>(src, dst, n);
}

int vecMul_AVX(const float* src, float* dst, int n)
{
    return avxBuild::twoArrayEntry<avxBuild::Multiply>(src, dst, n);
}

int vecAddProduct_AVX(const float* a, const float* b, float* dst, int n)
{
    return avxBuild::addProductEntry(a, b, dst, n);
}

int vecAbs_AVX(float* p, int n)
{
    return avxBuild::absEntry(p, n);
}

int vecMagnitude_AVX(const float* src, float* dst, int n)
{
    return avxBuild::spectrumEntry<avxBuild::magnitudeKernel>(src, dst, n);
}

int vecPhase_AVX(const float* src, float* dst, int n)
{
    return avxBuild::spectrumEntry<avxBuild::phaseKernel>(src, dst, n);
}

int vecMulPackedSpectrum_AVX(const float* src, float* dst, int n)
{
    return avxBuild::spectrumEntry<avxBuild::mulPackedSpectrumKernel>(src, dst, n);
}

void copyBytes_AVX(const void* source, void* destination, int bytes)
{
    if (bytes > 0)
        avxBuild::copyBytes_AVX(static_cast<const unsigned char*>(source), static_cast<unsigned char*>(destination),
                                static_cast<std::size_t>(bytes));
}

void moveBytes(const void* source, void* destination, int bytes)
{
    if (bytes > 0)
        avxBuild::moveBytes(static_cast<const unsigned char*>(source), static_cast<unsigned char*>(destination),
                            static_cast<std::size_t>(bytes));
}

void tvrfWrapPhase_AVX(float* dst, const float* src, int n)
{
    avxBuild::wrapPhaseLevel(dst, src, n);
}

const PrimitiveBuild primitivesAvx = {
    "AVX",
    vecZero_AVX,
    vecThresholdBelow_AVX,
    vecThresholdAbove_AVX,
    vecAddConst_AVX,
    vecMulConst_AVX,
    vecAdd_AVX,
    vecSub_AVX,
    vecMul_AVX,
    vecAddProduct_AVX,
    vecAbs_AVX,
    vecMagnitude_AVX,
    vecPhase_AVX,
    vecMulPackedSpectrum_AVX,
    tvrfWrapPhase_AVX,
};

int complexAddEntry_AVX(const float* a, const float* b, float* dst, int count)
{
    return avxBuild::complexPairEntry<avxBuild::Add>(a, b, dst, count);
}

int complexSubEntry_AVX(const float* a, const float* b, float* dst, int count)
{
    return avxBuild::complexPairEntry<avxBuild::SubtractFrom>(a, b, dst, count);
}
