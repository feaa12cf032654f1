#include "plugin/settings/OpenFolder.h"

#include "plugin/settings/Descriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin::melvora
{

OpenFolder::OpenFolder(const juce::File& folder)
    : handle(::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      error(handle >= 0 ? 0 : errno)
{
}

juce::String OpenFolder::problem() const
{
    return error != 0 ? juce::String(std::strerror(error)) : juce::String();
}

OpenFolder::~OpenFolder()
{
    if (handle >= 0)
        closeUncancelled(handle);
}

} // namespace tavrin::melvora
