#include "framework/text/Utf8Text.h"

namespace tavrin::melvora
{

std::size_t utf8CharacterLength(std::string_view bytes, std::size_t at) noexcept
{
    const auto byteAt = [&bytes, at](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const auto lead = byteAt(0);

    if (lead < 0x80)
        return 1;

    // The range of the second byte narrows for the leads whose shortest forms, surrogates or upper
    // limit it decides; every later byte is 80 to BF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;

    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;

    if (bytes.size() - at < length || byteAt(1) < low || byteAt(1) > high)
        return 0;

    for (std::size_t k = 2; k < length; ++k)
        if (byteAt(k) < 0x80 || byteAt(k) > 0xBF)
            return 0;

    return length;
}

bool isUtf8Text(std::string_view bytes) noexcept
{
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto length = utf8CharacterLength(bytes, at);

        if (length == 0 || bytes[at] == '\0')
            return false;

        at += length;
    }

    return true;
}

} // namespace tavrin::melvora
