/*
 * Follows spectral peaks from frame to frame as tracks in a fixed pool, writing each track's peak,
 * frequency, magnitude and state into this frame's ring slot. An update ages the tracks, releases
 * ended ones past the look-ahead, and matches candidate peaks to live tracks. Unmatched tracks are
 * held or ended, and the other peaks are offered to held tracks. Matched tracks get a new growth
 * and prediction, and unmatched candidates start tracks. Matching scans a frequency window around
 * each prediction, and a cheaper track may take a peak from another. update does nothing until
 * init succeeds.
 */
#include "dsp/engine/PartialTracker.h"

#include <algorithm>
#include <cmath>

namespace
{
// Marks a track with no peak yet; every real cost compares below it.
constexpr float noCost = 1e37f;
constexpr float growthGuard = 2.2204e-16f; // keeps a first match (last frequency 0) at growth 1

bool isAlive(const Track& t)
{
    // endAge stays -1 until the track ends.
    return t.endAge == -1;
}

bool isInGap(const Track& t)
{
    // A held track has a gap start but has not ended.
    return t.gapStart != -1 && t.endAge == -1;
}

void writeSlot(Track& t, int slot, int peakIndex, float frequency, float magnitude, int state)
{
    t.peakIndex[slot] = peakIndex;
    t.trackFrequency[slot] = frequency;
    t.trackMagnitude[slot] = magnitude;
    t.slotState[slot] = state;
}

void writeEmptySlot(Track& t, int slot, int state)
{
    writeSlot(t, slot, -1, 0.0f, 0.0f, state);
}

// The peaks 0 .. peakCount-1 that taken (ascending) does not hold, ascending, into out; their count.
int listOthers(const int* taken, int takenCount, int peakCount, int* out) noexcept
{
    // Merge walk over both ascending lists, e.g. taken {1, 3} and peakCount 5 give out {0, 2, 4}
    // and return 3.
    int n = 0;
    for (int p = 0, k = 0; p < peakCount; ++p)
    {
        while (k < takenCount && taken[k] < p)
            ++k;
        if (k == takenCount || taken[k] != p)
            out[n++] = p;
    }
    return n;
}
} // namespace

bool PartialTracker::init(const Config& config, const AnalysisRing& ringIn)
{
    if (config.candidateCapacity < 0 || config.peakCapacity < 0 || config.trackCapacity < 0 || ringIn.size() < 1)
        return false;
    const int slots = ringIn.size();

    // A throw below leaves a tracker that ignores update until the next successful init.
    ring = nullptr;
    candidateCapacity = peakCapacity = trackCapacity = ringSize = 0;
    pool.indexOf.clear();
    pool.entries.reset();
    pool.size = 0;
    pool.inUseCount = 0;

    // With a capacity of 0, entries stays null and no loop below touches it.
    if (config.trackCapacity > 0)
        pool.entries.reset(new PoolEntry[static_cast<std::size_t>(config.trackCapacity)]);
    for (int e = 0; e < config.trackCapacity; ++e)
    {
        Track& t = pool.entries[e].track;
        t.peakIndex.allocate(slots);
        t.trackFrequency.allocate(slots);
        t.trackMagnitude.allocate(slots);
        t.slotState.allocate(slots);
        t.smoothedRatio.allocate(slots);
        t.arraysAllocated = true;
        // Maps a track's address back to its entry, so release can clear that entry's inUse.
        pool.indexOf.emplace(&t, e);
    }
    pool.inUseOrder.allocate(config.trackCapacity);

    newCandidates.allocate(config.candidateCapacity);
    job1.list.allocate(config.candidateCapacity);
    job1.resultTracks.allocate(config.candidateCapacity);
    job1.resultPeaks.allocate(config.candidateCapacity);
    // Job 2's list can hold every peak that job 1 did not take, so it is sized by peaks rather
    // than candidates.
    job2.list.allocate(config.peakCapacity);
    job2.resultTracks.allocate(config.peakCapacity);
    job2.resultPeaks.allocate(config.peakCapacity);
    job1.listCount = job1.resultCount = job2.listCount = job2.resultCount = 0;
    assigned.allocate(config.trackCapacity);
    cost.allocate(config.trackCapacity);
    // Each interruption is a displacement, which leaves a candidate to a strictly cheaper track;
    // one level per track covers every chain short of a track displaced twice in it.
    searchStack.allocate(config.trackCapacity + 1);

    candidateCapacity = config.candidateCapacity;
    peakCapacity = config.peakCapacity;
    trackCapacity = config.trackCapacity;
    pool.size = trackCapacity;
    ringSize = slots;
    // ring is set last, so a throw earlier leaves it null and update returns at once.
    ring = &ringIn;
    return true;
}

