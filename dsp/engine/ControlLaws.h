#pragma once

// How the engine's Sensitivity and Transients controls map onto the analyser's settings. Pure
// functions in single precision; no allocation, any thread.
//
// Sensitivity x in [0, 1]: 0.25 gives -10 dB, 50 cents, 23 ms and 3000 Hz; 0 gives 0 dB, 80 cents,
// 80 ms and 16000 Hz; from 0.5 up the tolerance stays 40 cents and the hold 20 ms.
// Transients x in [0, 1.5]: 0 gives -0.15, 50 ms, 0.3548; 1 gives -0.3, 30 ms, 1.0; 1.5 gives
// -0.18, 10 ms, 2.818.
// Over those ranges every tolerance, hold and limit is positive, every transient threshold lies in
// [-1, 0] and every gain is positive.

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
