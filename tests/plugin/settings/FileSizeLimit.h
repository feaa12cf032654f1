#pragma once

// A disk that fills up, without a file system of its own: while it lives, no file of this process can
// grow past `bytes` (the kernel refuses the write, as it refuses one on a full disk), and the signal
// that would end the process for it is ignored. Both are put back afterwards. Process-wide: hold it
// only while no other thread writes files.

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace tavrin::test
{

class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
            throw std::runtime_error("cannot read the file size limit");

        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, saved.rlim_max};

        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
            throw std::runtime_error("cannot limit the file size");
    }

    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
};

} // namespace tavrin::test
