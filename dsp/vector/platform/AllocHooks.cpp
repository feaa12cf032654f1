#include "dsp/vector/platform/AllocHooks.h"

#include <cstdlib>
#include <new>

namespace
{
void* runtimeAlignedAlloc(int size, int alignment)
{
    // Refused here rather than left to posix_memalign, whose answer to a huge request or an
    // alignment that is not a power of two may be an abort (as under the sanitizers).
    if (size < 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    const auto bytes = static_cast<std::size_t>(size);
    auto align = static_cast<std::size_t>(alignment);
    if (align < sizeof(void*))
        align = sizeof(void*); // posix_memalign's minimum
    void* block = nullptr;
    if (posix_memalign(&block, align, bytes == 0 ? 1 : bytes) != 0)
        return nullptr;
    return block;
}

void runtimeAlignedFree(void* block)
{
    std::free(block);
}

// The message callers have always seen for exhaustion.
struct BadAllocation : std::bad_alloc
{
    const char* what() const noexcept override { return "bad allocation"; }
};
} // namespace

tvrfAllocFunction tvrfAllocHook = runtimeAlignedAlloc;
tvrfFreeFunction tvrfFreeHook = runtimeAlignedFree;

void* tvrfAlloc(int size, int alignment)
{
    if (void* block = tvrfAllocHook(size, alignment))
        return block;
    throw BadAllocation();
}

void tvrfFree(void* block) noexcept
{
    tvrfFreeHook(block);
}
