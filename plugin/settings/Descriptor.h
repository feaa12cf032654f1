#pragma once

// A file descriptor closed when it goes out of scope or is replaced, leaving errno as the last failed
// call set it, so that a caller can still say why; release() hands it over. Threads: any.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace tavrin::melvora
{

// close(), where a cancellation of the calling thread does not take effect: close is a cancellation point,
// and the unwind of a thread cancelled in a destructor ends the process. For destructors; errno as close
// left it.
inline int closeUncancelled(int fd) noexcept
{
    int before = PTHREAD_CANCEL_ENABLE;
    ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &before);
    const int closed = ::close(fd);
    const int error = errno;
    ::pthread_setcancelstate(before, nullptr);
    errno = error;
    return closed;
}

class Descriptor final
{
public:
    explicit Descriptor(int fd = -1) : handle(fd) {}
    ~Descriptor() { reset(-1); }

    void reset(int fd) noexcept
    {
        const int error = errno;

        if (handle >= 0)
            closeUncancelled(handle);

        handle = fd;
        errno = error;
    }

    int get() const noexcept { return handle; }
    bool isOpen() const noexcept { return handle >= 0; }

    int release() noexcept { return std::exchange(handle, -1); }

private:
    int handle;

    JUCE_DECLARE_NON_COPYABLE(Descriptor)
};

} // namespace tavrin::melvora
