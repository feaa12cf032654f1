#include "plugin/settings/SettingsFileLock.h"

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/SettingsFileIo.h"

#include <cerrno>
#include <chrono>
#include <cstring>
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

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The only kind of file that a process following these rules holds: one that nobody else can open or
// reach by another name.
bool isLockFile(const struct stat& file, const struct stat& folder)
{
    return S_ISREG(file.st_mode) && (file.st_mode & 07777) == 0600 && file.st_nlink == 1 &&
           file.st_uid == folder.st_uid;
}

enum class Step
{
    locked,
    lookAgain, // the name changed meanwhile, or what was there is gone
    failed,
};

// One attempt after another to hold the lock file at `name`, until one holds it or fails.
class LockTaking final
{
public:
    LockTaking(int folderHandle, std::string lockName, juce::File lockFile, Clock::time_point until)
        : folder(folderHandle),
          name(std::move(lockName)),
          file(std::move(lockFile)),
          deadline(until)
    {
    }

    // The descriptor of the locked file, or -1 with the reason in problem.
    int take()
    {
        if (::fstat(folder, &folderStatus) != 0)
            return fail("its folder cannot be looked at", errno);

        // Only the folder's owner can open its lock file: another user could otherwise hold it and stop
        // the owner's stores. Such a user neither makes one here nor removes the owner's; nor does root
        // acting for itself, whose lock file the owner could not open.
        if (fileSystemUser() != folderStatus.st_uid)
            return fail("its folder belongs to another user, and only that user can take the lock there", 0);

        // Each removal deletes what someone else left; a few in a row mean a folder being fought over.
        while (removals <= 3)
        {
            switch (step())
            {
            case Step::locked:
                return handle;
            case Step::failed:
                return -1;
            case Step::lookAgain:
                break;
            }

            if (Clock::now() >= deadline)
                return fail("it kept changing while it was taken", 0);
        }

        return fail("something put there again and again had to be removed", 0);
    }

    const juce::String& reason() const noexcept { return problem; }

private:
    Step step()
    {
        struct stat found
        {
        };

        if (::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? makeNew() : failed("it cannot be looked at", errno);

        if (S_ISREG(found.st_mode))
            return takeFound(found);

        // A link, a pipe, a socket or a device is nothing anyone holds; an empty folder neither.
        if (removeIfStillThere(found))
            return Step::lookAgain;

        return errno == ENOTEMPTY || errno == EEXIST
                   ? failed("it is a folder that is not empty, and only an empty one is removed", 0)
                   : failed("what is there cannot be removed", errno);
    }

    Step makeNew()
    {
        const int made =
            ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);

        if (made < 0)
            return errno == EEXIST ? Step::lookAgain : failed("it cannot be made", errno);

        // This call made it: its mode may change. A umask may have taken the owner's own bits.
        (void)!::fchmod(made, 0600);

        return holdIfStillNamed(made);
    }

    Step takeFound(const struct stat& found)
    {
        const int opened = ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (opened < 0)
        {
            if (errno != EACCES && errno != EPERM)
                return errno == ENOENT || errno == ELOOP || errno == ENXIO ? Step::lookAgain
                                                                           : failed("it cannot be opened", errno);

            // The owner's file may be held by one who can open it; a file of anyone else nobody holds.
            if (found.st_uid != folderStatus.st_uid)
                return removeIfStillThere(found) ? Step::lookAgain : failed("it cannot be removed", errno);

            // One being made under a umask that took its owner's bits gets them back at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return Clock::now() < deadline ? Step::lookAgain : failed("it cannot be opened", EACCES);
        }

        struct stat status
        {
        };

        if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode))
        {
            ::close(opened);
            return Step::lookAgain;
        }

        if (isLockFile(status, folderStatus))
            return holdIfStillNamed(opened);

        // Not a lock file, but someone may have opened it before: the name goes only while its own lock
        // is held here, and whoever locks it next finds that the name no longer leads to it.
        if (!lockBefore(opened, deadline))
        {
            ::close(opened);
            return failed("another process held it too long", 0);
        }

        const bool gone = removeIfStillThere(status);
        const int error = errno;
        ::close(opened);
        return gone ? Step::lookAgain : failed("it cannot be removed", error);
    }

    Step holdIfStillNamed(int opened)
    {
        struct stat held
        {
        };

        if (!lockBefore(opened, deadline))
        {
            ::close(opened);
            return failed("another process held it too long", 0);
        }

        // One deleted and made anew meanwhile is another lock.
        if (::fstat(opened, &held) == 0 && isStillNamed(held))
        {
            handle = opened;
            return Step::locked;
        }

        ::close(opened);
        return Step::lookAgain;
    }

    // Owned as it was, too: one seen as another user's (that nobody holds) and given to the folder's
    // owner since may be held now, and must not be deleted.
    bool isStillNamed(const struct stat& file) const
    {
        struct stat named
        {
        };
        return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(named, file) &&
               named.st_uid == file.st_uid;
    }

    // True when the name no longer leads to `seen`, removed here or meanwhile.
    bool removeIfStillThere(const struct stat& seen)
    {
        ++removals;
        return !isStillNamed(seen) || ::unlinkat(folder, name.c_str(), S_ISDIR(seen.st_mode) ? AT_REMOVEDIR : 0) == 0 ||
               errno == ENOENT;
    }

    Step failed(const char* why, int error)
    {
        fail(why, error);
        return Step::failed;
    }

    int fail(const char* why, int error)
    {
        problem = "The settings lock " + file.getFullPathName() + " cannot be taken: " + why;

        if (error != 0)
            problem << " (" << std::strerror(error) << ")";

        return -1;
    }

    const int folder;
    const std::string name;
    const juce::File file;
    const Clock::time_point deadline;
    struct stat folderStatus
    {
    };
    int handle = -1;
    int removals = 0;
    juce::String problem;
};
} // namespace

SettingsFileLock::SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    const auto file = follow == Follow::links ? fileBehindLink(settingsFile) : std::optional<juce::File>(settingsFile);

    if (!file)
    {
        why = "The settings file " + settingsFile.getFullPathName() + " leads to a file that cannot be named";
        return;
    }

    auto folder = std::make_shared<const OpenFolder>(file->getParentDirectory());

    if (!folder->isOpen())
    {
        why = "The settings folder " + file->getParentDirectory().getFullPathName() + " cannot be opened";
        return;
    }

    lockedPlace = FileInFolder{std::move(folder), *file};
    const auto lockFile = file->getSiblingFile("." + file->getFileName() + ".lock");
    LockTaking taking(lockedPlace->folder->descriptor(), lockFile.getFileName().toStdString(), lockFile, deadline);
    handle = taking.take();
    why = taking.reason();
}

SettingsFileLock::~SettingsFileLock()
{
    // Closing the file releases its lock.
    if (handle >= 0)
        ::close(handle);
}

} // namespace tavrin::melvora
