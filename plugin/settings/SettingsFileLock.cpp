#include "plugin/settings/SettingsFileLock.h"

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/Descriptor.h"
#include "plugin/settings/SettingsFileIo.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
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

// Whether another holder has it: anything else the system says (ENOLCK where a network file system has
// no lock service, EIO) no waiting mends.
bool isHeldByAnother(int error)
{
    return error == EAGAIN || error == EACCES;
}

// 0 once locked; otherwise the error of the last attempt, at once unless another holder has it.
int lockBefore(int handle, Clock::time_point deadline)
{
    while (!tryToLock(handle))
    {
        const int error = errno;

        if (!isHeldByAnother(error) || Clock::now() >= deadline)
            return error;

        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    return 0;
}

bool isSameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the file system keeps modes, the only kind of file that a process following these rules holds:
// one that nobody else can open or reach by another name.
bool isLockFile(const struct stat& file, const struct stat& folder)
{
    return S_ISREG(file.st_mode) && (file.st_mode & 07777) == 0600 && file.st_nlink == 1 &&
           file.st_uid == folder.st_uid;
}

// Whether the file system keeps no mode that is asked for (a FAT stick: every file 0755), so that every
// lock file there has the mode it gives. Asked of a file whose lock this process holds; `status` is
// then what the file is now.
bool keepsNoMode(int handle, struct stat& status)
{
    const auto before = status.st_mode;
    (void)!::fchmod(handle, 0600);
    return ::fstat(handle, &status) == 0 && status.st_mode == before;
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

    ~LockTaking()
    {
        if (prepared.value_or(-1) >= 0)
            ::close(*prepared);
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
        if (const int unnamed = unnamedLockFile(); unnamed >= 0)
        {
            const auto path = "/proc/self/fd/" + std::to_string(unnamed);

            if (::linkat(AT_FDCWD, path.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            {
                prepared.reset();
                return holdIfStillNamed(unnamed);
            }

            return errno == EEXIST ? Step::lookAgain : failed("it cannot be made", errno);
        }

        const int made =
            ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);

        if (made < 0)
            return errno == EEXIST ? Step::lookAgain : failed("it cannot be made", errno);

        // This call made it: its mode may change. A umask may have taken the owner's own bits.
        (void)!::fchmod(made, 0600);

        return holdIfStillNamed(made);
    }

    // A lock file made whole while it has no name yet, so that a file at the name never turns into a lock
    // file: what is not one now no store holds, nor will. -1 where this file system makes no file without
    // a name, or holds no mode, or where it cannot be named through /proc.
    int unnamedLockFile()
    {
        if (!prepared)
        {
            int made = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            struct stat status
            {
            };

            if (made >= 0)
            {
                (void)!::fchmod(made, 0600);

                if (::fstat(made, &status) != 0 || (status.st_mode & 07777) != 0600 ||
                    status.st_uid != folderStatus.st_uid || ::access("/proc/self/fd", X_OK) != 0)
                {
                    ::close(made);
                    made = -1;
                }
            }

            prepared = made;
        }

        return *prepared;
    }

    Step takeFound(const struct stat& found)
    {
        const bool lockFile = isLockFile(found, folderStatus);

        // Another user's file, one with another name, or where lock files are made whole anything that
        // is not one: no store holds it, so none waits for it.
        if (!lockFile && (found.st_uid != folderStatus.st_uid || found.st_nlink != 1 || unnamedLockFile() >= 0))
            return removeFound(found);

        const int opened = ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (opened < 0)
        {
            if (errno == ENOENT || errno == ELOOP || errno == ENXIO)
                return Step::lookAgain;

            // What its owner cannot open, no store holds.
            return (errno == EACCES || errno == EPERM) && !lockFile ? removeFound(found)
                                                                    : failed("it cannot be opened", errno);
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

        // Not a lock file here, yet it may be held: where the file system keeps no mode, every lock file
        // has the mode it gives. Its own lock tells, once held; whoever opened it before and locks it
        // next finds the name gone if it goes.
        Descriptor owned(opened); // closed however this ends
        if (const int error = lockBefore(opened, deadline); error != 0)
            return notLocked(error);

        if (keepsNoMode(opened, status))
            return keepIfStillNamed(owned.release());

        const bool gone = removeIfStillThere(status);
        return gone ? Step::lookAgain : failed("it cannot be removed", errno);
    }

    Step removeFound(const struct stat& found)
    {
        return removeIfStillThere(found) ? Step::lookAgain : failed("it cannot be removed", errno);
    }

    Step holdIfStillNamed(int opened)
    {
        Descriptor owned(opened); // closed however this ends
        if (const int error = lockBefore(opened, deadline); error != 0)
            return notLocked(error);

        return keepIfStillNamed(owned.release());
    }

    // With its lock held: one deleted and made anew meanwhile is another lock.
    Step keepIfStillNamed(int opened)
    {
        struct stat held
        {
        };

        if (::fstat(opened, &held) == 0 && isStillNamed(held))
        {
            handle = opened;
            return Step::locked;
        }

        ::close(opened);
        return Step::lookAgain;
    }

    // Owned and with the mode it had, too: one seen as another user's, or as one its owner cannot open
    // (that nobody holds), and given to the folder's owner or given its mode by its maker since, may be
    // held now, and must not be deleted.
    bool isStillNamed(const struct stat& file) const
    {
        struct stat named
        {
        };
        return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(named, file) &&
               named.st_uid == file.st_uid && named.st_mode == file.st_mode;
    }

    // True when the name no longer leads to `seen`, removed here or meanwhile.
    bool removeIfStillThere(const struct stat& seen)
    {
        ++removals;
        return !isStillNamed(seen) || ::unlinkat(folder, name.c_str(), S_ISDIR(seen.st_mode) ? AT_REMOVEDIR : 0) == 0 ||
               errno == ENOENT;
    }

    Step notLocked(int error)
    {
        return isHeldByAnother(error) ? failed("another process held it too long", 0)
                                      : failed("the system refused to lock it", error);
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
    std::optional<int> prepared; // the unnamed lock file, once looked for
    int handle = -1;
    int removals = 0;
    juce::String problem;
};

PlaceOfFile placeOfItself(const juce::File& file)
{
    auto folder = std::make_shared<const OpenFolder>(file.getParentDirectory());

    if (!folder->isOpen())
        return {std::nullopt, folder->problem()};

    return {FileInFolder{std::move(folder), file}, {}};
}
} // namespace

SettingsFileLock::SettingsFileLock(const juce::File& settingsFile, int timeoutMilliseconds, Follow follow)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    auto found = follow == Follow::links ? fileBehindLink(settingsFile) : placeOfItself(settingsFile);

    if (!found.place)
    {
        why = "The settings file " + settingsFile.getFullPathName() + " cannot be reached: " + found.problem;
        refused = found.refusedAnEntry;
        return;
    }

    lockedPlace = std::move(found.place);
    const auto& file = lockedPlace->file;
    const auto lockFile = file.getSiblingFile("." + file.getFileName() + ".lock");
    LockTaking taking(lockedPlace->folder->descriptor(), lockFile.getFileName().toStdString(), lockFile, deadline);
    handle.reset(taking.take());
    why = taking.reason();
}

} // namespace tavrin::melvora
