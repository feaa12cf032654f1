#include "plugin/settings/FolderOwner.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
// Only for passing through and for the *at calls: this needs the right to search a folder, as a path
// does, not to read it.
constexpr int passingFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The folder `name` in `parent`, made when it is missing; -1 when it is not a folder or cannot be made.
int openOrMake(int parent, const char* name)
{
    if (const int existing = ::openat(parent, name, passingFlags); existing >= 0 || errno != ENOENT)
        return existing;

    // Made meanwhile by another process: theirs, opened as it is.
    if (::mkdirat(parent, name, 0777) != 0)
        return errno == EEXIST ? ::openat(parent, name, passingFlags) : -1;

    const int made = ::openat(parent, name, passingFlags | O_NOFOLLOW);
    struct stat madeStatus
    {
    };
    struct stat parentStatus
    {
    };

    // What another user may have put at the name since is not this process's, and keeps its owner.
    if (made >= 0 && ::fstat(made, &madeStatus) == 0 && madeStatus.st_uid == ::geteuid() &&
        ::fstat(parent, &parentStatus) == 0)
        giveToFolderOwner(made, parentStatus);

    return made;
}
} // namespace

void giveToFolderOwner(int made, const struct stat& folder)
{
    if (folder.st_uid != ::geteuid())
        (void)!::fchownat(made, "", folder.st_uid, folder.st_gid, AT_EMPTY_PATH);
}

bool makeFolderWithParents(const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();

    if (path.empty() || path.front() != '/')
        return false;

    int current = ::open("/", passingFlags);

    for (std::size_t start = 1; current >= 0 && start < path.size();)
    {
        const auto end = std::min(path.find('/', start), path.size());
        const auto name = path.substr(start, end - start);
        start = end + 1;

        if (name.empty())
            continue;

        const int next = openOrMake(current, name.c_str());
        ::close(current);
        current = next;
    }

    if (current < 0)
        return false;

    ::close(current);
    return true;
}

} // namespace tavrin::melvora
