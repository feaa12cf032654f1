/*
 * Checks that breakIntoLines splits text into newline-separated lines that fit a pixel width. It
 * prefers breaks at spaces, then after slashes, then between characters, and it keeps every
 * character. Widths are given as a number of 'm' glyphs and measured with the same font that does
 * the breaking.
 */
#include "framework/ui/LineBreaks.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using LineBreaksTest = tavrin::test::MessageThreadFixture;

// Each case: the text, the width in characters of 'm' (a wide glyph), and the lines it must give.
TEST_F(LineBreaksTest, BreaksAtSpacesThenAfterASlashThenBetweenCharactersAndKeepsEveryCharacter)
{
    const juce::Font font(15.0f);
    // Turns a count of 'm' glyphs into pixels with the breaking font, so the limits hold whatever
    // size the font measures 'm' at.
    const auto widthOf = [&](int ms) { return font.getStringWidthFloat(juce::String::repeatedString("m", ms)); };
    const struct
    {
        const char* text;
        int width;
        juce::StringArray lines;
    } cases[] = {
        {"mm mm mm", 5, {"mm mm", "mm"}},
        {"mm\nmm mm", 5, {"mm", "mm mm"}},
        {"a /mmm/mmm/mmm b", 8, {"a", "/mmm/mmm/", "mmm b"}},
        {"/mmmmmmmmmm/m", 4, {"/mmm", "mmmm", "mmm/", "m"}},
        {"mmmmmmm", 3, {"mmm", "mmm", "m"}},
        {"m", 0, {"m"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto broken = tavrin::breakIntoLines(c.text, font, widthOf(c.width));
        EXPECT_EQ(juce::StringArray::fromLines(broken), c.lines) << broken;
        for (const auto& line : juce::StringArray::fromLines(broken))
            EXPECT_TRUE(line.length() == 1 || font.getStringWidthFloat(line) <= widthOf(c.width)) << line;
    }
}

} // namespace
