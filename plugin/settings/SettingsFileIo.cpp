#include "plugin/settings/SettingsFileIo.h"

#include "plugin/settings/Descriptor.h"
#include "plugin/settings/FolderEntries.h"
#include "plugin/settings/FollowedWay.h"
#include "framework/text/Utf8Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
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

// The permission bits of the file that the new one replaces or copies, and its group where the storer
// may give it that group (one of its own). Otherwise each account of the new group, and each other
// account, may have been held to either the old group's bits or the others' bits: both get only what
// both had, so 0604 of another group becomes 0600. The new file was made with the owner's bits alone, so
// that no other account can open it meanwhile, and where a mode cannot be set (FAT, a file system that
// refuses it) it stays no wider than the original.
void takeModeAndGroupOf(int made, const struct stat& original)
{
    struct stat status
    {
    };

    if (::fstat(made, &status) != 0)
        return;

    // The kernel lets the storer give only a group it is in (or root acting for itself, any).
    if (status.st_gid != original.st_gid && ::fchown(made, static_cast<uid_t>(-1), original.st_gid) == 0 &&
        ::fstat(made, &status) != 0)
        return;

    const mode_t both = (original.st_mode >> 3) & original.st_mode & S_IRWXO;
    const mode_t shared = status.st_gid == original.st_gid ? original.st_mode & (S_IRWXG | S_IRWXO) : both << 3 | both;
    (void)!::fchmod(made, (original.st_mode & S_IRWXU) | shared);
}

// A link at the file's place, unread: as nothing where it leads nowhere, so that a store puts a file in its
// place, and otherwise as what is not a file.
FileBytes whatALinkIs(const FileInFolder& file)
{
    struct stat behind
    {
    };

    if (::fstatat(file.folder->descriptor(), file.name().c_str(), &behind, 0) == 0)
        return FileBytes::notAFile;

    return errno == ENOENT || errno == ENOTDIR ? FileBytes::absent : FileBytes::unreadable;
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

FileBytes readFileBytes(const FileInFolder& file, std::size_t limit, juce::MemoryBlock& bytes, struct stat* status)
{
    bytes.reset();
    // Not through a link: where the file's link leads was decided when its place was found
    // (fileBehindLink), and a link put at the name since is followed by no step.
    const Descriptor fd(::openat(file.folder->descriptor(), file.name().c_str(),
                                 O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));

    if (!fd.isOpen() && errno == ELOOP)
        return whatALinkIs(file);

    if (!fd.isOpen())
        return errno == ENOENT || errno == ENOTDIR ? FileBytes::absent : FileBytes::unreadable;

    // Checked on what was opened: the path may have been changed since it was looked at.
    struct stat opened
    {
    };

    if (::fstat(fd.get(), &opened) != 0)
        return FileBytes::unreadable;

    if (!S_ISREG(opened.st_mode))
        return FileBytes::notAFile;

    if (status != nullptr)
        *status = opened;

    // Looked at before too (fileBehindLink); this is what was opened, had it been swapped in meanwhile.
    if (!isRootOrActingUser(opened.st_uid))
        return FileBytes::anotherAccounts;

    int failure = 0;

    {
        juce::MemoryOutputStream content(bytes, false);
        char buffer[16384];

        while (content.getDataSize() <= limit)
        {
            const auto wanted = std::min(sizeof(buffer), limit + 1 - content.getDataSize());
            const auto got = ::read(fd.get(), buffer, wanted);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                failure = errno;
                break;
            }

            if (got == 0)
                break;

            content.write(buffer, static_cast<std::size_t>(got));
        }

        content.flush();
    }

    // Set after the stream has gone, which may allocate; the descriptor keeps it as it closes.
    errno = failure;
    return failure == 0 ? FileBytes::read : FileBytes::unreadable;
}

ReplacementFile::ReplacementFile(const FileInFolder& targetFile, const juce::MemoryBlock& bytes,
                                 const struct stat* original)
    : target(targetFile)
{
    // Named as juce::TemporaryFile(target) names it: the hexadecimal digits of a random int.
    const auto stem = target.file.getFileNameWithoutExtension() + "_temp";
    const auto extension = target.file.getFileExtension();
    int fd = -1;

    for (int tries = 0; fd < 0 && tries < 100; ++tries)
    {
        name = (stem + juce::String::toHexString(juce::Random::getSystemRandom().nextInt()) + extension).toStdString();
        // Readable by its owner alone until its group is known.
        fd = ::openat(target.folder->descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      original != nullptr ? original->st_mode & 0700 : 0644);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        fail("made", errno);
        name.clear();
        return;
    }

    Descriptor file(fd);

    if (original != nullptr)
        takeModeAndGroupOf(file.get(), *original);

    if (!writeAll(file.get(), static_cast<const char*>(bytes.getData()), bytes.getSize()) || ::fsync(file.get()) != 0)
        fail("written", errno);

    if (::close(file.release()) != 0 && why.isEmpty())
        fail("written", errno);

    written = why.isEmpty();
}

