#pragma once

// Vector<T>: a counted array of reals, integers or flags (T = float, int, bool), and
// Vector<T>::Section, a view of part of another vector that owns nothing.
//
// Allocation: allocate (floats through the vector table's allocFloats, other types through
// tvrfAlloc at alignment 8) throws std::bad_alloc; every other operation allocates nothing and
// never throws. Arrays of vectors made with new[] take their storage from the allocation hooks too,
// and delete[] destroys every element before the block goes back.
// A section is valid while the vector it views keeps its block; it is not bounds-checked.
// Thread: one at a time per vector.

#include "dsp/engine/containers/EngineMemory.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

template <typename T>
class Vector
{
public:
    class Section;

    Vector() noexcept = default;
    ~Vector() { release(); }
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    // Frees an owned block, then owns n zeroed elements (empty for n <= 0).
    void allocate(int n)
    {
        release();
        if (n <= 0)
            return;
        data = engineMemory::allocateElements<T>(n);
        owned = true;
        size = n;
    }

    // Frees an owned block; empty afterwards.
    void release() noexcept
    {
        if (owned)
            engineMemory::freeElements(data);
        data = nullptr;
        size = 0;
        owned = false;
    }

    // Points this vector at n elements it does not own (an owned block is freed first).
    void view(T* at, int n) noexcept
    {
        release();
        data = at;
        size = n;
    }

    void fill(T value) noexcept { std::fill_n(data, size, value); }

    // Element copies of the first min(size, other size) elements; no overlap.
    void copyFrom(const Vector& other) noexcept { std::copy_n(other.data, std::min(size, other.size), data); }

    Section section(int start, int length) noexcept { return Section(*this, start, length); }

    int getSize() const noexcept { return size; }
    T* getData() noexcept { return data; }
    const T* getData() const noexcept { return data; }
    bool isOwner() const noexcept { return owned; }
    T& operator[](int i) noexcept { return data[i]; }
    const T& operator[](int i) const noexcept { return data[i]; }

    static void* operator new[](std::size_t bytes) { return engineMemory::allocateBytes(bytes); }
    static void operator delete[](void* block) noexcept { tvrfFree(block); }

protected:
    int size = 0;
    T* data = nullptr;
    bool owned = false;
};

template <typename T>
class Vector<T>::Section : public Vector<T>
{
public:
    // length elements of of from element start.
    Section(Vector& of, int start, int length) noexcept
    {
        assert(start >= 0 && length >= 0 && start + length <= of.size);
        this->data = of.data + start;
        this->size = length;
    }
    virtual ~Section() = default;

    void allocate(int) = delete; // a view never owns
};
