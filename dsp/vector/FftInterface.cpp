#include "dsp/vector/FftInterface.h"

#include "dsp/vector/AllocHooks.h"
#include "dsp/vector/PowerOfTwo.h"

CtvrfFFT_If::CtvrfFFT_If(int frameSizeIn, int padFactor) noexcept
    : fftSize(frameSizeIn * padFactor), frameSize(frameSizeIn)
{
}

// Each class releases its own arrays, the window included, in its own order.
CtvrfFFT_If::~CtvrfFFT_If() = default;

void* CtvrfFFT_If::operator new(std::size_t size)
{
    return tvrfAlloc(static_cast<int>(size), 8);
}

void CtvrfFFT_If::operator delete(void* block) noexcept
{
    tvrfFree(block);
}

int CtvrfFFT_If::log2Ceil(int n) noexcept
{
    return ::log2Ceil(n);
}
