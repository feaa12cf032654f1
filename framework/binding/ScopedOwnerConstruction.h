#pragma once

// Declare one around the construction of an object that owns bindings (for example the state
// model). Bindings created on this thread while it lives store values set on this thread directly,
// for as long as it lives, instead of waiting for the message thread: a host may construct the
// plug-in on a worker thread while its message thread waits for that worker, and a wait would then
// never end. Nothing else can reach those bindings before their owner exists, so storing on the
// constructing thread is safe. Scopes nest; each belongs to the thread that declared it.

#include <cstdint>

namespace tavrin::DataBinding
{

class ScopedOwnerConstruction final
{
public:
    ScopedOwnerConstruction() noexcept;
    ~ScopedOwnerConstruction();

    ScopedOwnerConstruction(const ScopedOwnerConstruction&) = delete;
    ScopedOwnerConstruction& operator=(const ScopedOwnerConstruction&) = delete;

    // The innermost scope alive on the calling thread; 0 when there is none.
    static std::uint64_t getCurrentId() noexcept;

    // Whether the scope with this id is alive on the calling thread (never for 0).
    static bool isActive(std::uint64_t scopeId) noexcept;

private:
    const std::uint64_t id;
    ScopedOwnerConstruction* const enclosing;
};

} // namespace tavrin::DataBinding
