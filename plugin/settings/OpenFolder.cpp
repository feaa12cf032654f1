#include "plugin/settings/OpenFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace tavrin::melvora
{

OpenFolder::OpenFolder(const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    FollowedWay way;

    if (!path.startsWithChar('/'))
        why = "no folder is named (" + juce::String(std::strerror(ENOENT)) + ")";
    else if (way.enter(path.toStdString()))
        open(way);
    else
        why = way.problem();
}

OpenFolder::OpenFolder(const FollowedWay& way)
{
    open(way);
}

void OpenFolder::open(const FollowedWay& way)
{
    // Read through what the way opened: a folder swapped in at its name since is not the one passed.
    handle.reset(::openat(way.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (!handle.isOpen())
        why = juce::String(way.path()) + " cannot be opened (" + juce::String(std::strerror(errno)) + ")";
}

} // namespace tavrin::melvora
