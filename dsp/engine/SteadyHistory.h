#pragma once

// SteadyHistory: for every bin, the ring slot of the last frame in which it lay in a steady region,
// from which regions in attack or release are rebuilt. Slots count modulo the ring size R, so an
// age lies in 0 .. R - 1. Every bin starts at slot 0.
//
// Allocation: init allocates (std::bad_alloc); nothing else allocates or throws. Thread: one at a
// time.

#include "dsp/engine/containers/Vector.h"

class SteadyHistory
{
public:
    struct Oldest
    {
        int age;  // frames since, -1 for an empty range
        int slot; // ring slot of that frame
    };

    void init(int bins);

    // Bins first .. last (0 <= first, last < bins) were steady in the frame at slot.
    void mark(int first, int last, int slot) noexcept;

    // The bin of first .. last (clamped into the spectrum) whose steady frame lies furthest back
    // from slot, in a ring of ringSize: the lowest such bin's age and slot.
    Oldest oldest(int first, int last, int slot, int ringSize) const noexcept;

private:
    Vector<int> lastSteady;
};
