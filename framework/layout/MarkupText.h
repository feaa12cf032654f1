#pragma once

// Markup text reaches the layout engine as bytes; section names and diagnostics need juce::Strings.

#include <juce_core/juce_core.h>

#include <string>

namespace tavrin::Layout
{

// The bytes as UTF-8; invalid UTF-8 (any byte is a word character in markup) keeps its ASCII
// characters and turns every other byte into '?', so no text is ever rejected.
juce::String toJuceString(const std::string& text);

} // namespace tavrin::Layout
