#pragma once

// Element blocks and object records of the engine's containers, all through the allocation hooks.
//
// Float blocks come from the vector table's allocFloats (the processor level's alignment), every
// other element type and every record from tvrfAlloc at alignment 8. Blocks come back
// value-initialised, which is all-zero for the engine's arithmetic types and records.
// Exhaustion, a negative count or a byte size that does not fit the hooks' int throws
// std::bad_alloc, the only exception that leaves the signal-processing code.
// Allocating is for set-up only; freeing a null block does nothing. Any thread.

#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/VectorTable.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace engineMemory
{
inline constexpr int recordAlignment = 8;

// Bytes for count elements of elementSize bytes, checked against the hooks' int.
inline int byteSize(long long count, std::size_t elementSize)
{
    const long long bytes = count * static_cast<long long>(elementSize); // count < 2^31, size small
    if (count < 0 || bytes > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(bytes);
}

// Storage for objects of a class that routes its operator new / new[] through the hooks.
inline void* allocateBytes(std::size_t bytes)
{
    if (bytes > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    return tvrfAlloc(static_cast<int>(bytes), recordAlignment);
}

template <typename T>
T* allocateElements(int count)
{
    static_assert(std::is_trivially_destructible_v<T> && std::is_nothrow_default_constructible_v<T>,
                  "element blocks are released without running destructors");
    static_assert(alignof(T) <= recordAlignment);
    T* block = nullptr;
    if constexpr (std::is_same_v<T, float>)
    {
        byteSize(count, sizeof(float)); // allocFloats multiplies in int
        block = tvrfTable().allocFloats(count);
    }
    else
    {
        block = static_cast<T*>(tvrfAlloc(byteSize(count, sizeof(T)), recordAlignment));
    }
    std::uninitialized_value_construct_n(block, count);
    return block;
}

// Releases a block of allocateElements and sets the caller's pointer to null.
template <typename T>
void freeElements(T*& block) noexcept
{
    if constexpr (std::is_same_v<T, float>)
    {
        // Views own nothing: no table call for them.
        if (block != nullptr)
            tvrfTable().freeFloats(&block);
    }
    else
    {
        if (block != nullptr)
            tvrfFree(block);
        block = nullptr;
    }
}
} // namespace engineMemory
