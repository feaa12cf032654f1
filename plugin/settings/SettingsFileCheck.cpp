#include "plugin/settings/SettingsFileCheck.h"

#include "plugin/settings/DocumentScreen.h"
#include "plugin/settings/SingleLineXml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tavrin::melvora
{

namespace
{
// The framework's binary settings formats: a four-character tag, then (compressed or not) the number
// of entries and each entry's key and value as zero-terminated text.
constexpr int binaryTag = static_cast<int>(juce::ByteOrder::makeInt('P', 'R', 'O', 'P'));
constexpr int compressedBinaryTag = static_cast<int>(juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));
constexpr int compressionLevel = 9; // the framework's

// The strings as the framework's reader takes them: it stops at the announced count or at the end of
// the bytes, whichever comes first, and takes a string cut short by the end as it is.
SettingsFileCondition examineEntries(const char* text, std::size_t size)
{
    if (size < sizeof(juce::uint32))
        return SettingsFileCondition::incomplete;

    const auto count = static_cast<juce::int64>(static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(text)));
    auto position = sizeof(juce::uint32);
    juce::int64 strings = 0;

    // The framework reads no entry at all then, whatever follows.
    if (count < 0)
        return SettingsFileCondition::incomplete;

    for (; strings < 2 * count && position < size; ++strings)
    {
        const auto* zero = static_cast<const char*>(std::memchr(text + position, 0, size - position));
        const auto length = (zero != nullptr ? static_cast<std::size_t>(zero - text) : size) - position;
        const bool isKey = strings % 2 == 0;

        if (!juce::CharPointer_UTF8::isValidString(text + position, static_cast<int>(length)) ||
            (isKey && (length > maxSettingsKeyBytes || strings / 2 >= maxSettingsEntries)))
            return SettingsFileCondition::refused;

        if (zero == nullptr)
            return SettingsFileCondition::incomplete;

        position += length + 1;
    }

    return strings >= 2 * count ? SettingsFileCondition::readable : SettingsFileCondition::incomplete;
}

// The framework's own loop over the entries, run on bytes that passed examineEntries. An entry without
// a key, or with a key it already holds, does not add one: the file then holds more than it keeps.
SettingsFileReading readEntries(const char* text, std::size_t size)
{
    SettingsFileReading reading{examineEntries(text, size), {}};

    if (reading.condition == SettingsFileCondition::refused)
        return reading;

    juce::MemoryInputStream in(text, size, false);
    const auto count = in.readInt();
    int pairs = 0;

    for (; pairs < count && !in.isExhausted(); ++pairs)
    {
        const auto key = in.readString();
        const auto value = in.readString();

        if (key.isNotEmpty())
            reading.entries.set(key, value);
    }

    if (reading.entries.size() < pairs)
        reading.condition = SettingsFileCondition::incomplete;

    return reading;
}

// Reads the stream up to maxDocumentBytes; false when it holds more.
bool readAtMost(juce::InputStream& stream, juce::MemoryOutputStream& content)
{
    content.writeFromInputStream(stream, static_cast<juce::int64>(maxDocumentBytes) + 1);
    return content.getDataSize() <= maxDocumentBytes;
}

// The framework writes its XML settings in ASCII, escaping every other character, so a file with
// other bytes is not one of its own.
bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The framework looks for the root element in the first 8192 bytes only, and reads nothing from a
// file whose root begins later.
bool rootBeginsInFirstBlock(std::string_view text)
{
    constexpr std::size_t firstBlockBytes = 8192;
    const auto block = text.substr(0, firstBlockBytes);
    juce::XmlDocument outer(juce::String(block.data(), block.size()));
    const auto root = outer.getDocumentElement(true);
    return root != nullptr && root->hasTagName("PROPERTIES");
}

// The framework's XML reader keeps a value's first child element as single-line text, written by its
// faulty writer; the entries are counted as in the binary forms.
SettingsFileReading readXml(std::string_view text)
{
    if (screenDocument(text) != DocumentVerdict::accepted || !isAscii(text))
        return {SettingsFileCondition::refused, {}};

    const auto document = parseScreenedXml(text);

    if (document == nullptr || !document->hasTagName("PROPERTIES") || !rootBeginsInFirstBlock(text))
        return {SettingsFileCondition::incomplete, {}};

    SettingsFileReading reading{SettingsFileCondition::readable, {}};
    int entries = 0;

    for (const auto* value : document->getChildWithTagNameIterator("VALUE"))
    {
        const auto* content = value->getFirstChildElement();
        const auto name = value->getStringAttribute("name");

        if (++entries > maxSettingsEntries || name.getNumBytesAsUTF8() > maxSettingsKeyBytes ||
            (content != nullptr && hasTextBeforeAnElement(*content)))
            return {SettingsFileCondition::refused, {}};

        if (name.isNotEmpty())
            reading.entries.set(name,
                                content != nullptr
                                    ? content->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                    : value->getStringAttribute("val"));
    }

    // Elements of other names, nameless values and repeated names are not kept.
    if (reading.entries.size() < document->getNumChildElements())
        reading.condition = SettingsFileCondition::incomplete;

    return reading;
}
} // namespace

SettingsFileReading readSettingsFile(const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() > maxDocumentBytes)
        return {SettingsFileCondition::refused, {}};

    const auto* data = static_cast<const char*>(bytes.getData());
    const auto size = bytes.getSize();
    const auto tag = size >= 4 ? static_cast<int>(juce::ByteOrder::littleEndianInt(data)) : 0;

    if (tag == compressedBinaryTag)
    {
        juce::MemoryInputStream compressed(data + 4, size - 4, false);
        juce::GZIPDecompressorInputStream decompressed(compressed);
        juce::MemoryOutputStream content;

        if (!readAtMost(decompressed, content))
            return {SettingsFileCondition::refused, {}};

        return readEntries(static_cast<const char*>(content.getData()), content.getDataSize());
    }

    if (tag == binaryTag)
        return readEntries(data + 4, size - 4);

    return readXml(std::string_view(data, size));
}

SettingsFileCondition examineSettingsFile(const juce::MemoryBlock& bytes)
{
    return readSettingsFile(bytes).condition;
}

juce::MemoryBlock encodeCompressedSettings(const juce::StringPairArray& entries)
{
    juce::MemoryOutputStream file;
    file.writeInt(compressedBinaryTag);

    {
        juce::GZIPCompressorOutputStream zipped(file, compressionLevel);
        zipped.writeInt(entries.size());

        for (int i = 0; i < entries.size(); ++i)
        {
            zipped.writeString(entries.getAllKeys()[i]);
            zipped.writeString(entries.getAllValues()[i]);
        }
    }

    return file.getMemoryBlock();
}

} // namespace tavrin::melvora
