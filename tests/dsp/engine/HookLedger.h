#pragma once

// Replaces the allocation hooks for one scope: records every block that tvrfAlloc hands out and
// tvrfFree takes back, and makes every allocation after the first `allowed` fail (the hook returns
// null, so tvrfAlloc throws std::bad_alloc). Blocks from before the scope may be freed inside it.
// Not nestable; not with ScopedAllocationCount at the same time.

#include "dsp/vector/platform/AllocHooks.h"

#include <climits>
#include <cstdlib>
#include <unordered_set>

class ScopedHookLedger
{
public:
    explicit ScopedHookLedger(int allowed = INT_MAX) : savedAlloc(tvrfAllocHook), savedFree(tvrfFreeHook)
    {
        state() = State{allowed, 0, {}};
        tvrfAllocHook = allocate;
        tvrfFreeHook = release;
    }
    ~ScopedHookLedger()
    {
        tvrfAllocHook = savedAlloc;
        tvrfFreeHook = savedFree;
    }
    ScopedHookLedger(const ScopedHookLedger&) = delete;
    ScopedHookLedger& operator=(const ScopedHookLedger&) = delete;

    // Blocks allocated in this scope and not freed yet.
    int outstanding() const { return static_cast<int>(state().live.size()); }
    int allocations() const { return state().allocations; }

private:
    struct State
    {
        int allowed;
        int allocations;
        std::unordered_set<void*> live;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void* allocate(int size, int alignment)
    {
        State& s = state();
        if (s.allocations >= s.allowed || size < 0)
            return nullptr;
        ++s.allocations;
        void* block = nullptr;
        const auto align = static_cast<std::size_t>(alignment < 8 ? 8 : alignment);
        if (posix_memalign(&block, align, size == 0 ? 1 : static_cast<std::size_t>(size)) != 0)
            return nullptr;
        s.live.insert(block);
        return block;
    }
    static void release(void* block)
    {
        state().live.erase(block);
        std::free(block); // the runtime hook frees with free() too
    }

    tvrfAllocFunction savedAlloc;
    tvrfFreeFunction savedFree;
};
