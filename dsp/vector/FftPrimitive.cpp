/*
 * Implements the FFT classes of the processor levels on a real FFT build that each object holds by
 * reference. init allocates the window and a zeroed time buffer, fills the window, then createSpec
 * queries the build's sizes and allocates its blocks at the class's alignment. A nonzero status
 * from that step makes createAs release the object. forward and inverse hand arrays straight to
 * the build when the frame is unpadded and the arrays are the same or disjoint; otherwise they go
 * through timeBuffer. The level classes differ only in the build and the block alignment they
 * pass.
 */
#include "dsp/vector/FftPrimitive.h"

#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/platform/PowerOfTwo.h"
#include "dsp/vector/platform/Status.h"
#include "dsp/vector/VectorTable.h"

#include <cstring>
#include <new>

CtvrfFFTPrimitive::CtvrfFFTPrimitive(const RealFftBuild& buildIn, int blockAlignmentIn, int frameSizeIn, int padFactor,
                                     int windowTypeIn) noexcept
    : CtvrfFFT_If(frameSizeIn, padFactor),
      build(buildIn),
      blockAlignment(blockAlignmentIn),
      windowType(windowTypeIn)
{
}

void CtvrfFFTPrimitive::init()
{
    const tvrfVectorTable& table = tvrfTable();
    window = table.allocFloats(frameSize);
    timeBuffer = table.allocFloats(fftSize);
    createWindow(windowType);
    table.zero(timeBuffer, fftSize);
    // status starts at 0, so this leaves it holding the build's status; a refused size then makes
    // createAs delete the object, and the destructor's freeSpec releases whatever was allocated.
    status |= createSpec();
}

int CtvrfFFTPrimitive::createSpec()
{
    int specBytes = 0;
    int initBytes = 0;
    int workBytes = 0;
    // A size the build refuses gets no blocks: the sizes were not written.
    if (const int refused = build.getSize(log2Ceil(fftSize), fftScaling::none, 1, &specBytes, &initBytes, &workBytes))
        return refused;
    workBuffer = tvrfAlloc(workBytes, blockAlignment);
    // initBuffer stays null when the build asks for no init bytes, and null is what init receives
    // then.
    if (initBytes > 0)
        initBuffer = tvrfAlloc(initBytes, blockAlignment);
    specMemory = tvrfAlloc(specBytes, blockAlignment);
    // fftSize is a power of two, so log2Ceil is exact: 1024 gives order 10. The build writes spec
    // here.
    return build.init(&spec, log2Ceil(fftSize), fftScaling::none, 1, specMemory, initBuffer);
}

void CtvrfFFTPrimitive::freeSpec()
{
    // Each pointer is reset after release, so a later freeSpec, or the destructor after an
    // explicit freeSpec, frees nothing twice.
    void** const blocks[] = {&workBuffer, &initBuffer, &specMemory};
    for (void** block : blocks)
    {
        if (*block != nullptr)
            tvrfFree(*block);
        *block = nullptr;
    }
    spec = nullptr;
}

void CtvrfFFTPrimitive::forward(float* dst, const float* src)
{
    // Without padding the build reads the caller's frame itself, windowing it as it goes; it works
    // in place or between separate arrays, a partial overlap goes through the time buffer.
    if (frameSize == fftSize && (dst == src || apart(dst, src, fftSize)))
    {
        if (windowType != 0)
            build.forwardWindowed(src, window, dst, spec, workBuffer);
        else
            build.forward(src, dst, spec, workBuffer);
        return;
    }
    const tvrfVectorTable& table = tvrfTable();
    // Padded path: frameSize 256 and padFactor 4 give fftSize 1024. The 256 samples are copied,
    // the 768 after them are zeroed, and the window covers only the first 256.
    std::memcpy(timeBuffer, src, sizeof(float) * static_cast<std::size_t>(frameSize));
    table.zero(timeBuffer + frameSize, fftSize - frameSize);
    if (windowType != 0)
        table.mul(timeBuffer, window, frameSize);
    build.forward(timeBuffer, dst, spec, workBuffer);
}

void CtvrfFFTPrimitive::inverse(float* dst, const float* src)
{
    if (frameSize == fftSize && (dst == src || apart(dst, src, fftSize)))
    {
        build.inverse(src, dst, spec, workBuffer); // the whole result is wanted: no copy
        return;
    }
    // The build writes all fftSize samples, but only the first frameSize reach dst. Nothing
    // rescales the result, matching the unscaled spec from createSpec.
    build.inverse(src, timeBuffer, spec, workBuffer);
    std::memcpy(dst, timeBuffer, sizeof(float) * static_cast<std::size_t>(frameSize));
}

CtvrfFFTPrimitive::~CtvrfFFTPrimitive()
{
    const tvrfVectorTable& table = tvrfTable();
    table.freeFloats(&window);
    table.freeFloats(&timeBuffer);
    // Runs after the table frees, so the build's blocks are released last.
    freeSpec();
}

// The AVX build gets 32-byte blocks; the other levels pass 16.
CtvrfFFTAVX::CtvrfFFTAVX(int frameSize, int padFactor, int windowType) noexcept
    : CtvrfFFTPrimitive(realFftAvx, 32, frameSize, padFactor, windowType)
{
}

int CtvrfFFTAVX::create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType)
{
    return createAs<CtvrfFFTAVX>(out, frameSize, padFactor, windowType);
}

int CtvrfFFTAVX::destroy(CtvrfFFT_If*& fft)
{
    return destroyAs<CtvrfFFTAVX>(fft);
}

CtvrfFFTSSE4::CtvrfFFTSSE4(int frameSize, int padFactor, int windowType) noexcept
    : CtvrfFFTPrimitive(realFftSse41, 16, frameSize, padFactor, windowType)
{
}

int CtvrfFFTSSE4::create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType)
{
    return createAs<CtvrfFFTSSE4>(out, frameSize, padFactor, windowType);
}

int CtvrfFFTSSE4::destroy(CtvrfFFT_If*& fft)
{
    return destroyAs<CtvrfFFTSSE4>(fft);
}

CtvrfFFTSSE3::CtvrfFFTSSE3(int frameSize, int padFactor, int windowType) noexcept
    : CtvrfFFTPrimitive(realFftSse3, 16, frameSize, padFactor, windowType)
{
}

int CtvrfFFTSSE3::create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType)
{
    return createAs<CtvrfFFTSSE3>(out, frameSize, padFactor, windowType);
}

int CtvrfFFTSSE3::destroy(CtvrfFFT_If*& fft)
{
    return destroyAs<CtvrfFFTSSE3>(fft);
}

CtvrfFFTSSE2::CtvrfFFTSSE2(int frameSize, int padFactor, int windowType) noexcept
    : CtvrfFFTPrimitive(realFftSse3, 16, frameSize, padFactor, windowType)
{
}

int CtvrfFFTSSE2::create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType)
{
    return createAs<CtvrfFFTSSE2>(out, frameSize, padFactor, windowType);
}

int CtvrfFFTSSE2::destroy(CtvrfFFT_If*& fft)
{
    return destroyAs<CtvrfFFTSSE2>(fft);
}
