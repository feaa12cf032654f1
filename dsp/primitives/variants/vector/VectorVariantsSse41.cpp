// The SSE4.1 build of the vector variant kernels. Every body and helper lives in an anonymous
// namespace, so the linker can never hand this build's code to another one; only the lists'
// kernels leave it.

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
#include "dsp/primitives/variants/vector/ScaledDivisionKernelLists.h"
MELVORA_VARIANTS_SCALED_DIVISION_SSE(MELVORA_VARIANT_DEFINITION, _SSE41, sse41Variants)
