#include "tools/host/Utf8Arguments.h"

#include "framework/text/Utf8Text.h"

#include <gtest/gtest.h>

// The ranges of well-formed UTF-8 as Unicode's table of byte sequences gives them, at their edges.

namespace
{
TEST(Utf8Arguments, WellFormedUtf8AndEveryOtherByteAreToldApartAndShownSafely)
{
    const struct
    {
        const char* bytes;
        bool utf8;
        const char* shown;
    } cases[] = {
        {"", true, ""},
        {"take 1.wav", true, "take 1.wav"},
        {"caf\xC3\xA9 \xE2\x99\xAA \xF0\x9F\x8E\xB5", true, "caf\xC3\xA9 \xE2\x99\xAA \xF0\x9F\x8E\xB5"},
        {"\xC2\x80", true, "\\xC2\\x80"},                               // U+0080, a control character: shown escaped
        {"\xC2\xA0\xDF\xBF", true, "\xC2\xA0\xDF\xBF"},                 // U+00A0, U+07FF
        {"\xE0\xA0\x80\xED\x9F\xBF", true, "\xE0\xA0\x80\xED\x9F\xBF"}, // U+0800, U+D7FF
        {"\xEE\x80\x80\xEF\xBF\xBF", true, "\xEE\x80\x80\xEF\xBF\xBF"}, // U+E000, U+FFFF
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"}, // U+10000, U+10FFFF
        {"a\tb\x7F", true, "a\\x09b\\x7F"},
        {"\xE0 faire", false, "\\xE0 faire"}, // Latin-1
        {"\x80", false, "\\x80"},             // a continuation byte alone
        {"\xC3", false, "\\xC3"},             // a sequence cut short
        {"\xE2\x82", false, "\\xE2\\x82"},
        {"\xC0\x80", false, "\\xC0\\x80"}, // overlong forms
        {"\xC1\xA1", false, "\\xC1\\xA1"},
        {"\xE0\x9F\xBF", false, "\\xE0\\x9F\\xBF"},
        {"\xF0\x8F\xBF\xBF", false, "\\xF0\\x8F\\xBF\\xBF"},
        {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false, "\\xF5\\x80\\x80\\x80"},
        {"\xFF", false, "\\xFF"},
        {"\xB2\xB3", false, "\\xB2\\xB3"}, // no digits
        {"\xC3\xA9\xE9\xC3\xA9", false, "\xC3\xA9\\xE9\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(tavrin::melvora::isUtf8Text(c.bytes), c.utf8);
        EXPECT_EQ(melvora::host::shownBytes(c.bytes), c.shown);
        EXPECT_TRUE(tavrin::melvora::isUtf8Text(melvora::host::shownBytes(c.bytes)));
    }
}

TEST(Utf8Arguments, TheFirstArgumentThatIsNotUtf8IsNamed)
{
    using melvora::host::argumentNotUtf8;
    EXPECT_EQ(argumentNotUtf8({}), "");
    EXPECT_EQ(argumentNotUtf8({"--param", "Transpose=12", "\xC3\xA9t\xC3\xA9.wav"}), "");
    EXPECT_EQ(argumentNotUtf8({"in.wav", "\xE9t\xE9.wav", "\xFF"}),
              "argument \"\\xE9t\\xE9.wav\" is not valid UTF-8 (stray bytes shown as \\xNN); arguments must be "
              "UTF-8 text");
}
} // namespace
