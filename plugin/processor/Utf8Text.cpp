#include "plugin/processor/Utf8Text.h"

namespace tavrin::melvora
{

bool isUtf8Text(std::string_view bytes) noexcept
{
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };

    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto lead = byteAt(i);

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the second byte narrows for the leads whose shortest forms, surrogates or
        // upper limit it decides; every later byte is 80 to BF.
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
            return false;

        if (bytes.size() - i < length || byteAt(i + 1) < low || byteAt(i + 1) > high)
            return false;

        for (std::size_t k = 2; k < length; ++k)
            if (byteAt(i + k) < 0x80 || byteAt(i + k) > 0xBF)
                return false;

        i += length;
    }

    return true;
}

} // namespace tavrin::melvora
