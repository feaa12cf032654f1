#pragma once

// Settings files for the settings tests, made and read without the code under test: the framework's
// binary forms (a four-character tag, then, gzip-compressed or not, the entry count and each key and
// value as zero-terminated text) and its XML form, and the user presets inside one, judged the way the
// preset list shows them (a name, and twelve finite values within 50 cents either way).

#include "plugin/settings/DocumentScreen.h"
#include "tests/plugin/settings/FolderBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::test
{

using SettingsEntries = std::vector<std::pair<std::string, std::string>>;

inline std::string entryBody(const SettingsEntries& entries, std::optional<juce::int32> announced = std::nullopt)
{
    std::string body(4, '\0');
    const auto count = static_cast<juce::uint32>(announced.value_or(static_cast<juce::int32>(entries.size())));
    for (int i = 0; i < 4; ++i)
        body[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xff);
    for (const auto& [key, value] : entries)
    {
        body += key;
        body += '\0';
        body += value;
        body += '\0';
    }
    return body;
}

inline juce::MemoryBlock gzipped(const std::string& body)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipped(out, 9);
        zipped.write(body.data(), body.size());
    }
    return out.getMemoryBlock();
}

inline juce::MemoryBlock binarySettingsFile(const std::string& body, bool compressed)
{
    juce::MemoryBlock file(compressed ? "CPRP" : "PROP", 4);
    if (compressed)
    {
        const auto zipped = gzipped(body);
        file.append(zipped.getData(), zipped.getSize());
    }
    else
        file.append(body.data(), body.size());
    return file;
}

inline juce::MemoryBlock compressedSettingsFile(const SettingsEntries& entries)
{
    return binarySettingsFile(entryBody(entries), true);
}

// An attribute value as the framework's XML form writes it: ASCII, markup characters and every other
// character as references.
inline std::string escapedAttribute(const std::string& value)
{
    std::string text;
    for (auto t = juce::CharPointer_UTF8(value.c_str()); !t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        if (c == '&' || c == '<' || c == '>' || c == '"' || c < 0x20 || c >= 0x7f)
            text += "&#" + std::to_string(static_cast<juce::uint32>(c)) + ";";
        else
            text += static_cast<char>(c);
    }
    return text;
}

// The framework's XML form: a value that parses as XML is kept as the element, in the framework's
// indented form, any other as an attribute. Values that start with '<' are kept as they are when
// `raw`, or when the framework's parser could not read them safely (DocumentScreen.h) or quickly.
inline juce::MemoryBlock xmlSettingsFile(const SettingsEntries& entries, bool raw = false)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (const auto& [key, value] : entries)
    {
        const bool markup = !value.empty() && value.front() == '<';
        const bool keepAsIs =
            markup && (raw || std::count(value.begin(), value.end(), '&') > 1000 ||
                       tavrin::melvora::screenDocument(value) != tavrin::melvora::DocumentVerdict::accepted);
        const auto element = !markup || keepAsIs
                                 ? nullptr
                                 : juce::parseXML(juce::String::fromUTF8(value.data(), static_cast<int>(value.size())));
        if (keepAsIs)
            text += "  <VALUE name=\"" + escapedAttribute(key) + "\">" + value + "</VALUE>\n";
        else if (element != nullptr)
            text += "  <VALUE name=\"" + escapedAttribute(key) + "\">" +
                    element->toString(juce::XmlElement::TextFormat().withoutHeader()).toStdString() + "</VALUE>\n";
        else
            text += "  <VALUE name=\"" + escapedAttribute(key) + "\" val=\"" + escapedAttribute(value) + "\"/>\n";
    }
    text += "</PROPERTIES>\n";
    return juce::MemoryBlock(text.data(), text.size());
}

