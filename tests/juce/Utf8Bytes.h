#pragma once

// What a juce::String made from bytes must hold, worked out apart from the patched juce_core, and the
// check that the string's size, its bytes and its walks agree with it.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace melvora::test
{
inline constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

// The expected text: each character of RFC 3629 as it is, each byte that is not part of one as
// U+FFFD; up to the first zero byte and at most `maxChars` characters.
struct Utf8Text
{
    std::string bytes;
    std::size_t characters = 0;
};

// The length of the character at `b` decoded by its bit patterns, then held to the shortest form,
// the scalar values and U+10FFFF; 0 when no character starts there.
inline std::size_t characterLength(const unsigned char* b, std::size_t available)
{
    std::size_t length = 0;
    char32_t value = 0;
    if (b[0] < 0x80)
        return 1;
    if ((b[0] & 0xE0) == 0xC0)
        length = 2, value = b[0] & 0x1Fu;
    else if ((b[0] & 0xF0) == 0xE0)
        length = 3, value = b[0] & 0x0Fu;
    else if ((b[0] & 0xF8) == 0xF0)
        length = 4, value = b[0] & 0x07u;
    else
        return 0;
    if (length > available)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((b[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b[i] & 0x3Fu);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < shortest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

inline Utf8Text expectedText(std::string_view bytes, std::size_t maxChars = noLimit)
{
    Utf8Text text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size() && b[i] != 0 && text.characters < maxChars; ++text.characters)
    {
        const auto length = characterLength(b + i, bytes.size() - i);
        text.bytes += length > 0 ? bytes.substr(i, length) : std::string_view("\xEF\xBF\xBD");
        i += length > 0 ? length : 1;
    }
    return text;
}

inline std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= 0x20 && byte < 0x7F ? std::string(1, c)
                                            : std::string{'\\', 'x', digits[byte >> 4], digits[byte & 15]};
    }
    return text;
}

// Empty when `s` holds `expected` and every way of reading it agrees: its byte count, its length,
// and stepping through it character by character, which must end on its zero byte. Otherwise what
// differs. The walks are bounded by the expected size, so that a wrong one is reported, not followed.
inline std::string disagreement(const juce::String& s, const Utf8Text& expected)
{
    const auto* raw = s.toRawUTF8();
    const auto size = expected.bytes.size();
    if (std::string_view(raw) != expected.bytes)
        return "holds '" + hex(raw) + "', expected '" + hex(expected.bytes) + "'";
    if (s.getNumBytesAsUTF8() != size || static_cast<std::size_t>(s.length()) != expected.characters)
        return "counts " + std::to_string(s.getNumBytesAsUTF8()) + " bytes and " + std::to_string(s.length()) +
               " characters";

    std::size_t stepped = 0;
    auto p = s.getCharPointer();
    while (p.getAddress() < raw + size)
        ++p, ++stepped;
    std::size_t decoded = 0;
    auto q = s.getCharPointer();
    while (q.getAddress() < raw + size && q.getAndAdvance() != 0)
        ++decoded;
    if (p.getAddress() != raw + size || q.getAddress() != raw + size || stepped != expected.characters ||
        decoded != expected.characters)
        return "its walks end " + std::to_string(p.getAddress() - raw) + " and " +
               std::to_string(q.getAddress() - raw) + " bytes in, after " + std::to_string(stepped) + " and " +
               std::to_string(decoded) + " characters";
    return {};
}
} // namespace melvora::test
