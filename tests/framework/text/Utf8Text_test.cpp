/*
 * Checks isUtf8Text against named byte strings: valid lowest and highest forms of each length are
 * accepted, while truncated, overlong, surrogate, out-of-range, invalid-lead and zero-byte strings
 * are rejected.
 */
#include "framework/text/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using tavrin::melvora::isUtf8Text;

// The forms and limits of RFC 3629: each character in its shortest form, up to U+10FFFF, no surrogates.
TEST(Utf8Text, OnlyTheShortestFormOfEachCharacterPasses)
{
    const struct
    {
        const char* name;
        std::string bytes;
        // True means the whole string must be accepted; false means any one flaw must reject it.
        bool text;
    } cases[] = {
        {"nothing", "", true},
        {"ASCII", "Melvora_temp1a.settings", true},
        {"two bytes, lowest and highest", "\xC2\x80\xDF\xBF", true},
        {"three bytes, lowest and highest", "\xE0\xA0\x80\xEF\xBF\xBF", true},
        {"the last before the surrogates, the first after", "\xED\x9F\xBF\xEE\x80\x80", true},
        {"four bytes, lowest and U+10FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
        {"a continuation byte alone", "a\x80", false},
        {"B2 B3, which the framework reads as digits", "\xB2\xB3", false},
        {"Latin-1 before ASCII", "\xE0 faire", false},
        {"a lead cut short at the end", "a\xC3", false},
        {"a three-byte lead cut short", "\xE4\xB8", false},
        {"a three-byte lead before ASCII", "\xE0\x80xx", false},
        {"overlong two bytes for a", "\xC1\xA1", false},
        {"overlong two bytes for /", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x9F\xBF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a lead that starts nothing", "\xF5\x80\x80\x80", false},
        {"FF", "\xFF", false},
        {"a zero byte", std::string("a\0b", 3), false},
    };

    // Each case streams its name into the failure message, since every case runs inside the one
    // test.
    for (const auto& c : cases)
        EXPECT_EQ(isUtf8Text(c.bytes), c.text) << c.name;
}

} // namespace
