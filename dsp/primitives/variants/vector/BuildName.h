// MELVORA_IN_BUILD(name): a body's routine under its unit's build name (name_AVX, name_SSE41,
// name_SSE3 or name_L23), from the MELVORA_VARIANT_BUILD the unit defines.
#pragma once

#include "dsp/primitives/variants/VariantBuilds.h"

#define MELVORA_IN_BUILD(name) MELVORA_BUILD_NAME(name, MELVORA_VARIANT_BUILD)
