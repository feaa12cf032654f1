/*
 * Records, for each bin, the ring slot of its last steady frame. It also finds, over a range of
 * bins, the one whose steady frame is oldest relative to a given slot, with ages counted modulo
 * the ring size.
 */
#include "dsp/engine/SteadyHistory.h"

#include <algorithm>

void SteadyHistory::init(int bins)
{
    lastSteady.allocate(bins);
}

void SteadyHistory::mark(int first, int last, int slot) noexcept
{
    // last is inclusive, hence the + 1. The range is not clamped here, so it must lie inside the
    // spectrum.
    std::fill(lastSteady.getData() + first, lastSteady.getData() + last + 1, slot);
}

SteadyHistory::Oldest SteadyHistory::oldest(int first, int last, int slot, int ringSize) const noexcept
{
    const int bins = lastSteady.getSize();
    int bestAge = -1;
    int bestSlot = 0;
    for (int b = std::max(first, 0); b <= std::min(last, bins - 1); ++b)
    {
        // A stored slot above the current one has wrapped: with slot 2, stored 38 and ring 40, the
        // age is -36 + 40 = 4.
        int age = slot - lastSteady[b];
        if (age < 0)
            age += ringSize;
        // Strict > keeps the lowest bin among equal ages. An empty range returns age -1 and slot
        // 0.
        if (age > bestAge)
        {
            bestAge = age;
            bestSlot = lastSteady[b];
        }
    }
    return {bestAge, bestSlot};
}
