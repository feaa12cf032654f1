// The AVX build of the vector primitives, compiled with -mavx alone (no AVX2, no fused multiply-add).
// Every kernel and helper lives in an anonymous namespace and no library template or inline
// function is instantiated here, so the linker can never hand this build's code to another one.
// Only the entries leave it: the list's (VectorPrimitives.h), then those of the AVX build alone.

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
#include "dsp/primitives/vector/PackedSpectrumKernels.h"
#include "dsp/primitives/vector/ScaleEntries.h"
#include "dsp/primitives/vector/PrimitiveEntries.h"
#include "dsp/primitives/vector/StatisticsKernels.h"
#include "dsp/primitives/vector/ExtremeKernels.h"
#include "dsp/primitives/vector/StatisticsEntries.h"
#include "dsp/primitives/vector/DivisionKernels.h"
#include "dsp/primitives/vector/ExpLogKernels.h"
#include "dsp/primitives/vector/SinCosTables.h"
#include "dsp/primitives/vector/SinCosElement.h"
#include "dsp/primitives/vector/SinCosAvx.h"
#include "dsp/primitives/vector/SinCosEntry.h"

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

MELVORA_DEFINE_VECTOR_PRIMITIVES(_AVX, avxBuild, primitivesAvx, "AVX")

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

int complexAddEntry_AVX(const float* a, const float* b, float* dst, int count)
{
    return avxBuild::complexPairEntry<avxBuild::Add>(a, b, dst, count);
}

int complexSubEntry_AVX(const float* a, const float* b, float* dst, int count)
{
    return avxBuild::complexPairEntry<avxBuild::SubtractFrom>(a, b, dst, count);
}
