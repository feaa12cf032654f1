#pragma once

// What the framework's settings reader may be given, and the compressed form written for it.
//
// The framework's reader (juce::PropertiesFile) takes a damaged binary file after reading part of it,
// or nothing; keeps a text that is not UTF-8 and later writes past its end; re-writes an XML value
// holding text and then an element through its faulty single-line writer (SingleLineXml.h); and adds
// entries with a linear search each, so that a file of many entries takes seconds. This check reads a
// file's bytes as the framework would and tells which of those it is, before the framework sees them.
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

// The effect writes a handful of entries with short keys. With at most 128 entries of keys up to
// 256 bytes, the framework's case-insensitive search to add them stays near a million character
// comparisons; 40,000 entries took 30 s.
inline constexpr int maxSettingsEntries = 128;
inline constexpr std::size_t maxSettingsKeyBytes = 256;

// `bytes`: the whole file. More than maxDocumentBytes (DocumentScreen.h), or more once decompressed,
// is refused.
SettingsFileCondition examineSettingsFile(const juce::MemoryBlock& bytes);

// The file the framework writes for these entries in its compressed binary form.
juce::MemoryBlock encodeCompressedSettings(const juce::StringPairArray& entries);

} // namespace tavrin::melvora
