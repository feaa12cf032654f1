#pragma once

// One entry of the engine's frame pool: the spectra of every channel and channel 0's magnitude,
// instantaneous frequency, peaks and per-bin peak states for one hop. The analyser fills it, the
// resynthesis reads it; the pool owns it.
//
// Sizes after init(N, peakCapacity, channels): spectra[0 .. channels-1], magnitude, frequency and
// binStates all have N/2 + 1 bins; peaks is empty with room for peakCapacity peaks, so adding up
// to that many allocates nothing.
// Allocation: init allocates only what changed size (std::bad_alloc; the frame is then not
// initialised); a re-init with the same sizes just clears, allocating nothing. Thread: one at a time.

#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/SpectralPeak.h"
#include "dsp/engine/containers/Vector.h"

#include <memory>
#include <vector>

struct AnalysisFrame
{
    std::unique_ptr<ComplexVector[]> spectra; // channels spectra of N/2 + 1 bins
    Vector<float> magnitude;                  // channel 0
    Vector<float> frequency;                  // channel 0's instantaneous frequency, Hz
    bool initialised = false;
    int index = 0;      // slot in the analysis ring
    int synthIndex = 0; // slot in the resynthesis ring
    int peakCapacity = 0;
    int channels = 0;
    std::vector<SpectralPeak> peaks;
    Vector<int> binStates; // PeakState of the peak whose region holds each bin

    // Sizes the frame for an N-point FFT (N >= 2) and clears it: spectra, magnitude and frequency
    // zero, every bin steady, no peaks, both slots 0. False, with nothing changed, for N < 2,
    // peakCapacity < 0 or channels < 1.
    bool init(int fftSize, int peakCapacityIn, int channelsIn);
};
