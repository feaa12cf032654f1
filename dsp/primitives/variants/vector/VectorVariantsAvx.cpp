// The AVX build of the vector variant kernels: the kernels whose list entries name this build.

#define MELVORA_VARIANT_BUILD AVX
#include "dsp/primitives/variants/vector/VectorVariantsUnit.h"
