// The SSE3 build of the FFT variant kernels: the kernels whose list entries name this build.

#define MELVORA_VARIANT_BUILD SSE3
#include "dsp/primitives/variants/fft/FftVariantsUnit.h"
