#include "tools/host/ArgumentFile.h"

#include "tools/host/Utf8Arguments.h"

namespace melvora::host
{
std::optional<juce::File> fileFromArgument(const juce::String& name, juce::String& error)
{
    if (juce::File::isAbsolutePath(name))
        return juce::File(name);
    std::string why;
    const auto folder = utf8WorkingFolder(why);
    if (folder.empty())
    {
        error = juce::String::fromUTF8(why.c_str());
        return std::nullopt;
    }
    return juce::File(juce::String::fromUTF8(folder.c_str())).getChildFile(name);
}
} // namespace melvora::host
