#include "framework/ui/DocumentOpener.h"

#include <sys/stat.h>

namespace tavrin
{

namespace
{
constexpr int openerWaitMs = 5000;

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
} // namespace

bool isRegularFile(const juce::String& path)
{
    struct stat status
    {
    };
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &status) == 0 && S_ISREG(status.st_mode);
}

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

} // namespace tavrin
