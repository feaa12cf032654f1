#pragma once

// A file descriptor closed when it goes out of scope or is replaced, leaving errno as the last failed
// call set it, so that a caller can still say why; release() hands it over. Threads: any.

#include <juce_core/juce_core.h>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace tavrin::melvora
{

class Descriptor final
{
public:
    explicit Descriptor(int fd = -1) : handle(fd) {}
    ~Descriptor() { reset(-1); }

    void reset(int fd) noexcept
    {
        const int error = errno;

        if (handle >= 0)
            ::close(handle);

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
