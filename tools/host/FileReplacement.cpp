#include "tools/host/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace melvora::host
{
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
    // A short name of its own, not the target's with a suffix: a target name near the 255-byte limit
    // still has room beside it. Removed unless the rename has taken it.
    const juce::TemporaryFile temporary(
        target, target.getParentDirectory().getNonexistentChildFile(
                    "melvora_temp" + juce::String::toHexString(juce::Random().nextInt()), ".tmp", false));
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