ReplacementFile::~ReplacementFile()
{
    if (!name.empty() && !moved)
        ::unlinkat(target.folder->descriptor(), name.c_str(), 0);
}

bool ReplacementFile::moveIntoPlace()
{
    moved = written && ::renameat(target.folder->descriptor(), name.c_str(), target.folder->descriptor(),
                                  target.name().c_str()) == 0;

    if (written && !moved)
        fail("moved into its place", errno);

    return moved;
}

void ReplacementFile::fail(const char* step, int error)
{
    why = "A new file for " + target.file.getFullPathName() + " cannot be " + step + " (" +
          juce::String(std::strerror(error)) + ")";
}

StoreResult replaceFileWithBytes(const FileInFolder& target, const juce::MemoryBlock& bytes,
                                 const struct stat* original)
{
    ReplacementFile replacement(target, bytes, original);
    return replacement.moveIntoPlace() ? StoreResult::stored() : StoreResult::failed(replacement.problem());
}

bool renameInFolder(const FileInFolder& from, const FileInFolder& to)
{
    const int folder = from.folder->descriptor();
    return ::renameat(folder, from.name().c_str(), folder, to.name().c_str()) == 0;
}

bool existsInFolder(const FileInFolder& file)
{
    struct stat status
    {
    };
    return ::fstatat(file.folder->descriptor(), file.name().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void deleteInFolder(const FileInFolder& file)
{
    ::unlinkat(file.folder->descriptor(), file.name().c_str(), 0);
}

PlaceOfFile fileBehindLink(const juce::File& file)
{
    FollowedWay way;

    if (!file.getFullPathName().startsWithChar('/') ||
        !way.enter(file.getParentDirectory().getFullPathName().toStdString()))
        return {std::nullopt, way.problem().isNotEmpty() ? way.problem() : "no file is named", way.refusedAnEntry()};

    const FileInFolder itself{std::make_shared<const OpenFolder>(way), file};

    if (!itself.folder->isOpen())
        return {std::nullopt, itself.folder->problem()};

    auto name = itself.name();

    for (bool followed = false;; followed = true)
    {
        const Descriptor entry(::openat(way.folder(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status
        {
        };

        if (!entry.isOpen() || ::fstat(entry.get(), &status) != 0)
            return {itself, {}};

        // What another account put at the name, or where a link leads, is neither followed nor the user's.
        if (!way.mayTake(status, name))
            return {std::nullopt, way.problem(), true};

        // No link, or a link that leads to what is not a file: its own place.
        if (!S_ISLNK(status.st_mode) && (!followed || !S_ISREG(status.st_mode)))
            return {itself, {}};

        if (!S_ISLNK(status.st_mode))
        {
            const auto path = way.pathOf(name);

            if (!isUtf8Text(path))
                return {std::nullopt, file.getFullPathName() + " leads to a file that cannot be named"};

            // A path the framework would spell otherwise would not come back as it is, and a store would
            // write somewhere else.
            const juce::File target(juce::String::fromUTF8(path.c_str()));

            if (target.getFullPathName().toStdString() != path)
                return {std::nullopt, file.getFullPathName() + " leads to a file that cannot be named"};

            FileInFolder behind{std::make_shared<const OpenFolder>(way), target};

            if (!behind.folder->isOpen())
                return {std::nullopt, behind.folder->problem()};

            return {std::move(behind), {}};
        }

        std::string target;

        if (!way.readLink(entry.get(), name, target))
            return {itself, {}};

        const auto slash = target.rfind('/');
        name = slash == std::string::npos ? target : target.substr(slash + 1);

        if (slash != std::string::npos && !way.enter(target.substr(0, slash + 1)))
            return way.refusedAnEntry() ? PlaceOfFile{std::nullopt, way.problem(), true} : PlaceOfFile{itself, {}};
    }
}

void removeReplacementLeftovers(const FileInFolder& target, const juce::File& keep)
{
    const auto stem = target.file.getFileNameWithoutExtension().toStdString();
    const auto extension = target.file.getFileExtension().toStdString();
    struct stat kept
    {
    };
    const bool keepsAFile = ::stat(keep.getFullPathName().toRawUTF8(), &kept) == 0;

    visitFolderEntries(target.folder->descriptor(),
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
