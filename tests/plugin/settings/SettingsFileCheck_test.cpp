// What the settings check makes of a file on each edge of what the framework's reader takes: how many
// entries, where the XML root element lies, keys equal but for case, a character cut short, a value of
// text and then an element, nothing at all, the size limit. The files are built byte by byte
// (SettingsFileBytes.h), some of those with sound entries in the check's own compressed form.

#include "plugin/settings/SettingsFileCheck.h"

#include "plugin/settings/DocumentScreen.h"
#include "tests/plugin/settings/SettingsFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace
{
using tavrin::melvora::encodeCompressedSettings;
using tavrin::melvora::examineSettingsFile;
using tavrin::melvora::maxDocumentBytes;
using tavrin::melvora::readSettingsFile;
using tavrin::melvora::SettingsFileCondition;
using tavrin::test::binarySettingsFile;
using tavrin::test::compressedSettingsFile;
using tavrin::test::entryBody;
using tavrin::test::SettingsEntries;
using tavrin::test::xmlSettingsFile;

// Helpers turn the byte builders' entry lists into the check's inputs and back: pairsOf feeds
// encodeCompressedSettings, and entriesTaken flattens a reading's pairs into ordered std::string
// pairs for comparison. The table-driven test sends every row through both readSettingsFile and
// examineSettingsFile, requires the two to agree on the condition, and then compares the entries
// in order. The second test checks encodeCompressedSettings three ways. Its output must parse
// through the independent byte reader and through the check. It must also equal, byte for byte,
// what juce::PropertiesFile saves in its compressed binary form.
juce::String stringOf(const std::string& utf8)
{
    // The explicit length makes the conversion take every byte of the string rather than stopping
    // at a terminating zero.
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

// Kept in order, and case-sensitive, so that keys equal but for case are written both.
juce::StringPairArray pairsOf(const SettingsEntries& entries)
{
    juce::StringPairArray pairs(false);
    for (const auto& [key, value] : entries)
        pairs.set(stringOf(key), stringOf(value));
    return pairs;
}

SettingsEntries entriesTaken(const juce::StringPairArray& pairs)
{
    SettingsEntries entries;
    // Keys and values are fetched as two arrays and paired by index, which relies on the two
    // staying parallel.
    for (int i = 0; i < pairs.size(); ++i)
        entries.emplace_back(pairs.getAllKeys()[i].toStdString(), pairs.getAllValues()[i].toStdString());
    return entries;
}

SettingsEntries numberedEntries(int count)
{
    SettingsEntries entries;
    // Keys run key0 to key(count-1), all distinct, so none merge and a count of 512 really yields
    // 512 entries.
    for (int i = 0; i < count; ++i)
        entries.emplace_back("key" + std::to_string(i), "value" + std::to_string(i));
    return entries;
}

juce::MemoryBlock encoded(const SettingsEntries& entries)
{
    return encodeCompressedSettings(pairsOf(entries));
}

// The framework reads the root element from the file's first 8192 bytes: its name must end within them.
juce::MemoryBlock xmlAfterBlanks(std::size_t blanks)
{
    return tavrin::test::bytesOf(std::string(blanks, ' ') + "<PROPERTIES><VALUE name=\"Key\" val=\"v\"/></PROPERTIES>");
}

// 8192 minus the 11 characters of "<PROPERTIES" is 8181 blanks. The root's name then fills bytes
// 8182 to 8192, so its last character is byte 8192, and one more blank pushes it to byte 8193.
constexpr std::size_t rootNameEndsAtByte8192 = 8192 - std::string_view("<PROPERTIES").size();

// One entry whose value brings the uncompressed entries to `bodyBytes`: the count, "Key", the value and
// their terminating zeros.
SettingsEntries entryFilling(std::size_t bodyBytes)
{
    // An empty value gives a 9-byte body: 4 count bytes, "Key" and its zero, and the value's zero.
    // So the value is bodyBytes - 9 long, and bodyBytes must be at least 9.
    return {{"Key", std::string(bodyBytes - entryBody({{"Key", ""}}).size(), 'v')}};
}

TEST(SettingsFileCheckTest, EachFileOnAnEdgeHasItsConditionAndItsEntries)
{
    const auto eAcute = std::string("\xC3\xA9");
    // Twelve bytes: the count, "Key\0", then "a", the two bytes of é, and "\0". Dropping 2 leaves
    // "a\xC3" with no end; dropping 1 leaves a whole é with no terminator.
    const auto oneEntryCut = entryBody({{"Key", "a" + eAcute}});
    // The 4-byte tag plus a body of maxDocumentBytes - 4 makes a file of exactly maxDocumentBytes;
    // the "a byte larger" row asks for maxDocumentBytes - 3.
    const auto fullFile = entryFilling(maxDocumentBytes - 4); // after the tag
    // For the compressed rows the limit applies to the decompressed body, so here the body itself
    // is maxDocumentBytes long.
    const auto fullBody = entryFilling(maxDocumentBytes);

    const struct
    {
        const char* name;
        juce::MemoryBlock file;
        SettingsFileCondition condition;
        SettingsEntries entries;
    } rows[] = {
        {"512 entries", encoded(numberedEntries(512)), SettingsFileCondition::readable, numberedEntries(512)},
        {"513 entries", encoded(numberedEntries(513)), SettingsFileCondition::refused, {}},
        {"10,000 entries", compressedSettingsFile(numberedEntries(10000)), SettingsFileCondition::refused, {}},
        {"512 entries in XML", xmlSettingsFile(numberedEntries(512)), SettingsFileCondition::readable,
         numberedEntries(512)},
        {"513 entries in XML", xmlSettingsFile(numberedEntries(513)), SettingsFileCondition::refused, {}},
        {"the XML root's name ending on byte 8192",
         xmlAfterBlanks(rootNameEndsAtByte8192),
         SettingsFileCondition::readable,
         {{"Key", "v"}}},
        {"the XML root's name ending on byte 8193",
         xmlAfterBlanks(rootNameEndsAtByte8192 + 1),
         SettingsFileCondition::incomplete,
         {}},
        {"keys equal but for case",
         encoded({{"Key", "a"}, {"KEY", "b"}}),
         SettingsFileCondition::incomplete,
         {{"Key", "b"}}},
        {"keys equal but for case in XML",
         xmlSettingsFile({{"Key", "a"}, {"KEY", "b"}}),
         SettingsFileCondition::incomplete,
         {{"Key", "b"}}},
        {"a value cut inside a character, another entry after it",
         compressedSettingsFile({{"Other", "ab\xC3"}, {"Key", "v"}}),
         SettingsFileCondition::refused,
         {}},
        {"a file ending inside a character",
         binarySettingsFile(oneEntryCut.substr(0, oneEntryCut.size() - 2), false),
         SettingsFileCondition::refused,
         {}},
        {"a file ending after a whole character",
         binarySettingsFile(oneEntryCut.substr(0, oneEntryCut.size() - 1), false),
         SettingsFileCondition::incomplete,
         {{"Key", "a" + eAcute}}},
        {"an XML value of text, then an element",
         xmlSettingsFile({{"Key", "<v>t<x/></v>"}}, true),
         SettingsFileCondition::refused,
         {}},
        {"an XML value of an element, then text",
         xmlSettingsFile({{"Key", "<v><x/>t</v>"}}, true),
         SettingsFileCondition::readable,
         {{"Key", "<v><x/>t</v>"}}},
        {"an empty file", {}, SettingsFileCondition::incomplete, {}},
        {"a file of the largest size", binarySettingsFile(entryBody(fullFile), false), SettingsFileCondition::readable,
         fullFile},
        {"a file a byte larger",
         binarySettingsFile(entryBody(entryFilling(maxDocumentBytes - 3)), false),
         SettingsFileCondition::refused,
         {}},
        {"compressed, of the largest size once decompressed", binarySettingsFile(entryBody(fullBody), true),
         SettingsFileCondition::readable, fullBody},
        {"compressed, a byte larger once decompressed",
         binarySettingsFile(entryBody(entryFilling(maxDocumentBytes + 1)), true),
         SettingsFileCondition::refused,
         {}},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto reading = readSettingsFile(row.file);
        EXPECT_EQ(reading.condition, row.condition);
        // The quick examination must reach the same verdict as the full read for every file.
        EXPECT_EQ(examineSettingsFile(row.file), reading.condition);

        const auto taken = entriesTaken(reading.entries);
        EXPECT_EQ(taken.size(), row.entries.size());
        // Bounded by the shorter list, so a size mismatch already reported above does not index
        // past either vector.
        for (std::size_t i = 0; i < std::min(taken.size(), row.entries.size()); ++i)
        {
            EXPECT_EQ(taken[i].first, row.entries[i].first);
            // Some values are 1 MiB long: their lengths are shown, not their text.
            EXPECT_TRUE(taken[i].second == row.entries[i].second)
                << taken[i].first << ": " << taken[i].second.size() << " bytes, " << row.entries[i].second.size()
                << " expected";
        }
    }
}

TEST(SettingsFileCheckTest, TheCompressedFormIsTheFrameworksAndReadsBackAsItsEntries)
{
    const SettingsEntries entries{
        {"MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"caf\xC3\xA9\"/></MicrotuningPresets>"},
        {"Empty", ""},
        {"\xE2\x82\xAC", "a value\nof two lines"},
    };
    const auto bytes = encoded(entries);

    // The independent reader refuses unterminated strings, invalid UTF-8 and trailing bytes, so
    // equality here means the encoding is whole.
    EXPECT_EQ(tavrin::test::readSettingsEntries(bytes), entries);
    const auto reading = readSettingsFile(bytes);
    EXPECT_EQ(reading.condition, SettingsFileCondition::readable);
    EXPECT_EQ(entriesTaken(reading.entries), entries);

    const juce::TemporaryFile written;
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
        // The framework's own writer, given the same entries in the same order, produces the
        // reference bytes.
        juce::PropertiesFile framework(written.getFile(), options);
        for (const auto& [key, value] : entries)
            framework.setValue(stringOf(key), stringOf(value));
        ASSERT_TRUE(framework.save());
    }
    juce::MemoryBlock frameworks;
    ASSERT_TRUE(written.getFile().loadFileAsData(frameworks));
    // Byte-for-byte equality means a file written by the check cannot be told apart from one the
    // framework wrote.
    EXPECT_EQ(bytes, frameworks);
}

} // namespace
