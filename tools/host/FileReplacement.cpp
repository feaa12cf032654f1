#include "tools/host/FileReplacement.h"

#include "tools/host/RemovalOnInterrupt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace melvora::host
{
namespace
{
// Room left below the 255-byte limit of a name for the digits that getNonexistentChildFile adds when
// the name is taken.
constexpr int longestTemporaryName = 250;

// Named after the target, so that one that a killed process leaves shows whose it was; a short name
// of its own where the target's name is too long for that.
juce::File temporaryBeside(const juce::File& target)
{
    const auto marker = "melvora_temp" + juce::String::toHexString(juce::Random().nextInt());
    const auto named = target.getFileName() + "." + marker;
    const juce::String suffix = ".tmp";
    const bool fits = named.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8() <= longestTemporaryName;
    return target.getParentDirectory().getNonexistentChildFile(fits ? named : marker, suffix, false);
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
