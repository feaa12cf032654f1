#pragma once

#include "dsp/vector/FftInterface.h"

// The portable FFT class, on the portable real FFT. Builds its cosine and sine tables during its
// first transform and keeps them.
class CtvrfFFTGen final : public CtvrfFFT_If
{
public:
    // Sets out on success (0). 5000003 and out null, nothing allocated, unless padFactor >= 1,
    // frameSize >= 1, frameSize a multiple of 4, both powers of two, frameSize * padFactor at most
    // 2^28 and windowType 0 .. 7. Throws std::bad_alloc after releasing what was built.
    static int create(CtvrfFFT_If*& out, int frameSize, int padFactor, int windowType);
    // 5000003 for null or an object of another class; else deletes it, sets fft to null, 0.
    static int destroy(CtvrfFFT_If*& fft);

    void forward(float* dst, const float* src) override;
    void inverse(float* dst, const float* src) override;
    int createSpec() override;
    void freeSpec() override;
    void init() override;
    ~CtvrfFFTGen() override;

private:
    friend class CtvrfFFT_If; // create makes objects only through the shared factory body
    CtvrfFFTGen(int frameSizeIn, int padFactor, int windowTypeIn) noexcept;

    int* bitReversalWork = nullptr;
    float* trigTable = nullptr;
    float* workBuffer = nullptr;
    int windowType;
};
