// The vector primitives' four-lane phase method, for the split phase. Included inside a build's
// anonymous namespace after <immintrin.h>, <cstddef>, <cstdint> and <cstring>; SSE2 operations
// only, so the L23 build takes it as it stands.

#include "dsp/primitives/vector/SseLanes.h"
using Lanes = SseLanes;
using Reg = Lanes::Reg;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/primitives/vector/PhaseLanes.h"
#pragma GCC diagnostic pop
