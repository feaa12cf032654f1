#pragma once

// PhaseLock: the phases of a shifted region's channels 1 .. channels - 1, locked to channel 0.
// Channel 0's bins all take one phase; every other channel keeps, bin by bin, the phase difference
// to channel 0 that its source had, so that the stereo image survives the shift. Magnitudes stay.
//
// Also the magnitude helper that the region shifter's extrapolation shares with the locking, so that
// both round as std::hypot does.
//
// Allocation: init allocates (std::bad_alloc); nothing else allocates or throws. Thread: one at a
// time.

#include "dsp/engine/containers/Vector.h"

class ComplexVector;

struct Phasor
{
    float re;
    float im;
};

// The bits std::hypot gives, for every pair; finite pairs without the library call.
float magnitudeOf(float x, float y) noexcept;

class PhaseLock
{
public:
    // Sizes the scratch for spectra of `bins` bins.
    void init(int channels, int bins);

    // For each bin j in a .. b (0 <= a <= b < bins) of every channel c >= 1: shifted[c][j] keeps
    // its magnitude and takes the phase of `locked` plus arg src[c][q] - arg src[0][q], where
    // q = j - offset clamped into the spectrum.
    void lockOtherChannels(ComplexVector* shifted, const ComplexVector* src, int a, int b, int offset,
                           Phasor locked) noexcept;

private:
    int channels = 0;
    int bins = 0;
    Vector<float> lockScratch; // a run of bins, before it is known to be finite
};
