#include "tools/host/FileReplacement.h"

#include "tools/host/RemovalOnInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace melvora::host
{
namespace
{
// The longest name and the longest path that the system takes: PATH_MAX counts the zero byte that
// ends a path.
constexpr int longestName = NAME_MAX;
constexpr int longestPath = PATH_MAX - 1;
constexpr int randomDigits = 8;

// Random hex digits, `width` of them, between a prefix and a suffix.
struct TemporaryName
{
    juce::String prefix;
    int width;
    juce::String suffix;
};

// Named after the target, so that one that a killed process leaves shows whose it was; a short name
// of its own where the target's name is too long for that; and where the path would be too long for
// either, only as many random digits as the path has room for, so that every target whose own path
// the system takes has a temporary file beside it. A name that is taken (by a link that leads
// nowhere too) gives way to one with other digits; none when every name of that form is taken.
std::optional<juce::File> temporaryBeside(const juce::File& target)
{
    const auto name = target.getFileName();
    // Ends with '/'. Names are joined to it by hand: JUCE would read a leading '~' as a home folder.
    const auto folder = target.getFullPathName().dropLastCharacters(name.length());
    const auto folderBytes = static_cast<int>(folder.getNumBytesAsUTF8());
    const auto fits = [&](const TemporaryName& form)
    {
        const auto bytes =
            static_cast<int>(form.prefix.getNumBytesAsUTF8() + form.suffix.getNumBytesAsUTF8()) + form.width;
        return bytes <= longestName && folderBytes + bytes <= longestPath;
    };
    auto form = TemporaryName{name + ".melvora_temp", randomDigits, ".tmp"};
    if (!fits(form))
        form = {"melvora_temp", randomDigits, ".tmp"};
    if (!fits(form))
        form = {{}, std::clamp(longestPath - folderBytes, 1, randomDigits), {}};

    // From a random name, by a random odd step, which meets each of the 16^width names once: two
    // processes that draw the same first name most likely part at the next. The walk stops at the
    // first free name, so it tries at most one more than the folder holds.
    juce::Random random;
    const auto draw = [&] { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(random.nextInt())); };
    const std::uint64_t names = std::uint64_t{1} << (4 * form.width);
    const auto step = (draw() | 1) % names;
    auto digits = draw() >> (4 * (randomDigits - form.width));
    for (std::uint64_t tried = 0; tried < names; ++tried, digits = (digits + step) % names)
    {
        const juce::File candidate(
            folder + form.prefix +
            juce::String::toHexString(static_cast<juce::int64>(digits)).paddedLeft('0', form.width) + form.suffix);
        struct stat status;
        if (::lstat(candidate.getFullPathName().toRawUTF8(), &status) != 0)
            return candidate;
    }
    return std::nullopt;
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
    if (!temporaryFile)
    {
        error = "cannot write " + target.getFullPathName() +
                ": every name that fits for a temporary file beside it is taken";
        return false;
    }
    // Declared first, so that it still removes the file on a signal while the TemporaryFile goes.
    const RemovalOnInterrupt removalOnInterrupt(temporaryFile->getFullPathName().toStdString());
    // Removed unless the rename has taken it.
    const juce::TemporaryFile temporary(target, *temporaryFile);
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
