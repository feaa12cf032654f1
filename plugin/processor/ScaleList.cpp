/*
 * Builds the fixed list of named scales from twelve-character bit strings and answers lookups by
 * index, pattern or name. Static helpers parse a pattern string, find the n-th degree of a
 * pattern, count its classes and set one bit.
 */
#include "plugin/processor/ScaleList.h"

#include "plugin/processor/PitchClasses.h"

#include <bit>
#include <stdexcept>

namespace tavrin::melvora
{

ScaleList::ScaleList()
{
    const struct
    {
        const char* name;
        const char* pattern;
    } scales[] = {
        {"major", "101011010101"},    {"dorian", "101101010110"},     {"phrygian", "110101011010"},
        {"lydian", "101010110101"},   {"mixolydian", "101011010110"}, {"minor", "101101011010"},
        {"locrian", "110101101010"},  {"harmonic", "101101011001"},   {"gypsy I", "101100111001"},
        {"gypsy II", "110011011001"}, {"chromatic", "111111111111"},
    };

    for (const auto& scale : scales)
        entries.add({scale.name, patternFromString(scale.pattern)});
}

juce::String ScaleList::getName(int index) const
{
    // An out-of-range index gives an empty name.
    return juce::isPositiveAndBelow(index, entries.size()) ? entries.getReference(index).name : juce::String();
}

ScaleList::Pattern ScaleList::patternAt(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, entries.size()) ? entries.getReference(index).pattern : Pattern{0};
}

int ScaleList::indexOfPattern(Pattern pattern) const noexcept
{
    // Linear search; the first entry with the pattern wins, and the empty pattern matches no entry
    // here.
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference(i).pattern == pattern)
            return i;

    return -1;
}

int ScaleList::indexOfName(const juce::String& name) const noexcept
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference(i).name == name)
            return i;

    return -1;
}

ScaleList::Pattern ScaleList::patternFromString(const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    // A shorter or longer text would leave classes undefined or set bits beyond the octave.
    if (text.length() != pitchClasses)
        throw std::invalid_argument("a scale pattern has twelve characters");

    Pattern pattern = 0;

    for (int k = 0; k < pitchClasses; ++k)
    {
        // Character k becomes bit k, so the root is the lowest bit.
        const auto character = text[k];

        if (character == '1')
            setBit(pattern, k);
        else if (character != '0')
            throw std::invalid_argument("a scale pattern holds only '0' and '1'");
    }

    return pattern;
}

int ScaleList::nthDegree(Pattern pattern, int n) noexcept
{
    // The post-decrement counts set bits down to the n-th. For major with n = 2, the set bits are
    // 0, 2 and 4, so it returns 4. A negative n never reaches 0, so it gives −1.
    for (int k = 0; k < pitchClasses; ++k)
        if ((pattern >> k) & 1u)
            if (n-- == 0)
                return k;

    return -1;
}

int ScaleList::count(Pattern pattern) noexcept
{
    // Bits 12 and up are masked off before counting.
    return std::popcount(static_cast<Pattern>(pattern & allClasses));
}

void ScaleList::setBit(Pattern& pattern, int k) noexcept
{
    if (juce::isPositiveAndBelow(k, pitchClasses))
        pattern = static_cast<Pattern>(pattern | (1u << k));
}

} // namespace tavrin::melvora
