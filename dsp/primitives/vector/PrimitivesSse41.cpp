// The SSE4.1 build of the vector primitives, compiled with -msse4.1.
// Every kernel and helper lives in an anonymous namespace and no library template or inline
// function is instantiated here, so the linker can never hand this build's code to another one.
// Only the list's entries (VectorPrimitives.h) leave it.

#include "dsp/primitives/vector/SumDivideServices.h"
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
#include "dsp/primitives/vector/PackedSpectrumKernels.h"
#include "dsp/primitives/vector/ScaleEntries.h"
#include "dsp/primitives/vector/PrimitiveEntries.h"
#include "dsp/primitives/vector/StatisticsKernels.h"
#include "dsp/primitives/vector/ExtremeKernels.h"
#include "dsp/primitives/vector/StatisticsEntries.h"
#include "dsp/primitives/vector/DivisionKernels.h"
#include "dsp/primitives/vector/ExpLogKernels.h"
#include "dsp/primitives/vector/SumDivideBodies.h"
#include "dsp/primitives/vector/SinCosTables.h"
#include "dsp/primitives/vector/SinCosElement.h"
#include "dsp/primitives/vector/SinCosSse.h"
#include "dsp/primitives/vector/SinCosEntry.h"
} // namespace
} // namespace sse41Build

MELVORA_DEFINE_VECTOR_PRIMITIVES(_SSE41, sse41Build, primitivesSse41, "SSE4.1")

#define BUILD_SUFFIX SSE41
#define BUILD_NAMESPACE sse41Build
#include "dsp/primitives/vector/SumDivideEntries.h"
#undef BUILD_NAMESPACE
#undef BUILD_SUFFIX
