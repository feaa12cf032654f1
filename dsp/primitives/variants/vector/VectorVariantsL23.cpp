// The L23 (SSE2 alone) build of the vector variant kernels: the kernels whose list entries name this build.

#define MELVORA_VARIANT_BUILD L23
#include "dsp/primitives/variants/vector/VectorVariantsUnit.h"
