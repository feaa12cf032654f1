#include "plugin/processor/SettingsFileIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavrin::melvora
{

namespace
{
// Closes the descriptor when it goes out of scope; release() hands it over.
class Descriptor final
{
public:
    explicit Descriptor(int fd) : handle(fd) {}
    ~Descriptor()
    {
        if (handle >= 0)
            ::close(handle);
    }

    int get() const noexcept { return handle; }
    bool isOpen() const noexcept { return handle >= 0; }

    int release() noexcept { return std::exchange(handle, -1); }

private:
    int handle;

    JUCE_DECLARE_NON_COPYABLE(Descriptor)
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const auto written = ::write(fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= static_cast<std::size_t>(written);
    }

    return true;
}
} // namespace

FileBytes readFileBytes(const juce::File& file, std::size_t limit, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const Descriptor fd(::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (!fd.isOpen())
        return errno == ENOENT || errno == ENOTDIR ? FileBytes::absent : FileBytes::unusable;

    // Checked on what was opened: the path may have been changed since it was looked at.
    struct stat status
    {
    };

    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileBytes::unusable;

    juce::MemoryOutputStream content(bytes, false);
    char buffer[16384];

    while (content.getDataSize() <= limit)
    {
        const auto wanted = std::min(sizeof(buffer), limit + 1 - content.getDataSize());
        const auto got = ::read(fd.get(), buffer, wanted);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return FileBytes::unusable;

        if (got == 0)
            break;

        content.write(buffer, static_cast<std::size_t>(got));
    }

    content.flush();
    return FileBytes::read;
}

bool replaceFileWithBytes(const juce::File& target, const juce::MemoryBlock& bytes)
{
    // The temporary file takes its name and goes when it was not moved into place.
    const juce::TemporaryFile written(target);
    const auto writtenPath = written.getFile().getFullPathName();
    Descriptor fd(::open(writtenPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));

    if (!fd.isOpen())
        return false;

    const bool complete =
        writeAll(fd.get(), static_cast<const char*>(bytes.getData()), bytes.getSize()) && ::fsync(fd.get()) == 0;

    if (::close(fd.release()) != 0 || !complete)
        return false;

    return std::rename(writtenPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

} // namespace tavrin::melvora
