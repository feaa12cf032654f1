#include "plugin/settings/OpenFolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace tavrin::melvora
{

OpenFolder::OpenFolder(const juce::File& folder)
    : handle(::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (handle >= 0)
        ::close(handle);
}

} // namespace tavrin::melvora