float PartialTracker::toleranceFor(float cents) noexcept
{
    // Converts cents to a relative width, e.g. 50 cents gives 2^(50/1200) - 1, about 0.0293.
    return static_cast<float>(std::pow(2.0, static_cast<double>(cents) / 1200.0) - 1.0);
}

void PartialTracker::setHoldFrames(int frames) noexcept
{
    // Negative values clamp to 0, and 0 ends an unmatched track in the same frame.
    holdFrames = std::max(frames, 0);
}

void PartialTracker::setLookAheadFrames(int frames) noexcept
{
    lookAheadFrames = std::max(frames, 0);
}

void PartialTracker::update(const AnalysisFrame& frame, const Vector<int>& candidates, int count) noexcept
{
    // The per-track arrays were sized to the ring at init, so a ring of another size is not
    // written.
    if (ring == nullptr || ring->size() != ringSize)
        return;
    const int s = ring->wrap(frame.index);
    const SpectralPeak* peaks = frame.peaks.data();
    const int peakCount = std::min(static_cast<int>(frame.peaks.size()), peakCapacity);

    for (int i = 0; i < pool.inUseCount; ++i)
        ++trackAt(i).age;

    // Walks backwards because release shifts later positions down; the positions still to visit
    // keep their tracks.
    for (int i = pool.inUseCount - 1; i >= 0; --i)
    {
        Track& t = trackAt(i);
        if (t.endAge == -1)
            continue;
        // E.g. look-ahead 2 and endAge 10: ended slots are written at ages 11 and 12, and the
        // track is released at age 13.
        if (t.age - t.endAge > lookAheadFrames)
            release(i);
        else
            writeEmptySlot(t, s, trackSlotEnded);
    }

    // Job 1: the candidates, kept only while they are peaks of this frame in ascending order with
    // a finite frequency (a track must have one to be sorted and smoothed).
    job1.listCount = 0;
    const int readable = std::clamp(count, 0, std::min(candidateCapacity, candidates.getSize()));
    for (int k = 0; k < readable; ++k)
    {
        const int p = candidates[k];
        // Keeps only strictly rising indices, so {4, 2, 4, 7} becomes {4, 7}, with no duplicates.
        if (p >= 0 && p < peakCount && (job1.listCount == 0 || p > job1.list[job1.listCount - 1]) &&
            std::isfinite(peaks[p].frequency))
            job1.list[job1.listCount++] = p;
    }
    match(job1, frame, s, isAlive);

    for (int r = 0; r < job1.resultCount; ++r)
    {
        Track& t = trackAt(job1.resultTracks[r]);
        const int p = job1.resultPeaks[r];
        writeSlot(t, s, p, peaks[p].frequency, peaks[p].magnitude, trackSlotMatched);
        // A match ends any gap the track was in.
        t.gapStart = -1;
    }

    // Results come in position order, so one walk finds the unmatched tracks.
    int held = 0; // tracks in a gap after the walk
    // r advances alongside i, since match appends results in ascending position.
    for (int i = 0, r = 0; i < pool.inUseCount; ++i)
    {
        while (r < job1.resultCount && job1.resultTracks[r] < i)
            ++r;
        Track& t = trackAt(i);
        if (t.endAge != -1 || (r < job1.resultCount && job1.resultTracks[r] == i))
            continue;
        // E.g. holdFrames 3 and a gap starting at age 5: the track is held at ages 5, 6 and 7, and
        // at age 8 it ends, because 8 - 5 is not below 3.
        if (holdFrames == 0)
        {
            writeEmptySlot(t, s, trackSlotEnded);
            t.endAge = t.age;
        }
        else if (t.gapStart == -1)
        {
            writeEmptySlot(t, s, trackSlotHeld);
            t.gapStart = t.age;
            ++held;
        }
        else if (t.age - t.gapStart < holdFrames)
        {
            writeEmptySlot(t, s, trackSlotHeld);
            ++held;
        }
        else
        {
            writeEmptySlot(t, s, trackSlotEnded);
            t.endAge = t.age;
        }
    }

    // Job 2: every other peak, for the tracks in a gap; a frame without such a track (the usual
    // case) skips the list, which spans nearly every peak.
    job2.listCount = held > 0 ? listOthers(job1.list.getData(), job1.listCount, peakCount, job2.list.getData()) : 0;
    match(job2, frame, s, isInGap);

    for (int r = 0; r < job2.resultCount; ++r)
    {
        const int p = job2.resultPeaks[r];
        writeSlot(trackAt(job2.resultTracks[r]), s, p, peaks[p].frequency, peaks[p].magnitude, trackSlotContinued);
    }

    for (int i = 0; i < pool.inUseCount; ++i)
    {
        Track& t = trackAt(i);
        if (t.slotState[s] != trackSlotMatched && t.slotState[s] != trackSlotContinued)
            continue;
        const float f = t.trackFrequency[s];
        // Roughly growth += (f - predicted) / last. E.g. a start at 200 Hz, then 200 Hz, then 202
        // Hz: the first match keeps growth at 1 because last is 0; the second gives growth of
        // about 1.01 and predicted of about 204.02.
        t.growth = t.growth + (f - t.predicted) * t.lastFrequency / (t.lastFrequency * t.lastFrequency + growthGuard);
        t.lastFrequency = f;
        t.predicted = t.growth * f;
    }

    int newCount = 0;
    // Candidates that no track took become new-track starts, in list order.
    for (int k = 0; k < job1.listCount; ++k)
    {
        const int p = job1.list[k];
        const int* const matched = job1.resultPeaks.getData();
        if (std::find(matched, matched + job1.resultCount, p) == matched + job1.resultCount)
            newCandidates[newCount++] = p;
    }
    // Stops once the pool is full; later candidates start nothing.
    for (int k = 0; k < newCount && pool.inUseCount < trackCapacity; ++k)
        startTrack(peaks[newCandidates[k]], newCandidates[k], s);
}

