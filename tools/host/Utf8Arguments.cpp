#include "tools/host/Utf8Arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace melvora::host
{
namespace
{
// The length of the well-formed character at `at`, or 0 when none starts there. The ranges of the
// second byte exclude overlong forms (after E0, F0), surrogates (after ED) and code points above
// U+10FFFF (after F4).
std::size_t characterLength(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    }
    else
        return 0;
    if (bytes.size() - at < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF)
            return 0;
    return length;
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F), which a terminal may obey.
bool isControl(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    return lead < 0x20 || lead == 0x7F || (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
}
} // namespace

bool isUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto length = characterLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string shownBytes(std::string_view bytes)
{
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto length = characterLength(bytes, at);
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
        if (!isUtf8(argument))
            return "argument \"" + shownBytes(argument) +
                   "\" is not valid UTF-8 (stray bytes shown as \\xNN); arguments must be UTF-8 text";
    return {};
}

std::string utf8WorkingFolder(std::string& error)
{
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (path == nullptr)
        error = std::string("cannot read the working folder: ") + std::strerror(errno);
    else if (!isUtf8(path.get()))
        error = "the working folder \"" + shownBytes(path.get()) +
                "\" is not valid UTF-8 (stray bytes shown as \\xNN); work in one whose path is";
    else
        return path.get();
    return {};
}
} // namespace melvora::host
