#pragma once

// The real-input FFT that every signal-processing subsystem shares.
//
// Each object takes frames of frameSize samples, windowed and zero-padded to
// fftSize = frameSize * padFactor points, into a packed spectrum of fftSize floats
// ([0] DC, [1] Nyquist, then Re/Im of bins 1 .. fftSize/2-1, X_k = sum x_j e^(-2 pi i jk/N)),
// and a packed spectrum back. Neither direction scales: inverse(forward(x)) = fftSize * x
// (windowed). No window is applied on the inverse.
//
// Objects are made and released only through the create and destroy functions of their class,
// reached through tvrfTable().createFft / destroyFft. All memory is taken at creation; forward and
// inverse allocate nothing. One object serves one thread at a time (it keeps scratch arrays).

#include "dsp/vector/platform/Status.h"

#include <cstddef>
#include <new>

class CtvrfFFT_If
{
public:
    // src holds frameSize samples; dst receives fftSize floats. src is not changed.
    virtual void forward(float* dst, const float* src) = 0;
    // src holds fftSize floats of packed spectrum; dst receives the first frameSize samples.
    virtual void inverse(float* dst, const float* src) = 0;
    virtual int createSpec() = 0;
    virtual void freeSpec() = 0;
    virtual void init() = 0;
    virtual ~CtvrfFFT_If();

    int getFftSize() const noexcept { return fftSize; }
    int getFrameSize() const noexcept { return frameSize; }
    int getStatus() const noexcept { return status; }
    const float* getWindow() const noexcept { return window; }

    // The object's own memory comes from the allocation hooks too.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    // ceil(log2 n) for n >= 1.
    static int log2Ceil(int n) noexcept;

protected:
    CtvrfFFT_If(int frameSizeIn, int padFactor) noexcept;

    // What every factory accepts: padFactor >= 1, frameSize >= 1 and a multiple of 4, both powers
    // of two, frameSize * padFactor at most 2^28 and windowType 0 .. 7.
    static bool validCreateArguments(int frameSize, int padFactor, int windowType) noexcept;

    // The body of every class's create: refuses bad arguments with 5000003, makes and initialises an
    // Fft, and hands it out only when its status is 0: an object that cannot transform (its build
    // refuses the size) is released and its status returned, out null. A failed allocation leaves
    // nothing behind and goes on as std::bad_alloc.
    template <class Fft>
    static int createAs(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);

    // The body of every class's destroy: deletes only an Fft, so one class refuses another's objects.
    template <class Fft>
    static int destroyAs(CtvrfFFT_If*& fft);

    // Whether the n floats at a and the n at b share no element: the transforms may then read one
    // and write the other directly.
    static bool apart(const float* a, const float* b, int n) noexcept;

    // Fills window (frameSize values) for a window type: 0 rectangular, 1 sine, 2 Hann, 3 Hamming,
    // 4 Blackman, 5 triangular, 6 squared triangular, 7 zero. Other types leave it unfilled.
    void createWindow(int type);

    int fftSize;
    int frameSize;
    float* window = nullptr;
    int status = 0;
};

template <class Fft>
int CtvrfFFT_If::createAs(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType)
{
    out = nullptr;
    if (!validCreateArguments(frameSize, padFactor, windowType))
        return tvrfStatus::invalidArgument;
    CtvrfFFT_If* fft = nullptr;
    try
    {
        fft = new Fft(frameSize, padFactor, windowType);
        fft->init();
    }
    catch (const std::bad_alloc&)
    {
        delete fft;
        throw std::bad_alloc();
    }
    if (const int refused = fft->getStatus())
    {
        delete fft;
        return refused;
    }
    out = fft;
    return tvrfStatus::ok;
}

template <class Fft>
int CtvrfFFT_If::destroyAs(CtvrfFFT_If*& fft)
{
    if (dynamic_cast<Fft*>(fft) == nullptr)
        return tvrfStatus::invalidArgument;
    delete fft;
    fft = nullptr;
    return tvrfStatus::ok;
}
