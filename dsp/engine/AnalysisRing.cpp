/*
 * Holds frame pointers in a fixed-size ring that push advances by one slot per call, and wrap maps
 * any int index into that ring.
 */
#include "dsp/engine/AnalysisRing.h"

#include "dsp/engine/containers/EngineMemory.h"

AnalysisRing::~AnalysisRing()
{
    engineMemory::freeElements(ring);
}

bool AnalysisRing::init(int ringSizeIn)
{
    if (ringSizeIn < 1)
        return false;
    if (ring == nullptr || ringSize != ringSizeIn)
    {
        engineMemory::freeElements(ring);
        // Reset before allocating, so a throw leaves a zero-sized ring that push and at refuse.
        ringSize = 0;
        ringIndex = -1;
        ring = engineMemory::allocateElements<AnalysisFrame*>(ringSizeIn);
        ringSize = ringSizeIn;
    }
    clear();
    return true;
}

void AnalysisRing::clear() noexcept
{
    for (int i = 0; i < ringSize; ++i)
        ring[i] = nullptr;
    ringIndex = -1;
}

int AnalysisRing::push(AnalysisFrame& frame) noexcept
{
    if (ringSize < 1)
        return -1;
    ringIndex = ringIndex + 1 == ringSize ? 0 : ringIndex + 1;
    ring[ringIndex] = &frame;
    return ringIndex;
}

int AnalysisRing::wrap(int i) const noexcept
{
    if (ringSize < 1)
        return 0;
    // The % result takes the sign of i, so -1 gives -1, which is lifted to A - 1.
    const int r = i % ringSize;
    return r < 0 ? r + ringSize : r;
}

AnalysisFrame* AnalysisRing::at(int i) const noexcept
{
    return ringSize < 1 ? nullptr : ring[wrap(i)];
}
