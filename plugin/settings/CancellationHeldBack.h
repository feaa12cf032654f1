#pragma once

// A settings step as the calling thread's cancellation sees it: a host's pthread_cancel takes effect at
// the step's end, never inside it. Inside, an unwind would start after an open has made its descriptor,
// or while a new file is being written, and leave the descriptor, the new file or the lock behind, with
// the thread still acting for a user. A step is short: the lock's wait is bounded.
//
// Made first in a step, so that it ends last, after every descriptor is closed and the thread's rights
// are back. Its end puts the thread's cancellation state back as it was and, where cancellation was
// enabled, acts on one that came meanwhile (pthread_testcancel): the unwind starts there, in the caller.
// Nested steps leave that to the outermost. A step that ends by an exception leaves a cancellation
// pending. What a step returns must be made by its return statement, not named before it: GCC before
// 13 does not destroy a named return value that an unwind from a later destructor passes.
//
// Threads: any; each object is the calling thread's. Allocates nothing.

#include <exception>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tavrin::melvora
{

class CancellationHeldBack final
{
public:
    enum class AtTheEnd
    {
        actOnIt,
        leaveItPending, // for a constructor, which an unwind would leave half made for its owner
    };

    explicit CancellationHeldBack(AtTheEnd atTheEnd = AtTheEnd::actOnIt) noexcept : acts(atTheEnd == AtTheEnd::actOnIt)
    {
        ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &before);
    }

    ~CancellationHeldBack() noexcept(false)
    {
        ::pthread_setcancelstate(before, nullptr);

        if (acts && before == PTHREAD_CANCEL_ENABLE && std::uncaught_exceptions() == exceptionsAtStart)
            actOnACancellation();
    }

private:
    static void actOnACancellation()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer clears its marks of the frames that a C++ throw leaves, but not of those
        // that a cancellation's unwind leaves, and takes what is left of them for faults further up.
        pthread_cleanup_push([](void*) { __asan_handle_no_return(); }, nullptr);
        ::pthread_testcancel();
        pthread_cleanup_pop(0);
#else
        ::pthread_testcancel();
#endif
    }

    int before = PTHREAD_CANCEL_ENABLE;
    const bool acts;
    const int exceptionsAtStart = std::uncaught_exceptions();

    CancellationHeldBack(const CancellationHeldBack&) = delete;
    CancellationHeldBack& operator=(const CancellationHeldBack&) = delete;
};

} // namespace tavrin::melvora
