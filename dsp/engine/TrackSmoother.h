#pragma once

// Decides the shift ratios of the frame that is L hops old, with the frames after it as
// look-ahead. For every track matched in that frame: the median of its frequencies from up to L
// frames before to up to L frames after it picks the note region, the region's ratio and the
// PitchCorrect pull at the frame's own frequency give the target, and a one-pole smoother with the
// Smoothing time constant follows the target (the track's smoothedRatio). The track's peak and the
// peaks at its harmonics 2 .. harmonics (up to harmonicLimitHz, within harmonicToleranceCents) take
// the smoothed ratio; where harmonics of several tracks meet, the lowest harmonic number wins, and
// tracks with a ratio of exactly 1 go first so that a shifting track has the last word on its peaks.
// A track whose smoothed ratio has stayed within 2^-12 of 1 (0.42 cents) through the last L + 1
// frames gives its peaks exactly 1: an in-tune tone is left as it is, not moved by the wavering of
// its frequency estimates. A smoothed ratio that a step no longer moves takes its target.
//
// Run right after PartialTracker::update on the same ring. L is clamped to 0 .. A-1. Peaks beyond
// the peakCapacity given to init keep their ratios; a window of more frequencies than the ring has
// slots is cut to the ring. A window without a frequency (it cannot happen while the track has one
// in the frame) selects no region: target 1.
// Allocation: init allocates (std::bad_alloc); smoothAndApply allocates nothing and never throws.
// Thread: one at a time.

#include "dsp/engine/AnalysisRing.h"
#include "dsp/engine/PartialTracker.h"
#include "dsp/engine/PitchRegion.h"
#include "dsp/engine/containers/Vector.h"

#include <span>

struct SmoothingSettings
{
    int lookAheadFrames = 0; // L
    float sampleRate = 0.0f;
    int hopSize = 0;           // H
    float pitchCorrect = 0.0f; // 0 .. 1, the pull towards the region's centre
    float smoothingMs = 0.0f;  // 0: the target at once
    int harmonics = 40;
    float harmonicLimitHz = 3000.0f;
    float harmonicToleranceCents = 25.0f;
};

class TrackSmoother
{
public:
    // False, with nothing changed, for a negative capacity or ringSize < 1.
    bool init(int peakCapacity, int trackCapacity, int ringSize);

    // regions sorted ascending by centre.
    void smoothAndApply(const AnalysisRing& ring, PartialTracker& tracker, std::span<const PitchRegion> regions,
                        const SmoothingSettings& settings) noexcept;

private:
    void smooth(Track& t, int qi, int lookAhead, float keep, const AnalysisRing& ring,
                std::span<const PitchRegion> regions, float pitchCorrect) noexcept;
    // A harmonic's tolerance as factors of its frequency, worked out once per frame.
    struct HarmonicBand
    {
        float below;
        float above;
    };

    void applyHarmonics(AnalysisFrame& q, int peakCount, float x, int s, const HarmonicBand& band,
                        const SmoothingSettings& settings) noexcept;

    Vector<int> harmonicOwner; // per peak of the frame: the lowest harmonic number that claimed it
    Vector<float> medianScratch;
    Vector<int> selected; // positions in the tracker's inUseOrder
};
