#pragma once

// FrequencyEstimator: the instantaneous frequency of every bin of an N-point spectrum from the
// advance of its phase over one hop of H samples (phase vocoder).
//
// Per bin k: the phase advance since the previous call, less the advance k * 2 pi H / N of a
// sinusoid centred on the bin, is wrapped into (-pi, pi] and added back, then scaled to Hz by
// sampleRate / (2 pi H). A sinusoid is therefore measured exactly while it lies within N / (2H)
// bins of the bin (4 bins for H = N/8). Phases are the unrotated spectrum's, in radians; the first
// call after init compares against zero phases and is not meaningful.
//
// Allocation: init allocates (std::bad_alloc); estimate allocates nothing and never throws.
// Thread: one at a time. The previous phases persist until the next init.

#include "dsp/engine/containers/Vector.h"

class FrequencyEstimator
{
public:
    // False, with nothing changed, unless sampleRate is finite and positive, N >= 2 and H >= 1.
    bool init(float sampleRate, int fftSize, int hopSize);

    // frequency[k] in Hz from phase[k], k = 0 .. N/2; both hold N/2 + 1 values and are
    // different vectors. Remembers phase for the next call. Does nothing before init.
    void estimate(const Vector<float>& phase, Vector<float>& frequency) noexcept;

private:
    int bins = 0;
    Vector<float> expectedAdvance; // k * (2 pi / N * H), radians per hop
    Vector<float> previousPhase;
    float scale = 0.0f; // sampleRate / (H * 2 pi): radians per hop to Hz
};
