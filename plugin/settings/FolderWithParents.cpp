#include "plugin/settings/FolderWithParents.h"

#include "plugin/settings/Descriptor.h"
#include "plugin/settings/PathNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

    // One made meanwhile by another process is opened as it is.
    if (::mkdirat(parent, name, 0777) != 0 && errno != EEXIST)
        return -1;

    return ::openat(parent, name, passingFlags);
}
} // namespace

bool makeFolderWithParents(const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();

    if (path.empty() || path.front() != '/')
        return false;

    Descriptor current(::open("/", passingFlags));

    for (const auto& name : namesOnPath(path))
    {
        if (!current.isOpen())
            break;

        current.reset(openOrMake(current.get(), name.c_str()));
    }

    return current.isOpen();
}

} // namespace tavrin::melvora
