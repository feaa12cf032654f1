/*
 * Defines the 16-byte identifier and builds one from its text at compile time. Because acfUid is
 * consteval, a misplaced hyphen or a non-hex character reaches a throw and stops the build rather
 * than failing at run time. Two identifiers compare equal by their raw bytes.
 */
#pragma once

// A 16-byte interface or class identifier, laid out as the text form reads
// ({Data1-Data2-Data3-Data4[0..1]-Data4[2..7]}). Two identifiers are the same only when all 16
// bytes are.

#include <cstdint>
#include <cstring>

struct AcfUid
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The fields pack with no padding, so the memcmp in operator== compares only field bytes.
static_assert(sizeof(AcfUid) == 16);

namespace acf_detail
{
// Reads count digits from text[first], most significant first; for "0A" the value goes 0, then
// 0*16+10 = 10.
consteval std::uint32_t hexDigits(const char* text, int first, int count)
{
    std::uint32_t value = 0;
    for (int i = first; i < first + count; ++i)
    {
        const char c = text[i];
        // Upper- and lower-case hex digits both count; any other character takes the throw branch,
        // which ends constant evaluation.
        const std::uint32_t digit = c >= '0' && c <= '9'   ? std::uint32_t(c - '0')
                                    : c >= 'A' && c <= 'F' ? std::uint32_t(c - 'A' + 10)
                                    : c >= 'a' && c <= 'f' ? std::uint32_t(c - 'a' + 10)
                                                           : throw "not a hexadecimal digit";
        value = value * 16 + digit;
    }
    return value;
}
} // namespace acf_detail

// From the text form without braces, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", checked while compiling.
consteval AcfUid acfUid(const char (&text)[37])
{
    // The array size 37 is the 36 characters plus the terminating null, so a text with braces or
    // of another length does not even bind.
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw "identifier text is not in 8-4-4-4-12 form";
    using acf_detail::hexDigits;
    // Data4 takes two bytes before the fourth hyphen (positions 19 and 21) and six after it (24 to
    // 34 in steps of 2). Four hex digits always fit the 16-bit casts.
    return AcfUid{hexDigits(text, 0, 8),
                  static_cast<std::uint16_t>(hexDigits(text, 9, 4)),
                  static_cast<std::uint16_t>(hexDigits(text, 14, 4)),
                  {static_cast<std::uint8_t>(hexDigits(text, 19, 2)), static_cast<std::uint8_t>(hexDigits(text, 21, 2)),
                   static_cast<std::uint8_t>(hexDigits(text, 24, 2)), static_cast<std::uint8_t>(hexDigits(text, 26, 2)),
                   static_cast<std::uint8_t>(hexDigits(text, 28, 2)), static_cast<std::uint8_t>(hexDigits(text, 30, 2)),
                   static_cast<std::uint8_t>(hexDigits(text, 32, 2)),
                   static_cast<std::uint8_t>(hexDigits(text, 34, 2))}};
}

inline bool operator==(const AcfUid& a, const AcfUid& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(AcfUid)) == 0;
}
