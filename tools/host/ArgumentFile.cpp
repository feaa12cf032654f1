#include "tools/host/ArgumentFile.h"

#include "tools/host/HomeFolderNames.h"
#include "tools/host/Utf8Arguments.h"

namespace melvora::host
{
std::optional<juce::File> fileFromArgument(const juce::String& name, juce::String& error)
{
    std::string why;
    const auto placed = withHomeFolder(name.toStdString(), why);
    if (placed && placed->starts_with('/'))
        return juce::File(juce::String::fromUTF8(placed->c_str()));
    const auto folder = placed ? utf8WorkingFolder(why) : std::string();
    if (folder.empty())
    {
        error = juce::String::fromUTF8(why.c_str());
        return std::nullopt;
    }
    // Behind "./", a leading '~' (a name of no user, left as it is) is not a home folder to JUCE.
    return juce::File(juce::String::fromUTF8(folder.c_str())).getChildFile("./" + name);
}
} // namespace melvora::host
