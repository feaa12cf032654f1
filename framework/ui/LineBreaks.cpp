#include "framework/ui/LineBreaks.h"

namespace tavrin
{

namespace
{
// The length of the start of `word` to put on a line: the longest that fits, or up to its last '/'
// in that (not a leading one, which would stand alone).
int lengthToBreakAt(const juce::String& word, const juce::Font& font, float width)
{
    int fitting = 1;
    while (fitting < word.length() && font.getStringWidthFloat(word.substring(0, fitting + 1)) <= width)
        ++fitting;
    const int slash = word.substring(0, fitting).lastIndexOfChar('/');
    return slash > 0 ? slash + 1 : fitting;
}

void breakParagraph(const juce::String& paragraph, const juce::Font& font, float width, juce::StringArray& lines)
{
    juce::String line;
    for (auto word : juce::StringArray::fromTokens(paragraph, " ", {}))
    {
        const auto longer = line.isEmpty() ? word : line + " " + word;
        if (font.getStringWidthFloat(longer) <= width)
        {
            line = longer;
            continue;
        }
        if (line.isNotEmpty())
            lines.add(line);
        while (word.length() > 1 && font.getStringWidthFloat(word) > width)
        {
            const int length = lengthToBreakAt(word, font, width);
            lines.add(word.substring(0, length));
            word = word.substring(length);
        }
        line = word;
    }
    lines.add(line);
}
} // namespace

juce::String breakIntoLines(const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines(text))
        breakParagraph(paragraph, font, width, lines);
    return lines.joinIntoString("\n");
}

} // namespace tavrin
