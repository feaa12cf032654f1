#include "dsp/engine/TrackSmoother.h"

#include "dsp/engine/ControlLaws.h"

#include <algorithm>
#include <cmath>

namespace
{
// Time constant factor: after smoothingMs the smoother has covered 1 - e^-2.2, about 89 %.
constexpr float timeConstantScale = -2.2f;
// A track whose smoothed ratio has stayed this close to 1 (0.42 cents) is left where it is. The
// frequency an in-tune tone's ratio comes from wavers from frame to frame, by up to 0.32 cents on
// the partials of low harmonic tones, which leak into each other: followed, that wavering switches
// the tone's regions between their own phases and the single phase of a shifted region, heard as
// side bands.
constexpr float inTuneRatio = 1.0f / 4096.0f;

bool isMatchedIn(const Track& t, int slot)
{
    return t.slotState[slot] == trackSlotMatched || t.slotState[slot] == trackSlotContinued;
}

// The ratio the track's peaks take in slot qi: exactly 1 when the track was matched, with a smoothed
// ratio within inTuneRatio of 1, in each of the span + 1 frames up to qi. Asking for a stretch of
// frames keeps a tone that only passes through its target, as one with vibrato does, shifted.
float appliedRatio(const Track& t, int qi, int span, const AnalysisRing& ring)
{
    for (int j = 0; j <= span; ++j)
    {
        const int slot = ring.wrap(qi - j);
        if (!isMatchedIn(t, slot) || !(std::fabs(t.smoothedRatio[slot] - 1.0f) <= inTuneRatio))
            return t.smoothedRatio[qi];
    }
    return 1.0f;
}
} // namespace

bool TrackSmoother::init(int peakCapacity, int trackCapacity, int ringSize)
{
    if (peakCapacity < 0 || trackCapacity < 0 || ringSize < 1)
        return false;
    harmonicOwner.allocate(peakCapacity);
    medianScratch.allocate(ringSize);
    selected.allocate(trackCapacity);
    return true;
}

void TrackSmoother::smoothAndApply(const AnalysisRing& ring, PartialTracker& tracker,
                                   std::span<const PitchRegion> regions, const SmoothingSettings& settings) noexcept
{
    if (ring.empty())
        return;
    const int slots = ring.size();
    const int lookAhead = std::clamp(settings.lookAheadFrames, 0, slots - 1);
    const int qi = ring.wrap(ring.newestIndex() - lookAhead);
    AnalysisFrame* q = ring.at(qi);
    if (q == nullptr)
        return;

    int count = 0;
    for (int i = 0; i < tracker.inUseCount() && count < selected.getSize(); ++i)
    {
        const Track& t = tracker.trackAt(i);
        if (t.slotState.getSize() == slots && isMatchedIn(t, qi))
            selected[count++] = i;
    }
    int* const order = selected.getData();
    std::sort(order, order + count,
              [&tracker, qi](int a, int b)
              { return tracker.trackAt(a).trackFrequency[qi] < tracker.trackAt(b).trackFrequency[qi]; });

    float keep = 0.0f; // h: the share of the previous ratio kept per frame
    if (settings.smoothingMs > 0.0f && settings.sampleRate > 0.0f)
        keep = std::exp(static_cast<float>(settings.hopSize) * timeConstantScale / settings.sampleRate /
                        (settings.smoothingMs / 1000.0f));
    for (int k = 0; k < count; ++k)
        smooth(tracker.trackAt(order[k]), qi, lookAhead, keep, ring, regions, settings.pitchCorrect);

    const int peakCount = std::min(static_cast<int>(q->peaks.size()), harmonicOwner.getSize());
    // Only the frame's own peaks are ever claimed.
    std::fill_n(harmonicOwner.getData(), peakCount, -1);
    const HarmonicBand band{std::exp2(-settings.harmonicToleranceCents / 1200.0f),
                            std::exp2(settings.harmonicToleranceCents / 1200.0f)};
    // Unshifted tracks first, so that a shifting track's ratio lands on its own peaks last.
    for (const bool unity : {true, false})
    {
        for (int k = 0; k < count; ++k)
        {
            const Track& t = tracker.trackAt(order[k]);
            const int p = t.peakIndex[qi];
            const float x = appliedRatio(t, qi, lookAhead, ring);
            if (p >= 0 && p < peakCount && (x == 1.0f) == unity)
                applyHarmonics(*q, peakCount, x, p, band, settings);
        }
    }
}

void TrackSmoother::smooth(Track& t, int qi, int lookAhead, float keep, const AnalysisRing& ring,
                           std::span<const PitchRegion> regions, float pitchCorrect) noexcept
{
    const int a = t.age;
    const int slots = ring.size();
    int end = lookAhead;
    if (t.endAge != -1)
        end = std::min(lookAhead, t.endAge + lookAhead - a - 1); // the last slot before it ended
    int first = std::max(lookAhead - a, -lookAhead);             // not before its first frame
    if (std::abs(first - lookAhead) >= slots)
        first = lookAhead - slots + 1;

    int n = 0;
    const float* const frequencies = t.trackFrequency.getData();
    float* const values = medianScratch.getData();
    const int capacity = medianScratch.getSize();
    // The slot steps with the window instead of being wrapped (a division) for every entry.
    for (int k = first, slot = ring.wrap(qi + first); k <= end && n < capacity; ++k)
    {
        const float v = frequencies[slot];
        if (v != 0.0f)
            values[n++] = v;
        if (++slot == slots)
            slot = 0;
    }

    float target = 1.0f;
    if (n > 0)
    {
        std::sort(values, values + n);
        const float median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5f;
        // The median picks the region; the pull uses the frame's own frequency.
        for (const PitchRegion& region : regions)
        {
            if (region.low > median)
                break;
            if (median < region.high)
            {
                target = correctedRatio(region, t.trackFrequency[qi], pitchCorrect);
                break;
            }
        }
    }

    const float previous = t.smoothedRatio[ring.wrap(qi - 1)];
    float next = target;
    if (previous != 0.0f)
        next = (1.0f - (1.0f - keep)) * previous + (1.0f - keep) * target;
    // In single precision a step of less than half an ulp rounds back to where it started: with
    // keep above 0.5 the smoother would stall an ulp or more short of its target (at 1 - 6e-8 for a
    // target of exactly 1) for good. A step that moves nothing has arrived.
    t.smoothedRatio[qi] = next == previous ? target : next;
}

void TrackSmoother::applyHarmonics(AnalysisFrame& q, int peakCount, float x, int s, const HarmonicBand& band,
                                   const SmoothingSettings& settings) noexcept
{
    SpectralPeak* const peaks = q.peaks.data();
    peaks[s].ratio = x;
    const float fundamental = peaks[s].frequency;
    const float below = band.below;
    const float above = band.above;
    int i = s;
    for (int j = 2; j <= settings.harmonics; ++j)
    {
        const float b = static_cast<float>(j) * fundamental;
        if (b > settings.harmonicLimitHz)
            continue;
        const float lower = below * b;
        const float upper = above * b;
        while (i < peakCount && lower > peaks[i].frequency)
            ++i;
        // i never moves back: a peak claimed for harmonic j is not revisited for a higher j.
        while (i < peakCount && peaks[i].frequency < upper)
        {
            if (harmonicOwner[i] == -1 || harmonicOwner[i] >= j)
            {
                harmonicOwner[i] = j;
                peaks[i].ratio = x;
            }
            ++i;
        }
        if (i >= peakCount)
            break;
    }
}
