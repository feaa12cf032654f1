/*
 * Converts markup bytes to a juce::String without ever failing, decoding valid UTF-8 and otherwise
 * keeping only ASCII.
 */
#include "framework/layout/MarkupText.h"

#include <algorithm>
#include <limits>

namespace tavrin::Layout
{

juce::String toJuceString(const std::string& text)
{
    const auto size = static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max()));
    // An embedded NUL would cut the c_str copy below short, so it too takes the '?' path.
    if (juce::CharPointer_UTF8::isValidString(text.data(), size) && text.find('\0') == std::string::npos)
        return juce::String::fromUTF8(text.data(), size);

    std::string ascii(text);
    for (auto& c : ascii)
        if (static_cast<unsigned char>(c) > 127 || c == '\0')
            c = '?';
    return juce::String(ascii.c_str());
}

} // namespace tavrin::Layout
