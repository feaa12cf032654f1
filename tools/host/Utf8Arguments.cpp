/*
 * Checks command-line bytes and the working folder's path for UTF-8 before any JUCE string is made
 * from them, and renders refused bytes for messages. shownBytes walks character by character with
 * utf8CharacterLength, keeping printable well-formed characters and escaping everything else as
 * \xNN.
 */
#include "tools/host/Utf8Arguments.h"

#include "framework/text/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace melvora::host
{
namespace
{
using tavrin::melvora::utf8CharacterLength;

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F), which a terminal may obey.
bool isControl(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    // A C1 control is C2 followed by 80 to 9F. This is called only on well-formed characters, so a
    // C2 lead guarantees that character[1] exists.
    return lead < 0x20 || lead == 0x7F || (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
}

// nullopt, with errno set, when it cannot be read (a folder removed while the tool ran in it).
std::optional<std::string> workingFolderBytes()
{
    // getcwd with a null buffer and size 0 allocates the path itself; the unique_ptr frees it with
    // std::free.
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (path == nullptr)
        return std::nullopt;
    return path.get();
}

std::string notUtf8Folder(const std::string& path)
{
    return "the working folder \"" + shownBytes(path) +
           "\" is not valid UTF-8 (stray bytes shown as \\xNN); work in one whose path is";
}
} // namespace

std::string shownBytes(std::string_view bytes)
{
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto length = utf8CharacterLength(bytes, at);
        // A byte that starts no well-formed character (length 0) is taken alone, so the walk
        // always advances. For example, bytes 41 FF 42 show as "A\xFFB".
        const auto character = bytes.substr(at, length == 0 ? 1 : length);
        if (length != 0 && !isControl(character))
            shown += character;
        else
            for (const char c : character)
            {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
                shown += escaped;
            }
        at += character.size();
    }
    return shown;
}

std::string argumentNotUtf8(const std::vector<std::string>& arguments)
{
    for (const auto& argument : arguments)
        if (!tavrin::melvora::isUtf8Text(argument))
            return "argument \"" + shownBytes(argument) +
                   "\" is not valid UTF-8 (stray bytes shown as \\xNN); arguments must be UTF-8 text";
    return {};
}

std::string utf8WorkingFolder(std::string& error)
{
    const auto path = workingFolderBytes();
    // Each failure sets error and falls through to return an empty string; only a readable UTF-8
    // path is returned.
    if (!path)
        error = std::string("cannot read the working folder: ") + std::strerror(errno);
    else if (!tavrin::melvora::isUtf8Text(*path))
        error = notUtf8Folder(*path);
    else
        return *path;
    return {};
}

std::string workingFolderNotUtf8()
{
    const auto path = workingFolderBytes();
    return path && !tavrin::melvora::isUtf8Text(*path) ? notUtf8Folder(*path) : std::string();
}
} // namespace melvora::host
