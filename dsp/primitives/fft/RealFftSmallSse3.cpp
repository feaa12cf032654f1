// The SSE3 table's own small-kernel members, those of 8 points and more real and 4 values and more
// complex: RealFftSmallShared.cpp with the SSE3 list, so each is the SSE4.1 member's code.

#define MELVORA_SMALL_UNIT_LIST MELVORA_SMALL_KERNELS_SSE3
#include "dsp/primitives/fft/RealFftSmallSse2Unit.h"