void PartialTracker::match(MatchJob& job, const AnalysisFrame& frame, int slot, Predicate eligible) noexcept
{
    job.resultCount = 0;
    // With nothing to match or no track in use, the result list stays empty.
    if (job.listCount == 0 || pool.inUseCount == 0)
        return;
    MatchContext context{};
    context.peaks = frame.peaks.data();
    context.list = job.list.getData();
    context.listCount = job.listCount;
    // The previous frame's slot holds the magnitude that the cost compares against.
    context.previousSlot = ring->wrap(slot - 1);
    context.tolerance = tolerance;
    // The search treats the last list entry's frequency as the top: a window starting above it is
    // skipped.
    context.lastFrequency = context.peaks[context.list[job.listCount - 1]].frequency;
    context.cursor = 0;
    for (int i = 0; i < pool.inUseCount; ++i)
    {
        assigned[i] = -1;
        cost[i] = noCost;
    }

    // Eligible tracks search in position order, all moving one cursor that a search may step back.
    for (int i = 0; i < pool.inUseCount; ++i)
        if (eligible(trackAt(i)))
            assign(i, context);

    // Results come out in ascending position, which the caller's walk in update relies on.
    for (int i = 0; i < pool.inUseCount; ++i)
    {
        if (assigned[i] == -1)
            continue;
        job.resultTracks[job.resultCount] = i;
        job.resultPeaks[job.resultCount] = job.list[assigned[i]];
        ++job.resultCount;
    }
}

