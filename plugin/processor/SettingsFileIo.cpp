/*
 * POSIX helpers for the settings file. They read a regular file up to a byte limit and replace a
 * file by writing a temporary beside it, syncing it and renaming it over the target. They also
 * resolve a symbolic link to the regular file behind it and delete temporaries left from earlier
 * replacements. Descriptor closes each opened descriptor on every return path.
 */
#include "plugin/processor/SettingsFileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

    // After release the destructor closes nothing, so the caller owns the descriptor.
    int release() noexcept { return std::exchange(handle, -1); }

private:
    int handle;

    JUCE_DECLARE_NON_COPYABLE(Descriptor)
};

// write may take only part of the data, so the loop carries on from where it stopped. EINTR is
// retried, while an error or a zero-byte write gives false.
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

// As juce::TemporaryFile(target) names the new file: the hexadecimal digits are those of a random int.
bool isNamedAsNewFileOf(const juce::String& name, const juce::File& target)
{
    const auto start = target.getFileNameWithoutExtension() + "_temp";
    const auto end = target.getFileExtension();
    // For target "Melvora.settings", start is "Melvora_temp" and end ".settings";
    // "Melvora_temp1a2b.settings" leaves 4 digits.
    const auto digits = name.length() - start.length() - end.length();

    return digits >= 1 && digits <= 8 && name.startsWith(start) && name.endsWith(end) &&
           name.substring(start.length(), start.length() + digits).containsOnly("0123456789abcdef");
}

bool isRegularFileItself(const juce::File& file)
{
    struct stat status
    {
    };

    // lstat does not follow links, so a link with a matching name is never removed.
    return ::lstat(file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

FileBytes readFileBytes(const juce::File& file, std::size_t limit, juce::MemoryBlock& bytes)
{
    bytes.reset();
    // O_NONBLOCK keeps the open from waiting on a FIFO; anything that is not a regular file is
    // turned away below.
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

    // Reads at most limit + 1 bytes, so more than limit bytes in the result shows the caller that
    // the file is longer.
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

    // The flush trims the block to the bytes actually written.
    content.flush();
    return FileBytes::read;
}

bool replaceFileWithBytes(const juce::File& target, const juce::MemoryBlock& bytes)
{
    // The temporary file takes its name and goes when it was not moved into place.
    const juce::TemporaryFile written(target);
    const auto writtenPath = written.getFile().getFullPathName();
    // O_EXCL fails when a file of that name already exists, instead of writing into it.
    Descriptor fd(::open(writtenPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));

    if (!fd.isOpen())
        return false;

    // fsync comes before the rename, so the bytes are on disk before the target's name points at
    // them.
    const bool complete =
        writeAll(fd.get(), static_cast<const char*>(bytes.getData()), bytes.getSize()) && ::fsync(fd.get()) == 0;

    // Close errors count as failure too. release keeps the destructor from closing the descriptor
    // a second time.
    if (::close(fd.release()) != 0 || !complete)
        return false;

    return std::rename(writtenPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

juce::File fileBehindLink(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat itself
    {
    };
    struct stat behind
    {
    };

    // Only a link whose end is a regular file is resolved; anything else comes back as given.
    if (::lstat(path.toRawUTF8(), &itself) != 0 || !S_ISLNK(itself.st_mode) || ::stat(path.toRawUTF8(), &behind) != 0 ||
        !S_ISREG(behind.st_mode))
        return file;

    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.toRawUTF8(), nullptr), &std::free);

    if (resolved == nullptr)
        return file;

    // A path that is not UTF-8 would not come back from juce::File as it is, and a store would write
    // somewhere else.
    const juce::File target(juce::String::fromUTF8(resolved.get()));
    return std::strcmp(target.getFullPathName().toRawUTF8(), resolved.get()) == 0 ? target : file;
}

void removeReplacementLeftovers(const juce::File& target)
{
    // Searches only the target's own folder, without going into subfolders.
    for (const auto& found : target.getParentDirectory().findChildFiles(juce::File::findFiles, false))
        if (isNamedAsNewFileOf(found.getFileName(), target) && isRegularFileItself(found))
            ::unlink(found.getFullPathName().toRawUTF8());
}

} // namespace tavrin::melvora
