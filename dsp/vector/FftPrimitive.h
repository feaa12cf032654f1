#pragma once

// The FFT classes of the processor levels, on the processor-specific real FFT builds
// (dsp/primitives/fft/RealFftPrimitives.h): CtvrfFFTAVX (level 6), CtvrfFFTSSE4 (level 5),
// CtvrfFFTSSE3 (level 4) and CtvrfFFTSSE2 (level 3, on the SSE3 build, which runs on SSE2 alone).
// Each is made and released through its level's table; every size is taken at creation, and
// forward and inverse allocate nothing.
//
// A size that the level's build refuses is refused at creation: create returns the
// build's status (fftStatus::badOrder) and hands out no object, so every object handed out computes.

#include "dsp/primitives/fft/RealFftPrimitives.h"
#include "dsp/vector/FftInterface.h"

class CtvrfFFTPrimitive : public CtvrfFFT_If
{
public:
    void forward(float* dst, const float* src) override;
    void inverse(float* dst, const float* src) override;
    // The build's size query and initialisation without scaling; their status (0 on success).
    int createSpec() override;
    void freeSpec() override;
    void init() override;
    ~CtvrfFFTPrimitive() override;

protected:
    CtvrfFFTPrimitive(const RealFftBuild& buildIn, int blockAlignmentIn, int frameSizeIn, int padFactor,
                      int windowTypeIn) noexcept;

private:
    const RealFftBuild& build;
    int blockAlignment;
    int windowType;
    RealFftSpec* spec = nullptr;
    void* workBuffer = nullptr;
    void* initBuffer = nullptr;
    void* specMemory = nullptr;
    float* timeBuffer = nullptr; // the padded, windowed frame; unpadded frames go to the build directly
};

class CtvrfFFTAVX final : public CtvrfFFTPrimitive
{
public:
    static int create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);
    static int destroy(CtvrfFFT_If*& fft);
    CtvrfFFTAVX(int frameSize, int padFactor, int windowType) noexcept;
};

class CtvrfFFTSSE4 final : public CtvrfFFTPrimitive
{
public:
    static int create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);
    static int destroy(CtvrfFFT_If*& fft);
    CtvrfFFTSSE4(int frameSize, int padFactor, int windowType) noexcept;
};

class CtvrfFFTSSE3 final : public CtvrfFFTPrimitive
{
public:
    static int create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);
    static int destroy(CtvrfFFT_If*& fft);
    CtvrfFFTSSE3(int frameSize, int padFactor, int windowType) noexcept;
};

// The SSE3 build under its own class, so that each level's destroy accepts its own objects only.
class CtvrfFFTSSE2 final : public CtvrfFFTPrimitive
{
public:
    static int create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);
    static int destroy(CtvrfFFT_If*& fft);
    CtvrfFFTSSE2(int frameSize, int padFactor, int windowType) noexcept;
};
