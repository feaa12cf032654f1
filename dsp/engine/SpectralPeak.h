#pragma once

// One spectral peak of an analysis frame and the bins it owns. The peaks of a frame have contiguous
// regions that together cover bins 0 to N/2. Plain record; a new peak is steady and unchanged.

enum PeakState : int
{
    peakStateSteady = 1,
    peakStateAttack = 2,
    peakStateRelease = 3,
};

struct SpectralPeak
{
    int start = 0;          // first bin of the peak's region
    int bin = 0;            // the peak bin, a local magnitude maximum
    int end = 0;            // last bin of the region
    float frequency = 0.0f; // instantaneous frequency at bin, Hz
    float magnitude = 0.0f; // channel 0's magnitude at bin
    int state = peakStateSteady;
    bool stateChanged = false; // state changed in this frame
    float ratio = 1.0f;        // frequency ratio the resynthesis applies
    float gain = 1.0f;         // gain the resynthesis applies
};
