#pragma once

// What the framework's settings reader may be given, the entries it takes from a file, and the
// compressed form written for it.
//
// The framework's reader (juce::PropertiesFile) takes a damaged binary file after reading part of it,
// or nothing; keeps a text that is not UTF-8 and later writes past its end; re-writes an XML value
// holding text and then an element through its faulty single-line writer (SingleLineXml.h); and adds
// entries with a linear search each, so that a file of many entries takes seconds. It also drops
// quietly what it cannot hold: an entry without a key, the earlier of two keys equal but for case,
// an XML file whose root element does not begin within its first 8192 bytes. This check reads a
// file's bytes as the framework would, tells which of those it is, and takes the entries from those
// same bytes, so that nothing read later from the path can differ from what was judged.
//
// Any thread. Allocates (a compressed file is decompressed, an XML one parsed).

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tavrin::melvora
{

enum class SettingsFileCondition
{
    readable,   // the framework reads every entry, soundly and quickly
    incomplete, // the framework reads part of it, or nothing, soundly
    refused,    // the framework's reader must not see it
};

// The effect writes one entry (its presets), and the framework's state modules at most one for the
// key mappings and one per root state module, of which this product makes none: three at most. With
// at most 512 entries of keys up to 256 bytes, the case-insensitive search that adds each entry stays
// near 3 * 10^7 character comparisons; 40,000 entries took 30 s.
inline constexpr int maxSettingsEntries = 512;
inline constexpr std::size_t maxSettingsKeyBytes = 256;

struct SettingsFileReading
{
    SettingsFileCondition condition;
    juce::StringPairArray entries{true}; // what the framework's reader takes; none when refused
};

// `bytes`: the whole file. More than maxDocumentBytes (DocumentScreen.h), or more once decompressed,
// is refused.
SettingsFileReading readSettingsFile(const juce::MemoryBlock& bytes);
SettingsFileCondition examineSettingsFile(const juce::MemoryBlock& bytes);

// The file the framework writes for these entries in its compressed binary form.
juce::MemoryBlock encodeCompressedSettings(const juce::StringPairArray& entries);

} // namespace tavrin::melvora
