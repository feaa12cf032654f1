// The vector primitives' four-lane phase method, for the split phase. Included inside a build's
// anonymous namespace after <immintrin.h>, <cstddef>, <cstdint> and <cstring>; the header carries
// the primitives' other complex kernels too, which the variants do not use.

#include "dsp/primitives/vector/SseLanes.h"
using Lanes = SseLanes;
using Reg = Lanes::Reg;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "dsp/primitives/vector/ScalarAccess.h"
#include "dsp/primitives/vector/ComplexSpectrumKernels.h"
#pragma GCC diagnostic pop
