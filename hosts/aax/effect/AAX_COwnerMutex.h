#pragma once

// A mutex that knows the thread holding it: a nested Lock on that thread takes nothing and answers
// false, so only the outermost caller unlocks. Unlock from any other thread does nothing. Waits
// without a time-out.

#include <atomic>
#include <memory>
#include <mutex>

class AAX_COwnerMutex
{
public:
    AAX_COwnerMutex() noexcept;
    ~AAX_COwnerMutex();

    AAX_COwnerMutex(const AAX_COwnerMutex&) = delete;
    AAX_COwnerMutex& operator=(const AAX_COwnerMutex&) = delete;

    // True when this call took the mutex; false when it is absent or this thread holds it already.
    bool Lock();
    void Unlock();

private:
    struct Record
    {
        std::atomic<unsigned> owner{0}; // the holder's thread identifier, 0 when free
        std::mutex mutex;
    };

    std::unique_ptr<Record> record; // null when it could not be made: the dispatcher then runs unlocked
};

// Holds an owner mutex for a scope when Lock took it.
class AAX_CScopedOwnerLock
{
public:
    explicit AAX_CScopedOwnerLock(AAX_COwnerMutex& mutex) : mutex(mutex), taken(mutex.Lock()) {}
    ~AAX_CScopedOwnerLock()
    {
        if (taken)
            mutex.Unlock();
    }

    AAX_CScopedOwnerLock(const AAX_CScopedOwnerLock&) = delete;
    AAX_CScopedOwnerLock& operator=(const AAX_CScopedOwnerLock&) = delete;

private:
    AAX_COwnerMutex& mutex;
    bool taken;
};
