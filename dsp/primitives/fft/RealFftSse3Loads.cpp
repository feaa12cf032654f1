// Compiled with -msse3. Nothing here is inline or templated, so no code of this set can stand in
// for another build's.

#include "dsp/primitives/fft/RealFftSse3Loads.h"

#include <immintrin.h>

void fftCopyStepsCrossingLines_SSE3(const unsigned char* source, unsigned char* destination, std::size_t steps)
{
    for (; steps != 0; --steps, source += 64, destination += 64)
        for (std::size_t q = 0; q < 64; q += 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(destination + q),
                            _mm_lddqu_si128(reinterpret_cast<const __m128i*>(source + q)));
}
