#include "plugin/settings/FolderWithParents.h"

#include "plugin/settings/FollowedWay.h"
#include "plugin/settings/PathNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::melvora
{

bool makeFolderWithParents(const juce::File& folder, const juce::File& privateUpTo)
{
    const auto path = folder.getFullPathName().toStdString();

    if (path.empty() || path.front() != '/')
        return false;

    FollowedWay way;
    const auto names = namesOnPath(path);
    // Where the folder is not inside it, every folder made is private.
    const auto privateNames =
        folder.isAChildOf(privateUpTo) ? namesOnPath(privateUpTo.getFullPathName().toStdString()).size() : names.size();

    for (std::size_t index = 0; index < names.size(); ++index)
    {
        const auto& name = names[index];
        const mode_t mode = index < privateNames ? 0700 : 0755;
        struct stat entry
        {
        };

        // Only a name with nothing at it is made; one made meanwhile by another process is entered as it is.
        if (::fstatat(way.folder(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 &&
            (errno != ENOENT || (::mkdirat(way.folder(), name.c_str(), mode) != 0 && errno != EEXIST)))
            return false;

        if (!way.enter(name))
            return false;
    }

    return true;
}

} // namespace tavrin::melvora
