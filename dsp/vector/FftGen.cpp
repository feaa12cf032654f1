// TEMPORARY placeholder so the library links until the FFT helper replaces it.
#include "dsp/vector/FftGen.h"
int CtvrfFFTGen::create(CtvrfFFT_If*& out, int, int, int) { out = nullptr; return 5000003; }
int CtvrfFFTGen::destroy(CtvrfFFT_If*&) { return 5000003; }
