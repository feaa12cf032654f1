// TEMPORARY placeholder so the library links until the FFT helper replaces it.
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/AllocHooks.h"
CtvrfFFT_If::CtvrfFFT_If(int frameSizeIn, int padFactor) noexcept : fftSize(frameSizeIn * padFactor), frameSize(frameSizeIn) {}
CtvrfFFT_If::~CtvrfFFT_If() = default;
void* CtvrfFFT_If::operator new(std::size_t size) { return tvrfAlloc(static_cast<int>(size), 8); }
void CtvrfFFT_If::operator delete(void* block) noexcept { tvrfFree(block); }
