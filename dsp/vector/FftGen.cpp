#include "dsp/vector/FftGen.h"

#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/PortableRealFft.h"
#include "dsp/vector/platform/Status.h"
#include "dsp/vector/VectorTable.h"

#include <cmath>
#include <cstring>
#include <new>

CtvrfFFTGen::CtvrfFFTGen(int frameSizeIn, int padFactor, int windowTypeIn) noexcept
    : CtvrfFFT_If(frameSizeIn, padFactor),
      windowType(windowTypeIn)
{
}

int CtvrfFFTGen::create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType)
{
    return createAs<CtvrfFFTGen>(out, frameSize, padFactor, windowType);
}

int CtvrfFFTGen::destroy(CtvrfFFT_If*& fft)
{
    return destroyAs<CtvrfFFTGen>(fft);
}

void CtvrfFFTGen::init()
{
    window = tvrfTable().allocFloats(frameSize);
    const auto offsets = static_cast<int>(std::sqrt(0.5f * static_cast<float>(fftSize)));
    bitReversalWork = static_cast<int*>(tvrfAlloc(4 * offsets + 8, 8));
    bitReversalWork[0] = 0; // the first transform builds the tables
    trigTable = static_cast<float*>(tvrfAlloc(4 * (5 * fftSize / 4) + 4, 8));
    workBuffer = static_cast<float*>(tvrfAlloc(4 * fftSize, 8));
    createWindow(windowType);
}

int CtvrfFFTGen::createSpec()
{
    return 0;
}

void CtvrfFFTGen::freeSpec()
{
}

// Without padding and with separate buffers the transform reads the input itself: the copy, the
// window and the bit reversal become one sweep.
void CtvrfFFTGen::forward(float* dst, const float* src)
{
    if (frameSize == fftSize && apart(dst, src, fftSize))
    {
        portableRealFftForwardFrom(fftSize, src, windowType != 0 ? window : nullptr, dst, bitReversalWork, trigTable);
        return;
    }
    const tvrfVectorTable& table = tvrfTable();
    if (dst != src)
        std::memmove(dst, src, sizeof(float) * static_cast<std::size_t>(frameSize));
    table.zero(dst + frameSize, fftSize - frameSize);
    if (windowType != 0)
        table.mul(dst, window, frameSize);
    portableRealFft(fftSize, 1, dst, bitReversalWork, trigTable);
}

// Likewise the inverse: no copy in or out, and the doubling rides on the last pass.
void CtvrfFFTGen::inverse(float* dst, const float* src)
{
    if (frameSize == fftSize && apart(dst, src, fftSize))
    {
        portableRealFftInverseFrom(fftSize, src, workBuffer, dst, bitReversalWork, trigTable);
        return;
    }
    std::memcpy(workBuffer, src, sizeof(float) * static_cast<std::size_t>(fftSize));
    portableRealFft(fftSize, -1, workBuffer, bitReversalWork, trigTable);
    std::memcpy(dst, workBuffer, sizeof(float) * static_cast<std::size_t>(frameSize));
    tvrfTable().mulConst(dst, 2.0f, frameSize); // the portable inverse gives fftSize/2 times the signal
}

CtvrfFFTGen::~CtvrfFFTGen()
{
    const tvrfVectorTable& table = tvrfTable();
    table.freeFloats(&window);
    table.freeFloats(&workBuffer);
    if (bitReversalWork != nullptr)
        tvrfFree(bitReversalWork);
    if (trigTable != nullptr)
        tvrfFree(trigTable);
}
