#include "plugin/settings/SettingsFileIo.h"

#include "plugin/settings/FolderEntries.h"
#include "framework/text/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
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

// As juce::TemporaryFile(target) names the new file, byte for byte: the hexadecimal digits are those of
// a random int. A byte that the framework would decode as a digit (B0 to B9, C1 A1) is not one.
bool isNamedAsNewFileOf(std::string_view name, std::string_view stem, std::string_view extension)
{
    constexpr std::string_view marker = "_temp";

    const auto start = stem.size() + marker.size();

    if (name.size() < start + extension.size() || !name.starts_with(stem) ||
        !name.substr(stem.size()).starts_with(marker) || !name.ends_with(extension))
        return false;

    const auto digits = name.substr(start, name.size() - start - extension.size());

    return digits.size() >= 1 && digits.size() <= 8 &&
           digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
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

ReplacementFile::ReplacementFile(const juce::File& targetFile, const juce::MemoryBlock& bytes)
    : target(targetFile),
      file(targetFile)
{
    Descriptor fd(::open(file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));

    if (!fd.isOpen())
        return;

    const bool complete =
        writeAll(fd.get(), static_cast<const char*>(bytes.getData()), bytes.getSize()) && ::fsync(fd.get()) == 0;

    written = ::close(fd.release()) == 0 && complete;
}

bool ReplacementFile::moveIntoPlace()
{
    return written &&
           std::rename(file.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool replaceFileWithBytes(const juce::File& target, const juce::MemoryBlock& bytes)
{
    ReplacementFile replacement(target, bytes);
    return replacement.moveIntoPlace();
}

std::optional<juce::File> fileBehindLink(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat itself
    {
    };
    struct stat behind
    {
    };

    if (::lstat(path.toRawUTF8(), &itself) != 0 || !S_ISLNK(itself.st_mode) || ::stat(path.toRawUTF8(), &behind) != 0 ||
        !S_ISREG(behind.st_mode))
        return file;

    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.toRawUTF8(), nullptr), &std::free);

    if (resolved == nullptr)
        return file;

    if (!isUtf8Text(resolved.get()))
        return std::nullopt;

    // A path the framework would spell otherwise would not come back as it is, and a store would
    // write somewhere else.
    const juce::File target(juce::String::fromUTF8(resolved.get()));

    if (std::strcmp(target.getFullPathName().toRawUTF8(), resolved.get()) != 0)
        return std::nullopt;

    return target;
}

void removeReplacementLeftovers(const juce::File& target, const juce::File& keep)
{
    const auto stem = target.getFileNameWithoutExtension().toStdString();
    const auto extension = target.getFileExtension().toStdString();
    struct stat kept
    {
    };
    const bool keepsAFile = ::stat(keep.getFullPathName().toRawUTF8(), &kept) == 0;

    visitFolderEntries(target.getParentDirectory(),
                       [&](int folder, const char* name)
                       {
                           struct stat status
                           {
                           };

                           if (isNamedAsNewFileOf(name, stem, extension) &&
                               ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
                               !(keepsAFile && status.st_dev == kept.st_dev && status.st_ino == kept.st_ino))
                               ::unlinkat(folder, name, 0);
                       });
}

} // namespace tavrin::melvora
