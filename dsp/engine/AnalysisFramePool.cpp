/*
 * Keeps a fixed array of entries, each a frame with an in-use flag. init sizes the array and every
 * frame through AnalysisFrame::init, acquire hands out the lowest free entry, and release maps a
 * frame pointer back to its entry by address. Entry arrays come from engineMemory::allocateBytes
 * and go back through tvrfFree. A failed init leaves the pool empty.
 */
#include "dsp/engine/AnalysisFramePool.h"

#include "dsp/engine/containers/EngineMemory.h"

#include <cstdint>
#include <new>

void* AnalysisFramePool::Entry::operator new[](std::size_t bytes)
{
    return engineMemory::allocateBytes(bytes);
}

void AnalysisFramePool::Entry::operator delete[](void* block) noexcept
{
    tvrfFree(block);
}

bool AnalysisFramePool::init(int sizeIn, int fftSizeIn, int peakCapacityIn, int channelsIn)
{
    if (sizeIn < 1)
    {
        clear();
        return false;
    }
    try
    {
        // A new array only when the entry count changes or none exists; otherwise the frames keep
        // their buffers and their init only clears them.
        if (sizeIn != size || entries == nullptr)
        {
            clear();
            entries.reset(new Entry[static_cast<std::size_t>(sizeIn)]);
            size = sizeIn;
        }
        for (int i = 0; i < size; ++i)
        {
            entries[i].inUse = false;
            if (!entries[i].frame.init(fftSizeIn, peakCapacityIn, channelsIn))
            {
                clear();
                return false;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // A throw from a frame's init can leave frames of mixed sizes, so the pool is emptied
        // before the exception propagates.
        clear();
        throw;
    }
    // Recorded only after every frame succeeded, for reset to reuse.
    fftSize = fftSizeIn;
    peakCapacity = peakCapacityIn;
    channels = channelsIn;
    return true;
}

void AnalysisFramePool::reset() noexcept
{
    // Same sizes as before: AnalysisFrame::init only clears, so nothing allocates or throws.
    for (int i = 0; i < size; ++i)
    {
        entries[i].inUse = false;
        entries[i].frame.init(fftSize, peakCapacity, channels);
    }
}

AnalysisFrame* AnalysisFramePool::acquire() noexcept
{
    for (int i = 0; i < size; ++i)
    {
        if (!entries[i].inUse)
        {
            entries[i].inUse = true;
            return &entries[i].frame;
        }
    }
    return nullptr;
}

bool AnalysisFramePool::release(const AnalysisFrame* frame) noexcept
{
    // The entries are one array: a frame's offset from the first frame names its entry, and the
    // entry must then hold that very frame (a foreign address lands elsewhere or outside).
    if (entries == nullptr)
        return false;
    const auto first = reinterpret_cast<std::uintptr_t>(&entries[0].frame);
    const auto at = reinterpret_cast<std::uintptr_t>(frame);
    if (at < first)
        return false;
    // Say sizeof(Entry) is 100 and first is 1000: frame 1200 gives i = 2, while 1250 also gives 2
    // but fails the address test below.
    const std::uintptr_t i = (at - first) / sizeof(Entry);
    if (i >= static_cast<std::uintptr_t>(size) || &entries[i].frame != frame)
        return false;
    entries[i].inUse = false;
    return true;
}

int AnalysisFramePool::getInUse() const noexcept
{
    int count = 0;
    for (int i = 0; i < size; ++i)
        count += entries[i].inUse ? 1 : 0;
    return count;
}

void AnalysisFramePool::clear() noexcept
{
    entries.reset();
    size = 0;
}
