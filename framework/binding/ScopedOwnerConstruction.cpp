#include "framework/binding/ScopedOwnerConstruction.h"

#include <atomic>

namespace tavrin::DataBinding
{

namespace
{
// Ids are never reused, so a binding cannot mistake a later scope at the same address for its own.
std::atomic<std::uint64_t> nextId{1};
thread_local ScopedOwnerConstruction* innermost = nullptr;
} // namespace

ScopedOwnerConstruction::ScopedOwnerConstruction() noexcept
    : id(nextId.fetch_add(1, std::memory_order_relaxed)),
      enclosing(innermost)
{
    innermost = this;
}

ScopedOwnerConstruction::~ScopedOwnerConstruction()
{
    innermost = enclosing;
}

std::uint64_t ScopedOwnerConstruction::getCurrentId() noexcept
{
    return innermost != nullptr ? innermost->id : 0;
}

bool ScopedOwnerConstruction::isActive(std::uint64_t scopeId) noexcept
{
    for (auto* scope = innermost; scope != nullptr; scope = scope->enclosing)
        if (scope->id == scopeId)
            return true;

    return false;
}

} // namespace tavrin::DataBinding
