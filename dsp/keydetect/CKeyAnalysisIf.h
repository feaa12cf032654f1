#pragma once

// The chroma analysis of the key detector, base part: a bank of 72 resonators, three around every
// semitone from A3 to G#5 (one bandwidth below, on and above the note), whose envelopes tell whether
// the partials lie above or below the assumed tuning; the tuning frequency of A4 is nudged towards
// them after every sub-block of 256 samples at 8192 Hz.
//
// A correction changes the tuning by at most 0.0256 % (about 0.44 cent); its step grows by 10 % while
// the direction holds and halves when it turns, so a detuned recording is followed within seconds
// and a steady one does not wander. Silence (envelopes summing below 1e-6) leaves the tuning alone.
// Allocation: construction only (std::bad_alloc propagates); processing allocates nothing. One thread.

#include "dsp/engine/containers/Vector.h"
#include "dsp/keydetect/CResonantFilter.h"
#include "dsp/keydetect/HookAllocated.h"

#include <array>

namespace tvrtKeRoN
{
class CKeyAnalysisIf : public HookAllocated
{
public:
    static constexpr int resonatorCount = 72;

    virtual ~CKeyAnalysisIf() = default;
    CKeyAnalysisIf(const CKeyAnalysisIf&) = delete;
    CKeyAnalysisIf& operator=(const CKeyAnalysisIf&) = delete;

    // One block of getBlockSize() samples; chroma receives 12 values (0 = A). Returns the tuning.
    virtual float processBlock(const float* block, int length, float* chroma) noexcept = 0;
    // The average of the recent frames, normalised to sum 1 (0 when silent).
    virtual int getChroma(float* chroma) const noexcept = 0;
    // The average of every frame so far, normalised to sum 1 (0 when silent).
    virtual int getOverallChroma(float* chroma) const noexcept = 0;
    virtual float getAnalysisDelay() const noexcept { return 0.0f; }
    virtual void updateBinFrequencies() noexcept = 0;

    float getTuningFrequency() const noexcept { return tuningFrequency; }
    int getBlockSize() const noexcept { return blockSize; }
    int getSubBlockSize() const noexcept { return subBlockSize; }

protected:
    CKeyAnalysisIf(int sampleRate, int blockSize, int octaves, float tuningHz);

    void designResonators() noexcept;
    // After a sub-block of n samples; x scales the correction. Returns the tuning.
    float trackTuning(int n, float x) noexcept;
    // Every resonator over the whole sub-blocks of block, each followed by a tuning correction.
    void runResonatorBank(const float* block, int length) noexcept;

    std::array<CAverage, resonatorCount> followers;
    std::array<tavrin::CResonantFilter, resonatorCount> resonators;
    std::array<float, resonatorCount> envelopes{};
    Vector<float> scratch; // one sub-block of resonator output
    int binCount;
    int sampleRate;
    int blockSize;
    int subBlockSize;
    float tuningFrequency;
    float tuningStep;
    float lastDirection = 0.0f;
};
} // namespace tvrtKeRoN
