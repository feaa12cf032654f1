#pragma once

// The engine's analysis frames: a fixed set of entries that the analyser fills, one per hop, and
// the resynthesiser hands back when a frame leaves its ring. A frame taken on one hop comes back
// A hops later (A = L + R, the analysis ring length), after that hop's own frame has been taken,
// so A + 1 entries never run dry.
//
// Allocation: init allocates (std::bad_alloc propagates; the pool is then empty). A re-init with
// the same entry count and frame sizes, and reset, allocate nothing: they free every entry and
// clear every frame. acquire and release allocate nothing and never throw. Thread: one at a time.

#include "dsp/engine/AnalysisFrame.h"

#include <memory>

class AnalysisFramePool
{
public:
    // size entries, each frame sized for an fftSize-point FFT, peakCapacity peaks and channels
    // channels, all free. False, with an empty pool, for size < 1 or frame sizes that
    // AnalysisFrame::init refuses.
    bool init(int size, int fftSize, int peakCapacity, int channels);

    // Frees every entry and clears every frame, keeping the sizes of the last successful init.
    void reset() noexcept;

    // The lowest free entry's frame, now in use; null when every entry is in use.
    AnalysisFrame* acquire() noexcept;

    // Frees the entry that holds frame. False when frame is not one of this pool's.
    bool release(const AnalysisFrame* frame) noexcept;

    int getSize() const noexcept { return size; }
    int getInUse() const noexcept;

private:
    struct Entry
    {
        bool inUse = false;
        AnalysisFrame frame;

        static void* operator new[](std::size_t bytes);
        static void operator delete[](void* block) noexcept;
    };

    void clear() noexcept;

    int size = 0;
    int fftSize = 0;
    int peakCapacity = 0;
    int channels = 0;
    std::unique_ptr<Entry[]> entries;
};
