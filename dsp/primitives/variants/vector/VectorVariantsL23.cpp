// The L23 build of the vector variant kernels, compiled with SSE2 alone for the SSE2 level: the
// SSE3 build's code under its own names, which gives the same bits. Every body and helper lives in an anonymous
// namespace, so the linker can never hand this build's code to another one; only the lists'
// kernels leave it.

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <immintrin.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace l23Variants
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
#include "dsp/primitives/variants/vector/ScaledMagnitude32Body.h"
} // namespace
} // namespace l23Variants

MELVORA_VARIANTS_FOUR_BUILDS(MELVORA_VARIANT_DEFINITION, _L23, l23Variants)
MELVORA_VARIANTS_SSE_L23(MELVORA_VARIANT_DEFINITION, _L23, l23Variants)
