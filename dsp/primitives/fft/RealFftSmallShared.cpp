// The SSE4.1 table's small-kernel members, which the SSE3 table holds in its rows of 1, 2 and 4
// points, and the 1-point copies that every table holds; compiled for SSE2 alone.

#define MELVORA_SMALL_UNIT_LIST MELVORA_SMALL_KERNELS_SSE41
#include "dsp/primitives/fft/RealFftSmallSse2Unit.h"
