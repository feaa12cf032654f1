#pragma once

// Counts the heap allocations that the calling thread makes while a ScopedAllocationCount lives:
// every form of global operator new and every tvrfAlloc. Proves that processing allocates nothing
// once it has been set up. Other threads are not counted. Not nestable.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();
    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

    int count() const noexcept { return allocations; }

    // Called by the replaced allocation functions.
    static void record() noexcept;

private:
    int allocations = 0;
    void* (*previousHook)(int, int);
};
