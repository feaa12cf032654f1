#pragma once

// How the engine's Sensitivity, Transients and PitchCorrect controls map onto the analyser's
// settings. Pure functions in single precision; no allocation, any thread.
//
// Sensitivity x in [0, 1]: 0.25 gives -10 dB, 50 cents, 23 ms and 3000 Hz; 0 gives 0 dB, 80 cents,
// 80 ms and 16000 Hz; from 0.5 up the tolerance stays 40 cents and the hold 20 ms.
// Transients x in [0, 1.5]: 0 gives -0.15, 50 ms, 0.3548; 1 gives -0.3, 30 ms, 1.0; 1.5 gives
// -0.18, 10 ms, 2.818.
// Over those ranges every tolerance, hold and limit is positive, every transient threshold lies in
// [-1, 0] and every gain is positive.
// PitchCorrect x in [0, 1]: the pull of a peak inside a note region towards the note's centre, none
// at 0 and all the way at 1.

#include "dsp/engine/PitchRegion.h"

struct SensitivitySettings
{
    float thresholdDb; // fundamental candidates below this, relative to the strongest, are dropped
    float trackerToleranceCents;
    float trackerHoldMs;
    float harmonicLimitHz;
};

struct TransientSettings
{
    float threshold; // the transient detector's onset threshold
    float holdMs;
    float releaseGain; // gain of peaks in the release state
};

SensitivitySettings sensitivitySettings(float x) noexcept;
TransientSettings transientSettings(float x) noexcept;
// The ratio for a peak at f Hz inside region: the region's own ratio, times 1 + (centre / f - 1) *
// pitchCorrect when its note is corrected (at 1 the peak lands on the centre), times 1 when not.
float correctedRatio(const PitchRegion& region, float f, float pitchCorrect) noexcept;
