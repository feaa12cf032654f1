/*
 * Counts one thread's heap allocations while a ScopedAllocationCount lives, by two paths that both
 * end in record. The replaced global operator new forms go through allocate. The constructor also
 * swaps tvrfAllocHook for countingHook, which counts and then passes the request on to the hook
 * that was installed before. record bumps only the counter that the thread-local pointer names, so
 * other threads, and any time with no live counter, go uncounted. Every delete form frees with
 * std::free, which matches both malloc and posix_memalign.
 */
#include "tests/support/AllocationCounter.h"

#include "dsp/vector/platform/AllocHooks.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so a counter built on one thread never sees another thread's allocations.
thread_local ScopedAllocationCount* active = nullptr;
// The hook that was in place when the counter was built; countingHook forwards every request to
// it.
void* (*forwardHook)(int, int) = nullptr;

void* countingHook(int size, int alignment)
{
    ScopedAllocationCount::record();
    return forwardHook(size, alignment);
}

void* allocate(std::size_t size, std::size_t alignment = 0) noexcept
{
    ScopedAllocationCount::record();
    // operator new must return a usable pointer for size 0, but malloc(0) may return null, which
    // allocateOrThrow would turn into bad_alloc.
    if (size == 0)
        size = 1;
    // Alignment 0 (the plain forms) or any alignment malloc already meets goes to malloc;
    // align_val_t(64) goes to posix_memalign instead.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    if (void* p = allocate(size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

void ScopedAllocationCount::record() noexcept
{
    if (active != nullptr)
        ++active->allocations;
}

ScopedAllocationCount::ScopedAllocationCount() noexcept : previousHook(tvrfAllocHook)
{
    forwardHook = tvrfAllocHook;
    tvrfAllocHook = countingHook;
    active = this;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    active = nullptr;
    tvrfAllocHook = previousHook;
}

// Replacements of the global allocation functions, so that containers and new are counted too.
void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
