// The SSE4.1 build of the vector variant kernels. Every body and helper lives in an anonymous
// namespace, so the linker can never hand this build's code to another one; only the lists'
// kernels leave it.

#include "dsp/primitives/variants/vector/DivisionKernelLists.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"
#include "dsp/primitives/variants/vector/LnKernelLists.h"
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"
#include "dsp/primitives/vector/SumDivideServices.h"

#include <immintrin.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace sse41Variants
{
namespace
{
struct BuildExit
{
};
#include "dsp/primitives/variants/vector/VariantLanes.h"
#include "dsp/primitives/variants/vector/MagnitudeBodies.h"
#include "dsp/primitives/variants/vector/ScaledMagnitudeBodies.h"
#include "dsp/primitives/variants/vector/PhaseMethod.h"
#include "dsp/primitives/variants/vector/SplitPhaseBody.h"
#include "dsp/primitives/variants/vector/ThresholdBodies.h"
#include "dsp/primitives/variants/vector/ComplexThresholdBodies.h"
#include "dsp/primitives/variants/vector/NormBodies.h"
// This build's float-pair sums, for the chunked complex sum.
constexpr auto floatPairSum = &vecSumKernel_SSE41;
constexpr auto floatPairSumAligned = &vecSumKernel_Aligned_SSE41;
#include "dsp/primitives/variants/vector/SumBodies.h"
#include "dsp/primitives/variants/vector/ScaledMagnitude32Body.h"
#include "dsp/primitives/variants/vector/FloatDivisionBodies.h"
// This build's group division, for the constant divided by floats.
constexpr auto groupDivision = &divKernel_SSE41;
#include "dsp/primitives/variants/vector/ReverseConstantDivisionBodies.h"
#include "dsp/primitives/variants/vector/SqrtF64Body.h"
#include "dsp/primitives/variants/vector/ComplexSqrtCF64Body.h"
#include "dsp/primitives/variants/vector/ComplexSqrtF32Lanes.h"
#include "dsp/primitives/variants/vector/ComplexSqrtCF32Quad.h"
#include "dsp/primitives/variants/vector/IntegerRootLanes.h"
#include "dsp/primitives/variants/vector/ComplexSqrtCI16Bodies.h"
#include "dsp/primitives/variants/vector/IntegerSqrt16Bodies.h"
#include "dsp/primitives/variants/vector/IntegerSqrtWideBodies.h"
#include "dsp/primitives/variants/vector/FillExtremeLanes.h"
#include "dsp/primitives/variants/vector/AbsoluteBodies.h"
#include "dsp/primitives/variants/vector/MinEveryBody.h"
#include "dsp/primitives/variants/vector/ComplexMultiplyBody.h"
#include "dsp/primitives/variants/vector/ExtremeBodies.h"
#include "dsp/primitives/variants/vector/ClipBodies.h"
#include "dsp/primitives/variants/vector/IndexedExtremeBodies.h"
#include "dsp/primitives/variants/vector/StandardDeviationBodies.h"
#include "dsp/primitives/variants/vector/TableLookupBody.h"
#include "dsp/primitives/variants/vector/LnF64Bodies.h"
#include "dsp/primitives/variants/vector/LnF32Bodies.h"
#include "dsp/primitives/variants/vector/ScaledDivisionLanes.h"
#include "dsp/primitives/variants/vector/ScaledDivision32Bodies.h"
#include "dsp/primitives/variants/vector/ScaledDivisionEstimate.h"
#include "dsp/primitives/variants/vector/ScaledDivision16Sse41Body.h"
#include "dsp/primitives/variants/vector/ScaledDivision8Body.h"
#include "dsp/primitives/variants/vector/ComplexDivision16Bodies.h"
#include "dsp/primitives/variants/vector/ConstantDivisionBodies.h"
} // namespace
} // namespace sse41Variants

MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_SSE_L23(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_AVX_SSE(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_SSE(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_DIVISION(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_REVERSE_CONSTANT_DIVISION(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_SQRT(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_FILL_EXTREME_SSE(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_FILL_EXTREME_AVX_SSE(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_LN_F64(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_LN_SCALED(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_LN_F32(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
MELVORA_VARIANTS_SCALED_DIVISION_SSE(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
