/*
 * Builds the XDG data folders from the environment in search order and returns the manual under
 * the first one where it exists as a regular file. Each variable is read with getenv, and
 * addFolder checks every path before it becomes a juce::File. findLocalManual turns each folder
 * into a candidate and asks the file system about them on every call, so a manual installed while
 * the editor is open is found the next time.
 */
#include "plugin/editor/LocalManual.h"

#include "framework/ui/DocumentOpener.h"
#include "framework/text/Utf8Text.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tavrin::melvora
{

namespace
{
// The variable's bytes; nullptr when it is unset or empty.
const char* nonEmptyVariable(const char* name)
{
    const char* const value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// HOME's bytes, or the account's home folder where HOME is unset, as the framework would take it.
const char* homeFolder()
{
    // Only an unset HOME falls back to the password database. getpwuid may give null, and then no
    // home folder is added at all.
    if (const char* const home = std::getenv("HOME"))
        return home;
    const auto* const account = ::getpwuid(::getuid());
    return account != nullptr ? account->pw_dir : nullptr;
}

void addFolder(std::string_view path, std::vector<juce::File>& folders)
{
    // An empty piece of the list, such as the one between two adjacent colons, fails starts_with
    // and is dropped, as is any relative path.
    if (path.starts_with('/') && isUtf8Text(path))
        folders.emplace_back(juce::String::fromUTF8(path.data(), static_cast<int>(path.size())));
}

std::vector<juce::File> dataFolders()
{
    std::vector<juce::File> folders;
    if (const char* const dataHome = nonEmptyVariable("XDG_DATA_HOME"))
        addFolder(dataHome, folders);
    else if (const char* const home = homeFolder())
        addFolder(std::string(home) + "/.local/share", folders);

    const char* const listed = nonEmptyVariable("XDG_DATA_DIRS");
    const std::string_view list = listed != nullptr ? listed : "/usr/local/share:/usr/share";
    // The loop runs while start <= size so that the piece after the last colon counts too. For
    // "/a:/b" (size 5), find gives 2, so "/a" is added and start becomes 3. The next find returns
    // npos, which is clamped to 5, so "/b" is added and start becomes 6, which ends the loop.
    for (std::size_t start = 0; start <= list.size();)
    {
        const auto end = std::min(list.find(':', start), list.size());
        addFolder(list.substr(start, end - start), folders);
        start = end + 1;
    }
    return folders;
}
} // namespace

juce::File findLocalManual()
{
    const juce::String relativePath = "Tavrin/Melvora/Melvora Manual.pdf";
    juce::Array<juce::File> candidates;
    for (const auto& folder : dataFolders())
        candidates.add(folder.getChildFile(relativePath));

    for (const auto& candidate : candidates)
        if (isRegularFile(candidate.getFullPathName()))
            return candidate;

    // The first candidate is the XDG_DATA_HOME one when that folder was usable, and it is returned
    // even though no file is there. An empty File results only when no folder passed addFolder.
    return candidates.isEmpty() ? juce::File() : candidates.getFirst();
}

} // namespace tavrin::melvora
