// The SSE4.1 build of the vector variant kernels: the kernels whose list entries name this build.

#define MELVORA_VARIANT_BUILD SSE41
#include "dsp/primitives/variants/vector/VectorVariantsUnit.h"
