#include "tools/host/FileReplacement.h"

#include "tools/host/RemovalOnInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace melvora::host
{
namespace
{
// Room left below the 255-byte limit of a name for the digits that getNonexistentChildFile adds when
// the name is taken.
constexpr int longestTemporaryName = 250;
// The longest path that the system takes: PATH_MAX counts the zero byte that ends it.
constexpr int longestPath = PATH_MAX - 1;

// Named after the target, so that one that a killed process leaves shows whose it was; a short name
// of its own where the target's name is too long for that; and where the path would be too long for
// either, only as many of the random digits as the path has room for, so that every target whose own
// path the system takes has a temporary file beside it.
juce::File temporaryBeside(const juce::File& target)
{
    const auto digits = juce::String::toHexString(juce::Random().nextInt()).paddedLeft('0', 8);
    const auto marker = "melvora_temp" + digits;
    const auto name = target.getFileName();
    const auto folderBytes = target.getFullPathName().getNumBytesAsUTF8() - name.getNumBytesAsUTF8();
    const auto fits = [&](const juce::String& prefix, const juce::String& suffix)
    {
        const auto bytes = static_cast<int>(prefix.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8());
        return bytes <= longestTemporaryName && static_cast<int>(folderBytes) + bytes <= longestPath;
    };
    const juce::String suffix = ".tmp";
    const auto folder = target.getParentDirectory();
    if (const auto named = name + "." + marker; fits(named, suffix))
        return folder.getNonexistentChildFile(named, suffix, false);
    if (fits(marker, suffix))
        return folder.getNonexistentChildFile(marker, suffix, false);
    const int room = std::clamp(longestPath - static_cast<int>(folderBytes), 1, digits.length());
    return folder.getNonexistentChildFile(digits.substring(0, room), {}, false);
}
} // namespace

juce::String refusedOutput(const juce::File& target)
{
    if (target.isDirectory())
        return target.getFullPathName() + " is a folder; the output must be a file";
    if (!target.getParentDirectory().isDirectory())
        return "cannot write " + target.getFullPathName() + ": its folder does not exist";
    return {};
}

bool replaceFile(const juce::File& target, const FileWriter& write, juce::String& error)
{
    if (const auto refusal = refusedOutput(target); refusal.isNotEmpty())
    {
        error = refusal;
        return false;
    }
    const auto temporaryFile = temporaryBeside(target);
    // Declared first, so that it still removes the file on a signal while the TemporaryFile goes.
    const RemovalOnInterrupt removalOnInterrupt(temporaryFile.getFullPathName().toStdString());
    // Removed unless the rename has taken it.
    const juce::TemporaryFile temporary(target, temporaryFile);
    if (!write(temporary.getFile(), error))
        return false;
    // rename() never replaces a folder, even one made at the name since the check above.
    if (std::rename(temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot write " + target.getFullPathName() + ": " + juce::String(std::strerror(errno));
        return false;
    }
    return true;
}
} // namespace melvora::host