// Every entry of a binary file, or nothing when the file is not whole: a count that the strings do
// not fill, a string without its end, a string that is not UTF-8, trailing bytes.
inline std::optional<SettingsEntries> readSettingsEntries(const juce::MemoryBlock& file)
{
    if (file.getSize() < 4)
        return std::nullopt;
    const std::string tag(static_cast<const char*>(file.getData()), 4);
    std::string body;
    if (tag == "CPRP")
    {
        juce::MemoryInputStream compressed(static_cast<const char*>(file.getData()) + 4, file.getSize() - 4, false);
        juce::GZIPDecompressorInputStream plain(compressed);
        juce::MemoryOutputStream raw;
        raw.writeFromInputStream(plain, 4 << 20);
        body.assign(static_cast<const char*>(raw.getData()), raw.getDataSize());
    }
    else if (tag == "PROP")
        body.assign(static_cast<const char*>(file.getData()) + 4, file.getSize() - 4);
    else
        return std::nullopt;

    if (body.size() < 4)
        return std::nullopt;
    juce::uint32 count = 0;
    for (int i = 0; i < 4; ++i)
        count |= static_cast<juce::uint32>(static_cast<unsigned char>(body[static_cast<std::size_t>(i)])) << (8 * i);
    std::size_t at = 4;
    const auto next = [&]() -> std::optional<std::string>
    {
        const auto end = body.find('\0', at);
        if (end == std::string::npos)
            return std::nullopt;
        auto s = body.substr(at, end - at);
        at = end + 1;
        if (!juce::CharPointer_UTF8::isValidString(s.data(), static_cast<int>(s.size())))
            return std::nullopt;
        return s;
    };
    SettingsEntries entries;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        auto key = next();
        auto value = key ? next() : std::nullopt;
        if (!value)
            return std::nullopt;
        entries.emplace_back(std::move(*key), std::move(*value));
    }
    if (at != body.size())
        return std::nullopt;
    return entries;
}

inline std::optional<std::string> valueOf(const SettingsEntries& entries, const std::string& key)
{
    for (const auto& [k, v] : entries)
        if (juce::String(k).equalsIgnoreCase(juce::String(key)))
            return v;
    return std::nullopt;
}

struct StoredPreset
{
    juce::String name;
    std::array<float, 12> cents{};

    bool operator==(const StoredPreset& other) const { return name == other.name && cents == other.cents; }
};

// The presets of a "MicrotuningPresets" text that the list offers; nothing when it is not XML.
inline std::optional<std::vector<StoredPreset>> offeredPresets(const std::string& presetsText)
{
    const auto root = juce::parseXML(juce::String::fromUTF8(presetsText.data(), static_cast<int>(presetsText.size())));
    if (root == nullptr)
        return std::nullopt;
    std::vector<StoredPreset> presets;
    for (const auto* child : root->getChildIterator())
    {
        StoredPreset preset{child->getStringAttribute("Name"), {}};
        bool playable = preset.name.isNotEmpty();
        for (int i = 0; i < 12; ++i)
        {
            const auto c = static_cast<float>(child->getStringAttribute("Tuning" + juce::String(i)).getDoubleValue());
            preset.cents[static_cast<std::size_t>(i)] = c;
            playable = playable && std::isfinite(c) && std::abs(c) <= 50.0f;
        }
        if (playable)
            presets.push_back(preset);
    }
    return presets;
}

inline juce::MemoryBlock bytesOf(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

// Whether a copy of `original` lies beside the settings file, as "<name>…unreadable".
inline bool isKeptBeside(const juce::File& settingsFile, const juce::MemoryBlock& original)
{
    const auto start = settingsFile.getFileName().toStdString();
    const std::string end = ".unreadable";
    const std::string wanted(static_cast<const char*>(original.getData()), original.getSize());
    const auto folder = settingsFile.getParentDirectory();
    for (const auto& name : namesIn(folder.getFullPathName().toStdString()))
        if (name.size() >= start.size() + end.size() && name.compare(0, start.size(), start) == 0 &&
            name.compare(name.size() - end.size(), end.size(), end) == 0 && bytesAt(pathIn(folder, name)) == wanted)
            return true;
    return false;
}

} // namespace tavrin::test
