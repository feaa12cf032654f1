#pragma once

// The analyser's ring of its last A analysis frames, newest at ringIndex (-1 while empty). The
// ring holds pointers only: the engine's frame pool owns the frames. The partial tracker and the
// track smoother read it; the analyser pushes one frame per hop.
//
// Slot indices wrap into 0 .. A-1 (for i in -A .. 2A-1 that is i + A below 0 and i - A from A up;
// any other int wraps the same way, so no index reaches outside the ring).
// Allocation: init throws std::bad_alloc; nothing else allocates or throws. Thread: one at a time.

struct AnalysisFrame;

class AnalysisRing
{
public:
    AnalysisRing() noexcept = default;
    ~AnalysisRing();
    AnalysisRing(const AnalysisRing&) = delete;
    AnalysisRing& operator=(const AnalysisRing&) = delete;

    // A null entries, empty; allocates only when the ring has no entries yet or another size.
    // False, with nothing changed, for A < 1.
    bool init(int ringSize);

    // Every entry null, ringIndex -1.
    void clear() noexcept;

    // The next slot takes frame; returns the slot, which the caller records where it needs it (the
    // analyser in frame.index). The frame is not touched. Does nothing and returns -1 when the ring
    // has no entries.
    int push(AnalysisFrame& frame) noexcept;

    int wrap(int i) const noexcept;

    // The frame in slot wrap(i), null when that slot is empty or the ring has no entries.
    AnalysisFrame* at(int i) const noexcept;

    int newestIndex() const noexcept { return ringIndex; }
    int size() const noexcept { return ringSize; }
    bool empty() const noexcept { return ringIndex < 0; }

private:
    int ringSize = 0;
    int ringIndex = -1;
    AnalysisFrame** ring = nullptr;
};
