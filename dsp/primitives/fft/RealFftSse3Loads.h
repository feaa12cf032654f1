#pragma once

#include <cstddef>

// The SSE3 build's one instruction beyond SSE2, compiled on its own so that the rest of that build
// stays runnable on SSE2 processors: whole 64-byte steps of a byte copy from a source of any
// alignment into a 16-byte aligned destination, read with the unaligned load made for loads that
// cross cache lines. Call it only on a processor that offers SSE3.
void fftCopyStepsCrossingLines_SSE3(const unsigned char* source, unsigned char* destination, std::size_t steps);
