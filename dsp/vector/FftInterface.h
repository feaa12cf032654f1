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

#include <cstddef>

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

    // Fills window (frameSize values) for a window type: 0 rectangular, 1 sine, 2 Hann, 3 Hamming,
    // 4 Blackman, 5 triangular, 6 squared triangular, 7 zero. Other types leave it unfilled.
    void createWindow(int type);

    int fftSize;
    int frameSize;
    float* window = nullptr;
    int status = 0;
};
