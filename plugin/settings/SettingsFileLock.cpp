#include "plugin/settings/SettingsFileLock.h"

#include "plugin/settings/SettingsFileIo.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
using Clock = std::chrono::steady_clock;

bool tryToLock(int handle)
{
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;

    while (::fcntl(handle, F_OFD_SETLK, &whole) != 0)
        if (errno != EINTR)
            return false;

    return true;
}

bool lockBefore(int handle, Clock::time_point deadline)
{
    while (!tryToLock(handle))
    {
        if ((errno != EAGAIN && errno != EACCES) || Clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    return true;
}

// A regular file that only its owner can open, owned by the folder's owner or by this process. Root's
// own is handed to the folder's owner, who could otherwise not open it later.
bool isOwnersOnly(int handle, const struct stat& folder)
{
    struct stat status
    {
    };

    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 077) != 0)
        return false;

    // A umask may have taken the owner's own bits from a new one.
    if (status.st_uid == ::geteuid() && (status.st_mode & 0600) != 0600)
        (void)!::fchmod(handle, 0600);

    if (status.st_uid == folder.st_uid)
        return true;

    if (status.st_uid != ::geteuid())
        return false;

    if (::geteuid() == 0)
        (void)!::fchown(handle, folder.st_uid, folder.st_gid);

    return true;
}

// Whether the name still leads to the file held: one that was deleted and made anew meanwhile is
// another lock.
bool isStillNamed(int folder, const std::string& name, int handle)
{
    struct stat named
    {
    };
    struct stat held
    {
    };

    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(handle, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// The descriptor of the locked file, or -1.
int lockIn(int folder, const std::string& name, Clock::time_point deadline)
{
    struct stat folderStatus
    {
    };

    if (::fstat(folder, &folderStatus) != 0)
        return -1;

    // Each replacement deletes what someone else left; a few in a row mean a folder being fought over.
    for (int replacements = 0; replacements <= 3;)
    {
        const int handle =
            ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);

        if (handle >= 0 && isOwnersOnly(handle, folderStatus))
        {
            if (!lockBefore(handle, deadline))
            {
                ::close(handle);
                return -1;
            }

            if (isStillNamed(folder, name, handle))
                return handle;

            ::close(handle);

            if (Clock::now() >= deadline)
                return -1;

            continue;
        }

        // Something at the name that is not a lock file of this user's: a file another user left (that
        // this one may not open), a link, a pipe. When the folder cannot be written, nothing is there to
        // delete either.
        const bool foreign = handle >= 0 || errno == EACCES || errno == EPERM || errno == ELOOP || errno == ENXIO;

        if (handle >= 0)
            ::close(handle);

        if (!foreign || ::unlinkat(folder, name.c_str(), 0) != 0)
            return -1;

        ++replacements;
    }

    return -1;
}
} // namespace

SettingsFileLock::SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const auto file = follow == Follow::links ? fileBehindLink(settingsFile) : std::optional<juce::File>(settingsFile);

    if (!file)
        return;

    auto folder = std::make_shared<const OpenFolder>(file->getParentDirectory());

    if (!folder->isOpen())
        return;

    lockedPlace = FileInFolder{std::move(folder), *file};
    std::string lockName{"."};
    lockName.append(lockedPlace->name()).append(".lock");
    handle = lockIn(lockedPlace->folder->descriptor(), lockName, deadline);
}

SettingsFileLock::~SettingsFileLock()
{
    // Closing the file releases its lock.
    if (handle >= 0)
        ::close(handle);
}

} // namespace tavrin::melvora
