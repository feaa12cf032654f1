#include "framework/ui/DocumentOpener.h"

#include <sys/stat.h>

namespace tavrin
{

namespace
{
constexpr int openerWaitMs = 5000;

bool isRegularFile(const juce::String& path)
{
    struct stat status
    {
    };
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &status) == 0 && S_ISREG(status.st_mode);
}

// Any character that a terminal or a desktop launcher could read as a second argument or a command
// is refused; a well-formed address has none.
bool isPlainHttpsAddress(const juce::String& address)
{
    if (!address.startsWith("https://") || address.length() <= 8)
        return false;

    for (auto c : address)
        if (c <= ' ' || c == 0x7f)
            return false;
    return true;
}

juce::String environmentOr(const char* name, const juce::String& fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable(name, {});
    return value.isNotEmpty() ? value : fallback;
}
} // namespace

bool launchWithoutShell(const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (!process.start(arguments, 0))
        return false;

    if (!process.waitForProcessToFinish(openerWaitMs))
        return true;

    return process.getExitCode() == 0;
}

bool openLocalDocument(const juce::String& path)
{
    if (!isRegularFile(path))
        return false;
    return processLauncher != nullptr && processLauncher(juce::StringArray{"xdg-open", path});
}

bool openWebPage(const juce::String& address)
{
    if (!isPlainHttpsAddress(address))
        return false;
    return processLauncher != nullptr && processLauncher(juce::StringArray{"xdg-open", address});
}

juce::File findLocalManual()
{
    const juce::String relativePath = "Tavrin/Melvora/Melvora Manual.pdf";
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();

    juce::StringArray folders;
    folders.add(environmentOr("XDG_DATA_HOME", home + "/.local/share"));
    folders.addTokens(environmentOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ":", {});
    folders.removeEmptyStrings();

    juce::Array<juce::File> candidates;
    for (const auto& folder : folders)
        if (juce::File::isAbsolutePath(folder))
            candidates.add(juce::File(folder).getChildFile(relativePath));

    for (const auto& candidate : candidates)
        if (isRegularFile(candidate.getFullPathName()))
            return candidate;

    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

} // namespace tavrin
