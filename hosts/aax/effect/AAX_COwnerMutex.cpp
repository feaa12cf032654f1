#include "hosts/aax/effect/AAX_COwnerMutex.h"

#include <new>
#include <unistd.h>

namespace
{
unsigned currentThreadId() noexcept
{
    return static_cast<unsigned>(gettid());
}
} // namespace

AAX_COwnerMutex::AAX_COwnerMutex() noexcept : record(new (std::nothrow) Record)
{
}

AAX_COwnerMutex::~AAX_COwnerMutex() = default;

bool AAX_COwnerMutex::Lock()
{
    if (record == nullptr)
        return false;
    const auto self = currentThreadId();
    // Only this thread can have stored its own identifier, so reading it here needs no ordering.
    if (record->owner.load(std::memory_order_relaxed) == self)
        return false;
    record->mutex.lock();
    record->owner.store(self, std::memory_order_relaxed);
    return true;
}

void AAX_COwnerMutex::Unlock()
{
    if (record == nullptr || record->owner.load(std::memory_order_relaxed) != currentThreadId())
        return;
    record->owner.store(0, std::memory_order_relaxed);
    record->mutex.unlock();
}