// The search of one track; a track displaced from its candidate searches again at once, from where
// the shared cursor stands, and the interrupted search then goes on one entry further. The
// interrupted searches wait on searchStack; should it ever be full, the displaced track stays
// unmatched in this frame.
void PartialTracker::assign(int position, MatchContext& context) noexcept
{
    const int stackCapacity = searchStack.getSize();
    int depth = 0;
    searchStack[depth++] = position;
    bool resuming = false;
    while (depth > 0)
    {
        const int i = searchStack[depth - 1];
        const Track& t = trackAt(i);
        const float p = t.predicted;
        // E.g. tolerance 0.0293 and predicted 200 Hz give a window of about 194.1 .. 205.9 Hz,
        // both edges capped at topHz.
        const float lo = std::min((1.0f - context.tolerance) * p, topHz);
        const float hi = std::min((1.0f + context.tolerance) * p, topHz);
        const float previousMagnitude = t.trackMagnitude[context.previousSlot];

        // A search that resumes after the one above it has finished continues one entry past where
        // that search left the cursor.
        if (resuming)
        {
            ++context.cursor;
        }
        else
        {
            if (lo > context.lastFrequency)
            {
                --depth;
                resuming = true;
                continue;
            }
            // Steps back until the entry is at or below lo, or the cursor reaches 0, so the scan
            // starts at the window's lower edge.
            while (context.cursor > 0 && context.peaks[context.list[context.cursor]].frequency > lo)
                --context.cursor;
        }

        bool interrupted = false;
        bool passedWindow = false;
        while (context.cursor < context.listCount)
        {
            const SpectralPeak& peak = context.peaks[context.list[context.cursor]];
            const float f = peak.frequency;
            if (f >= lo)
            {
                if (f > hi)
                {
                    passedWindow = true;
                    break;
                }
                // Cost is the magnitude change times the distance from the prediction, so an exact
                // match on either gives 0.
                const float c = std::fabs(peak.magnitude - previousMagnitude) * std::fabs(f - p);
                if (c < cost[i])
                {
                    const int* const first = assigned.getData();
                    const int* const holder = std::find(first, first + pool.inUseCount, context.cursor);
                    const int j = holder == first + pool.inUseCount ? -1 : static_cast<int>(holder - first);
                    if (j == -1)
                    {
                        cost[i] = c;
                        assigned[i] = context.cursor;
                    }
                    else if (c < cost[j])
                    {
                        cost[j] = noCost;
                        assigned[j] = -1;
                        cost[i] = c;
                        assigned[i] = context.cursor;
                        if (depth < stackCapacity)
                        {
                            searchStack[depth++] = j;
                            interrupted = true;
                            break;
                        }
                    }
                }
            }
            ++context.cursor;
        }
        if (interrupted)
        {
            resuming = false;
            continue;
        }
        if (!passedWindow)
            context.cursor = context.listCount - 1;
        --depth;
        resuming = true;
    }
}

void PartialTracker::release(int position) noexcept
{
    const auto found = pool.indexOf.find(&trackAt(position));
    if (found != pool.indexOf.end())
        pool.entries[found->second].inUse = false;
    // Closes the gap in the order, so the tracks after it move down one position and keep their
    // order.
    for (int k = position; k + 1 < pool.inUseCount; ++k)
        pool.inUseOrder[k] = pool.inUseOrder[k + 1];
    --pool.inUseCount;
}

void PartialTracker::startTrack(const SpectralPeak& peak, int peakIndex, int slot) noexcept
{
    int e = 0;
    // Takes the first free entry; if every entry is in use, no track starts.
    while (e < pool.size && pool.entries[e].inUse)
        ++e;
    if (e == pool.size)
        return;
    pool.entries[e].inUse = true;
    pool.inUseOrder[pool.inUseCount++] = e;

    Track& t = pool.entries[e].track;
    t.age = 0;
    t.gapStart = -1;
    t.endAge = -1;
    t.predicted = peak.frequency;
    t.growth = 1.0f;
    t.lastFrequency = 0.0f;
    // Clears every slot so the entry's earlier history cannot show through in the new track.
    for (int k = 0; k < ringSize; ++k)
    {
        writeEmptySlot(t, k, trackSlotNone);
        t.smoothedRatio[k] = 0.0f;
    }
    // lastFrequency is 0 here, so the track's first growth update leaves growth at 1.
    writeSlot(t, slot, peakIndex, peak.frequency, peak.magnitude, trackSlotMatched);
}
