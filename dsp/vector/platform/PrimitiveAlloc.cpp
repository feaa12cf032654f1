#include "dsp/vector/platform/PrimitiveAlloc.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr std::size_t alignment = 32;
} // namespace

void* primAlignedAlloc(int size) noexcept
{
    if (size <= 0)
        return nullptr;
    // Room to round up to 32 and for the raw pointer below the block: 40 extra bytes on x86-64.
    // size_t arithmetic, so a size near INT_MAX cannot overflow.
    void* raw = std::malloc(static_cast<std::size_t>(size) + alignment + sizeof(void*));
    if (raw == nullptr)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + (alignment - 1);
    auto* block = reinterpret_cast<void**>(start & ~std::uintptr_t{alignment - 1});
    block[-1] = raw;
    return block;
}

void primAlignedFree(void* block) noexcept
{
    if (block != nullptr)
        std::free(static_cast<void**>(block)[-1]);
}
