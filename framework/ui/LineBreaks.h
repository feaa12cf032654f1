#pragma once

// Lines of text no wider than a width in a font, for text that JUCE's layout would overflow: it
// breaks only at spaces, so a word wider than its line (a long path) is cut at the edges. Message
// thread (fonts).

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// The text with '\n' where its lines end: the given breaks are kept, and a line breaks at its last
// space that fits; a word too wide for a line breaks after its last '/' that fits, else after its
// last character that fits (at least one per line). Nothing of the text is dropped but the spaces
// where lines break.
juce::String breakIntoLines(const juce::String& text, const juce::Font& font, float width);

} // namespace tavrin
