#pragma once

// Links the fundamental candidates of consecutive analysis frames into partial tracks. Each track
// predicts its next frequency from its last two matches; candidates go to tracks by a greedy
// matching with displacement that minimises |delta magnitude| * |delta frequency| inside a
// tolerance in cents; an unmatched track holds for holdFrames frames (continued, where possible, by
// a peak that is not a candidate), then ends, and is released lookAheadFrames + 1 frames after its
// end so that the look-ahead smoothing can still read it.
//
// Every track keeps one entry per analysis-ring slot (indexed by the frame's index), so a track's
// history reaches back A frames.
//
// Sizes: a frame's peaks beyond peakCapacity are ignored; of the candidates (peak indices, ascending)
// at most candidateCapacity are read, and an index that is not a peak of the frame, not above the
// previous one or of a peak without a finite frequency is skipped. Peaks must be sorted by
// frequency, as the analyser leaves them. At most trackCapacity tracks live at once; a candidate that finds the pool
// full starts no track.
// Allocation: init allocates everything (std::bad_alloc); update allocates nothing and never throws.
// Thread: one at a time; the ring must outlive the tracker.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/AnalysisRing.h"
#include "dsp/engine/containers/EngineMemory.h"
#include "dsp/engine/containers/Vector.h"

#include <cstddef>
#include <map>
#include <memory>

enum TrackSlotState : int
{
    trackSlotNone = 0,      // before the track was created
    trackSlotMatched = 1,   // matched to a fundamental candidate
    trackSlotHeld = 2,      // no match, in a gap
    trackSlotContinued = 3, // matched to another peak during a gap
    trackSlotEnded = 4,
};

struct Track
{
    int age = 0;            // frames since creation, 0 in its first frame
    int gapStart = -1;      // age at which the current gap began, -1 outside a gap
    int endAge = -1;        // age at which the track ended, -1 while alive
    float predicted = 0.0f; // frequency expected in the next frame, Hz
    // Per analysis-ring slot:
    Vector<int> peakIndex;        // matched peak, -1 none
    Vector<float> trackFrequency; // Hz, 0 none
    Vector<float> trackMagnitude;
    Vector<int> slotState;       // TrackSlotState
    Vector<float> smoothedRatio; // written by the track smoother
    float lastFrequency = 0.0f;  // frequency of the last matched frame, 0 at creation
    float growth = 1.0f;         // frequency ratio of the last two matched frames
    bool arraysAllocated = false;
};

class PartialTracker
{
public:
    struct Config
    {
        int candidateCapacity = 0;
        int peakCapacity = 0;
        int trackCapacity = 0;
    };

    // Sizes every table for the ring's A slots and empties the pool. False, with nothing changed,
    // for a negative capacity or a ring without entries.
    bool init(const Config& config, const AnalysisRing& ring);

    // One frame (the ring's newest, frame.index its slot) and its fundamental candidates. Does
    // nothing before a successful init or once the ring has changed its size.
    void update(const AnalysisFrame& frame, const Vector<int>& candidates, int count) noexcept;

    void setHoldFrames(int frames) noexcept; // below 0 counts as 0: tracks end at once
    void setToleranceCents(float cents) noexcept { tolerance = toleranceFor(cents); }
    void setLookAheadFrames(int frames) noexcept; // below 0 counts as 0
    void setTopHz(float hz) noexcept { topHz = hz; }

    // Tracks in use by position, 0 the oldest; positions shift down when a track is released.
    int inUseCount() const noexcept { return pool.inUseCount; }
    Track& trackAt(int position) noexcept { return pool.entries[pool.inUseOrder[position]].track; }
    const Track& trackAt(int position) const noexcept { return pool.entries[pool.inUseOrder[position]].track; }
    int getTrackCapacity() const noexcept { return trackCapacity; }

private:
    struct PoolEntry
    {
        bool inUse = false;
        Track track;

        static void* operator new[](std::size_t bytes) { return engineMemory::allocateBytes(bytes); }
        static void operator delete[](void* block) noexcept { tvrfFree(block); }
    };

    struct Pool
    {
        int size = 0;
        int inUseCount = 0;
        std::unique_ptr<PoolEntry[]> entries;
        Vector<int> inUseOrder;              // entry indices of the tracks in use, oldest first
        std::map<const Track*, int> indexOf; // built at init, only looked up afterwards
    };

    struct MatchJob
    {
        Vector<int> list; // candidate peak indices, ascending by frequency
        int listCount = 0;
        Vector<int> resultTracks; // positions in inUseOrder
        Vector<int> resultPeaks;
        int resultCount = 0;
    };

    struct MatchContext
    {
        const SpectralPeak* peaks;
        const int* list;
        int listCount;
        int previousSlot;
        float tolerance;
        float lastFrequency; // of the list's last entry
        int cursor;          // shared by every search of one match
    };

    using Predicate = bool (*)(const Track&);

    void match(MatchJob& job, const AnalysisFrame& frame, int slot, Predicate eligible) noexcept;
    void assign(int position, MatchContext& context) noexcept;
    void release(int position) noexcept;
    void startTrack(const SpectralPeak& peak, int peakIndex, int slot) noexcept;
    // A window of +-cents as a share of the predicted frequency: 2^(cents / 1200) - 1.
    static float toleranceFor(float cents) noexcept;

    int candidateCapacity = 0;
    int peakCapacity = 0;
    int trackCapacity = 0;
    int ringSize = 0;
    int holdFrames = 0;
    float tolerance = toleranceFor(50.0f); // worked out when set, not per match
    int lookAheadFrames = 0;
    float topHz = 1000.0f;
    const AnalysisRing* ring = nullptr;
    Pool pool;
    Vector<int> newCandidates;
    MatchJob job1; // fundamental candidates, for alive tracks
    MatchJob job2; // the other peaks, for tracks in a gap
    // Per position in inUseOrder during a match.
    Vector<int> assigned; // list entry, -1 none
    Vector<float> cost;
    // Tracks whose search a displacement interrupted, innermost last.
    Vector<int> searchStack;
};
