#pragma once

// The chroma analysis that the key detector uses: on top of the resonator bank's tuning, every block
// of 4096 samples at 8192 Hz completes a half-overlapping Hann frame of 8192 samples (1 Hz per FFT
// bin), whose log-magnitude spectrum (0 .. ln 15 after scaling the peak to 15) is folded into 12
// pitch classes (0 = A) over four octaves from A2, on the semitone grid of the current tuning.
// Each chroma bin takes the largest weighted magnitude within a quarter tone (triangular weights),
// and only when it is a peak. Frame chromas are normalised to sum 1 and averaged over the last 15
// frames (getChroma) and over all frames (getOverallChroma).
// Allocation: create only (std::bad_alloc propagates after clean-up); processing allocates nothing.
// One thread.

#include "dsp/keydetect/CKeyAnalysisIf.h"
#include "dsp/keydetect/CMovingAverage.h"

class CtvrfFFT_If;

namespace tvrtKeRoN
{
class CKeyAnalysisV2 final : public CKeyAnalysisIf
{
public:
    static constexpr int historyFrames = 15;

    // 5000003 when the top octave (110 Hz x 2^octaves) passes half the rate; the FFT factory's status
    // when the processor level's FFT refuses the frame of 2 x blockSize; else 0. out is null unless 0.
    static int create(CKeyAnalysisV2*& out, int sampleRate, int blockSize, int octaves, float tuningHz);
    // 5000003 for null; otherwise deletes, nulls, 0.
    static int release(CKeyAnalysisV2*& p) noexcept;

    ~CKeyAnalysisV2() override;

    float processBlock(const float* block, int length, float* chroma) noexcept override;
    int getChroma(float* chroma) const noexcept override;
    int getOverallChroma(float* chroma) const noexcept override;
    float getAnalysisDelay() const noexcept override;
    void updateBinFrequencies() noexcept override;

    const float* getBinFrequencies() const noexcept { return binFrequencies.getData(); }

private:
    CKeyAnalysisV2(int sampleRate, int blockSize, int octaves, float tuningHz);

    void frameChroma(float* chroma) noexcept;
    void chromaFromSpectrum(float* spectrum, float* chroma) const noexcept;

    int frameLength;
    Vector<float> frame;
    Vector<float> spectrum;
    Vector<float> binFrequencies;
    CMovingAverage* chromaHistory = nullptr;
    CtvrfFFT_If* fft = nullptr;
    int (*destroyFft)(CtvrfFFT_If*&) = nullptr; // of the level that created fft
};
} // namespace tvrtKeRoN
