// The AVX build of the vector variant kernels: the SSE4.1 build's 128-bit code, VEX-encoded, and
// every kernel clears the upper register halves on its way out, so that SSE code running after it
// pays no transition. Every body and helper lives in an anonymous namespace, so the linker can never
// hand this build's code to another one; only the lists' kernels leave it.

#include "dsp/primitives/variants/vector/FillExtremeKernels.h"
#include "dsp/primitives/variants/vector/LnKernelLists.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <immintrin.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace avxVariants
{
namespace
{
struct BuildExit
{
    BuildExit() = default;
    BuildExit(const BuildExit&) = delete;
    BuildExit& operator=(const BuildExit&) = delete;
    ~BuildExit() { _mm256_zeroupper(); }
};
#include "dsp/primitives/variants/vector/VariantLanes.h"
#include "dsp/primitives/variants/vector/ScaledMagnitudeBodies.h"
#include "dsp/primitives/variants/vector/PhaseMethod.h"
#include "dsp/primitives/variants/vector/SplitPhaseBody.h"
#include "dsp/primitives/variants/vector/ThresholdBodies.h"
#include "dsp/primitives/variants/vector/ComplexThresholdBodies.h"
#include "dsp/primitives/variants/vector/NormBodies.h"
#include "dsp/primitives/variants/vector/FillExtremeLanes.h"
#include "dsp/primitives/variants/vector/FillBodies.h"
#include "dsp/primitives/variants/vector/MinEveryBody.h"
#include "dsp/primitives/variants/vector/ComplexMultiplyBody.h"
#include "dsp/primitives/variants/vector/ExtremeBodies.h"
#include "dsp/primitives/variants/vector/LnF64Bodies.h"
#include "dsp/primitives/variants/vector/LnF32Bodies.h"
} // namespace
} // namespace avxVariants

MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DEFINITION, _AVX, avxVariants)
MELVORA_VARIANTS_AVX_SSE(MELVORA_VARIANT_DEFINITION, _AVX, avxVariants)
MELVORA_VARIANTS_FILL_AVX_ONLY(MELVORA_VARIANT_DEFINITION, _AVX, avxVariants)
MELVORA_VARIANTS_FILL_EXTREME_AVX_SSE(MELVORA_VARIANT_DEFINITION, _AVX, avxVariants)
MELVORA_VARIANTS_LN_F64(MELVORA_VARIANT_DEFINITION, _AVX, avxVariants)
MELVORA_VARIANTS_LN_SCALED(MELVORA_VARIANT_DEFINITION, _AVX, avxVariants)
