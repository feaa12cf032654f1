#pragma once

// The named scales that the processor derives its pitch-class map from and that the editor's scale
// menus offer, in a fixed order. A pattern holds one bit per pitch class counted in semitones above
// the root: bit k set when the class k semitones up belongs to the scale (bits 12 and up are never
// set). Index −1, or any index outside the list, stands for "no scale" and has the empty pattern.
//
// Threads: filled at construction and never changed; every query is safe on any thread, including
// the audio thread, and allocates nothing except getName (a string copy).

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tavrin::melvora
{

class ScaleList final
{
public:
    using Pattern = std::uint16_t;

    // The eleven scales, "major" (index 0) to "chromatic" (index 10).
    ScaleList();

    juce::String getName(int index) const;
    int size() const noexcept { return entries.size(); }
    Pattern patternAt(int index) const noexcept;
    int indexOfPattern(Pattern pattern) const noexcept;
    int indexOfName(const juce::String& name) const noexcept;

    // Twelve characters '0' or '1', the root first; "" is the empty pattern. Any other character, or
    // a text of another length, throws std::invalid_argument.
    static Pattern patternFromString(const juce::String& text);

    // The pitch class of the n-th scale degree (n from 0, counted from the root upwards); −1 when the
    // pattern has no such degree.
    static int nthDegree(Pattern pattern, int n) noexcept;
    static int count(Pattern pattern) noexcept;
    // Sets bit k when k is 0..11; other k leave the pattern as it is.
    static void setBit(Pattern& pattern, int k) noexcept;

private:
    struct Entry
    {
        juce::String name;
        Pattern pattern = 0;
    };

    juce::Array<Entry> entries;
};

} // namespace tavrin::melvora
