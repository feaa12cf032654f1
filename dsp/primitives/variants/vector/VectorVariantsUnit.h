// One build of the vector variant kernels, included once by that build's unit, which is compiled
// with exactly its set's flags and defines MELVORA_VARIANT_BUILD (AVX, SSE41, SSE3 or L23) first.
// A group of bodies is compiled only where one of its lists' entries names this build, and only
// those entries' kernels are defined, under the build's names. Every body and helper lives in an
// anonymous namespace, so the linker can never hand this build's code to another one; only the
// lists' kernels leave it.

#include "dsp/primitives/variants/vector/VectorVariantKernelLists.h"
#include "dsp/primitives/vector/SumDivideServices.h"

#include <immintrin.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifndef MELVORA_VARIANT_BUILD
#error "the including unit names its build in MELVORA_VARIANT_BUILD"
#endif

#define MELVORA_VARIANT_NAMESPACE MELVORA_BUILD_NAME(variants, MELVORA_VARIANT_BUILD)

namespace MELVORA_VARIANT_NAMESPACE
{
namespace
{
#include "dsp/primitives/variants/BuildExit.h"

#include "dsp/primitives/variants/vector/VariantLanes.h"
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_MAGNITUDE)
#include "dsp/primitives/variants/vector/MagnitudeBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_SCALED_MAGNITUDE_PHASE)
#include "dsp/primitives/variants/vector/ScaledMagnitudeBodies.h"
#include "dsp/primitives/variants/vector/PhaseMethod.h"
#include "dsp/primitives/variants/vector/SplitPhaseBody.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_THRESHOLD_NORM)
#include "dsp/primitives/variants/vector/ThresholdBodies.h"
#include "dsp/primitives/variants/vector/ComplexThresholdBodies.h"
#include "dsp/primitives/variants/vector/NormBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_SUM)
// This build's float-pair sums, for the chunked complex sum.
constexpr auto floatPairSum = &MELVORA_BUILD_NAME(vecSumKernel, MELVORA_VARIANT_BUILD);
constexpr auto floatPairSumAligned = &MELVORA_BUILD_NAME(vecSumKernel_Aligned, MELVORA_VARIANT_BUILD);
#include "dsp/primitives/variants/vector/SumBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_DOT_PRODUCT)
#include "dsp/primitives/variants/vector/DotProductBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_MAGNITUDE)
#include "dsp/primitives/variants/vector/ScaledMagnitude32Body.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_DIVISION)
#include "dsp/primitives/variants/vector/FloatDivisionBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_REVERSE_CONSTANT_DIVISION)
// This build's group division, for the constant divided by floats.
constexpr auto groupDivision = &MELVORA_BUILD_NAME(divKernel, MELVORA_VARIANT_BUILD);
#include "dsp/primitives/variants/vector/ReverseConstantDivisionBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_SQRT)
#include "dsp/primitives/variants/vector/SqrtF64Body.h"
#include "dsp/primitives/variants/vector/ComplexSqrtCF64Body.h"
#include "dsp/primitives/variants/vector/ComplexSqrtF32Lanes.h"
// SSE4.1's blend and rounding take the float roots four at a time; SSE3 goes eight at a time.
#if MELVORA_VARIANT_BUILD_IS(SSE41)
#include "dsp/primitives/variants/vector/ComplexSqrtCF32Quad.h"
#else
#include "dsp/primitives/variants/vector/ComplexSqrtCF32Octet.h"
#endif
#include "dsp/primitives/variants/vector/IntegerRootLanes.h"
#include "dsp/primitives/variants/vector/ComplexSqrtCI16Bodies.h"
#include "dsp/primitives/variants/vector/IntegerSqrt16Bodies.h"
#include "dsp/primitives/variants/vector/IntegerSqrtWideBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_FILL) || MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_EXTREME) ||         \
    MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_ABSOLUTE_INDEX_STATISTICS)
#include "dsp/primitives/variants/vector/FillExtremeLanes.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_FILL)
#include "dsp/primitives/variants/vector/FillBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_ABSOLUTE_INDEX_STATISTICS)
#include "dsp/primitives/variants/vector/AbsoluteBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_EXTREME)
#include "dsp/primitives/variants/vector/MinEveryBody.h"
#include "dsp/primitives/variants/vector/ComplexMultiplyBody.h"
#include "dsp/primitives/variants/vector/ExtremeBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_ABSOLUTE_INDEX_STATISTICS)
#include "dsp/primitives/variants/vector/ClipBodies.h"
#include "dsp/primitives/variants/vector/IndexedExtremeBodies.h"
#include "dsp/primitives/variants/vector/StandardDeviationBodies.h"
#include "dsp/primitives/variants/vector/TableLookupBody.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_LN_F64) || MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_LN_SCALED) ||     \
    MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_LN_F32)
#include "dsp/primitives/variants/vector/LnF64Bodies.h"
#include "dsp/primitives/variants/vector/LnF32Bodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_VARIANTS_SCALED_DIVISION)
#include "dsp/primitives/variants/vector/ScaledDivisionLanes.h"
#include "dsp/primitives/variants/vector/ScaledDivision32Bodies.h"
#include "dsp/primitives/variants/vector/ScaledDivisionEstimate.h"
#if MELVORA_VARIANT_BUILD_IS(SSE41)
#include "dsp/primitives/variants/vector/ScaledDivision16Sse41Body.h"
#else
#include "dsp/primitives/variants/vector/ScaledDivision16Sse3Body.h"
#endif
#include "dsp/primitives/variants/vector/ScaledDivision8Body.h"
#include "dsp/primitives/variants/vector/ComplexDivision16Bodies.h"
#include "dsp/primitives/variants/vector/ConstantDivisionBodies.h"
#endif
} // namespace
} // namespace MELVORA_VARIANT_NAMESPACE

// Outside the build's anonymous namespace, so that only the kernel has external linkage; the
// build's BuildExit clears what the build must clear on the way out.
#define MELVORA_VARIANT_DEFINITION(name, result, parameters, call)                                                     \
    result MELVORA_BUILD_NAME(name, MELVORA_VARIANT_BUILD) parameters                                                  \
    {                                                                                                                  \
        using namespace MELVORA_VARIANT_NAMESPACE;                                                                     \
        [[maybe_unused]] const BuildExit leaving;                                                                      \
        return call;                                                                                                   \
    }
#define MELVORA_VARIANT_DEFINE(name, result, parameters, call, builds)                                                 \
    MELVORA_BUILDS_WHEN(MELVORA_VARIANT_BUILD_IS(builds), MELVORA_VARIANT_DEFINITION, (name, result, parameters, call))

MELVORA_VECTOR_VARIANT_KERNELS(MELVORA_VARIANT_DEFINE)
