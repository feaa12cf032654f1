#pragma once

// The processor levels' implementations of the vector table. Each filler writes its level's slots
// over a table that already holds the portable implementations and returns the level. Slots whose
// processor-specific kernels do not exist yet keep the portable implementation.
//
// Level 6 runs the AVX build of the primitives, level 5 the SSE4.1 build and level 4 the SSE3 build
// (dsp/primitives/vector/VectorPrimitives.h), each with its build's phase wrap (eight lanes at
// level 6, four below), which gives the portable results to the bit. Every level multiplies and
// adds packed spectra with one SSE2 build, the portable results to the bit. Level 3 (SSE2 only) must
// not run SSE3 code: apart from that multiply-add it keeps the portable implementations, with the
// levels' 16-byte allocation alignment. Each level creates its own FFT class
// (dsp/vector/FftPrimitive.h); level 3's runs the SSE3 build of the real FFT, which holds SSE2
// instructions only.

struct tvrfVectorTable;

int tvrfFillAvxTable(tvrfVectorTable& table);
int tvrfFillSse42Table(tvrfVectorTable& table);
int tvrfFillSse3Table(tvrfVectorTable& table);
int tvrfFillSse2Table(tvrfVectorTable& table);
