#pragma once

// TransientDetector: the attack and release states of a frame's peak regions.
//
// A peak is flagged when the energy of its region sits late in the frame: with T the sum of the
// time-reassignment values (TimeReassignment) and E the sum of squared magnitudes over the
// region, -T/E < threshold (threshold in [-1, 0]; E = 0 never flags). A region more than 60 dB
// below the frame's most energetic one is never flagged. When at least `half` = windowLength / 2
// regions are not that far below, the flags of all peaks, in frequency order, go to a majority vote:
// the vote window of windowLength entries takes the first `half` flags, then one flag per output
// from flag half - 1 on (so that flag enters twice), and output j is set when at least `half`
// entries are set; the last `half` peaks end unflagged. Before each vote the first zeroCount
// entries of the window are cleared (all of them unless setTransientWindow asks for fewer); the
// count starts from the new flags. Each region then steps its state machine, carried from frame to
// frame through the bin states at its peak bin:
//     steady (or 0) --flagged--> attack --not flagged--> release
//     release --more than holdFrames frames since the region's last change--> steady.
// The analysis-ring index of each change is kept per bin, so the hold counts ring slots modulo
// the ring size.
//
// Allocation: init allocates (std::bad_alloc); the setters and classify allocate nothing and never
// throw. Thread: one at a time. The per-bin change history persists until the next init.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/RegionTiming.h"
#include "dsp/engine/containers/Vector.h"

class TransientDetector
{
public:
    // Sizes the detector for frames of `bins` bins and up to peakCapacity peaks in a ring of
    // ringSize frames, with a vote window of windowLength flags. False, with nothing changed,
    // unless bins, peakCapacity and ringSize are at least 1 and windowLength at least 2.
    bool init(int bins, int peakCapacity, int ringSize, int windowLength);

    void setThreshold(float t) noexcept { threshold = t; }
    void setHoldFrames(int frames) noexcept { holdFrames = frames; }
    // How many vote-window entries are cleared before each vote pass; at most the window length
    // (more would write past it), at least 0.
    void setTransientWindow(int n) noexcept;

    // Classifies frame's peaks (sorted by frequency, regions from the peak picker) against the
    // previous frame's bin states; timing gives the regions' time sums. Sets each peak's state and
    // stateChanged and the frame's bin states. At most peakCapacity peaks are read; the frame's
    // bins must match init. The regions must cover every bin once, as the picker's do (a bin left
    // out of them may be set steady).
    void classify(AnalysisFrame& frame, const AnalysisFrame& previous, const RegionTiming& timing) noexcept;

private:
    struct Energies
    {
        float loudest;   // the highest region energy
        int summedCount; // the regions whose energy was summed, listed first in peakList
    };
    struct Judgement
    {
        int audible; // regions not far below the loudest
        int flagged; // of them, those whose energy sits late
    };
    struct Steps
    {
        int notSteady; // regions whose new state is not steady, listed first in peakList
        bool allKnown; // every previous state lay in 0 .. 3
    };

    // classify's phases, in order, each inlined into it as the one body they were: called as
    // functions they cost the detector a quarter more instructions (the energy pass loses its
    // specialisation on skipQuiet, and every region's state step becomes a call).
    // The energy of each region (0 for one proven far below the loudest).
    [[gnu::always_inline]] inline Energies sumRegionEnergies(const AnalysisFrame& frame, int peakCount) noexcept;
    // One pass of it; with skipQuiet the regions that markLoudBlocks proves quiet are not summed.
    [[gnu::always_inline]] inline Energies sumEnergies(const AnalysisFrame& frame, int peakCount,
                                                       bool skipQuiet) noexcept;
    // Each region flagged or not by where its energy sits in time.
    [[gnu::always_inline]] inline Judgement judge(const AnalysisFrame& frame, int peakCount, const Energies& energies,
                                                  const RegionTiming& timing) noexcept;
    // The flags smoothed by a majority vote; flagged: how many of the peakCount flags are set.
    void vote(int peakCount, int flagged) noexcept;
    // Each region's state machine, one step from the previous frame's state at its peak bin.
    [[gnu::always_inline]] inline Steps stepStates(AnalysisFrame& frame, const AnalysisFrame& previous,
                                                   int peakCount) noexcept;
    [[gnu::always_inline]] inline int nextState(int s, bool flagged, int bin, int index) const noexcept;
    // The frame's bin states from its regions' new states.
    [[gnu::always_inline]] inline void writeBinStates(AnalysisFrame& frame, const AnalysisFrame& previous,
                                                      int peakCount, const Steps& steps) noexcept;
    // Most regions of a frame lie far below the loudest and need no sums: with m the magnitudes,
    // finds the highest squared magnitude of each block of blockBins bins and counts the blocks
    // that could hold a bin of an audible region. Returns the highest squared magnitude of all,
    // or 0, with nothing to skip by, when m holds NaN or infinities or the frame is near silence.
    float markLoudBlocks(const float* m) noexcept;
    static constexpr int blockBins = 8;
    static constexpr int quietRegionBins = 64; // the widest region that may be skipped

    int bins = 0;
    int peakCapacity = 0;
    int ringSize = 0;
    int zeroCount = 0;
    float threshold = 0.0f;
    int holdFrames = 0;
    int filterLength = 0;
    Vector<bool> voteWindow;      // filterLength flags, oldest first
    Vector<bool> voteSequence;    // vote's scratch: filterLength + peakCapacity flags
    int half = 0;                 // filterLength / 2: votes needed, and the shortest list that is filtered
    Vector<bool> flags;           // per peak
    Vector<float> energy;         // per peak: its region's energy
    Vector<int> peakList;         // classify's scratch: the peaks whose energy was summed, later those not steady
    Vector<int> lastChange;       // per bin: ring index of the frame of its last state change
    Vector<float> blockTop;       // per block of bins: its highest squared magnitude
    Vector<int> loudBlocksBefore; // per block: how many blocks below it are loud
};
