#pragma once

// Base of the key detector's objects: their records come from the allocation hooks like every other
// block of the signal-processing code, so a failing hook reaches them as std::bad_alloc too.

#include "dsp/engine/containers/EngineMemory.h"

#include <cstddef>

namespace tvrtKeRoN
{
struct HookAllocated
{
    static void* operator new(std::size_t bytes) { return engineMemory::allocateBytes(bytes); }
    static void operator delete(void* block) noexcept { tvrfFree(block); }
};
} // namespace tvrtKeRoN
