/*
 * Stores named values as entries and serialises them to and from a chunk record. A record holds a
 * 4-byte big-endian headerWord, then for each entry a two-character type prefix and the name with
 * its NUL, padded to 4 bytes, followed by the value in big-endian order in a 4-byte-aligned slot;
 * text keeps its NUL. Put calls append entries, GetChunkData writes them into a buffer sized by
 * MeasureChunkData, and ParseChunkData replaces them with what a record holds. Read calls find
 * entries by name through LocateName, whose searchPosition makes repeated lookups continue after
 * the last match.
 */
#include "hosts/aax/effect/AAX_CChunkDataParser.h"

#include "hosts/aax/results/AAX_HostReporting.h"

#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace
{
// A name is looked for within this many bytes, its NUL included.
constexpr std::int64_t maxPrefixedName = 255;

// Example: 7 becomes 8, 8 stays 8 and 9 becomes 12.
constexpr std::int64_t roundUp4(std::int64_t n) noexcept
{
    return (n + 3) & ~std::int64_t{3};
}

// The prefix is written in front of each name; an unknown entry gets none.
const char* prefixOf(std::int32_t type) noexcept
{
    switch (type)
    {
    case AAX_CChunkField::floatValue:
        return "f_";
    case AAX_CChunkField::int32Value:
        return "l_";
    case AAX_CChunkField::doubleValue:
        return "d_";
    case AAX_CChunkField::int16Value:
        return "s_";
    case AAX_CChunkField::textValue:
        return "r_";
    default:
        return "";
    }
}

// Bytes the value takes in the data, padding included; 0 for an entry without a value.
std::int64_t valueSize(const AAX_CChunkField& entry) noexcept
{
    switch (entry.type)
    {
    case AAX_CChunkField::doubleValue:
        return 8;
    case AAX_CChunkField::floatValue:
    case AAX_CChunkField::int32Value:
    case AAX_CChunkField::int16Value:
        return 4;
    case AAX_CChunkField::textValue:
        return roundUp4(std::int64_t{entry.text.Length()} + 1);
    default:
        return 0;
    }
}

// Example: a 32-bit entry named gain takes roundUp4(2 + 4 + 1) = 8 bytes for the name and 4 for
// the value, 12 in all.
std::int64_t entrySize(const AAX_CChunkField& entry) noexcept
{
    const std::int64_t prefixLength = entry.type == AAX_CChunkField::unknown ? 0 : 2;
    return roundUp4(prefixLength + entry.name.Length() + 1) + valueSize(entry);
}

// Fills from the last byte backwards, so 0x0102 in two bytes becomes 01 02; bits above 8 × bytes
// are dropped.
void putBigEndian(unsigned char* out, std::uint64_t value, int bytes) noexcept
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = static_cast<unsigned char>(value & 0xFF);
}

// The inverse of putBigEndian: bytes 01 02 read back as 0x0102.
std::uint64_t getBigEndian(const unsigned char* in, int bytes) noexcept
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | in[i];
    return value;
}

// The length of the NUL-terminated text at data[offset], looking at no more than `limit` bytes
// and not past `end`; nothing when no NUL lies within them.
std::optional<std::int64_t> terminatedLength(const unsigned char* data, std::int64_t offset, std::int64_t end,
                                             std::int64_t limit) noexcept
{
    // Either bound may end the search; an offset at or past end gives nothing.
    const auto available = std::min(end - offset, limit);
    if (available <= 0)
        return std::nullopt;
    const auto* start = data + offset;
    const auto* nul = static_cast<const unsigned char*>(std::memchr(start, 0, static_cast<std::size_t>(available)));
    if (nul == nullptr)
        return std::nullopt;
    return nul - start;
}

// Reads the entries of `size` data bytes; nothing when any entry breaks the format.
std::optional<std::vector<AAX_CChunkField>> parseEntries(const unsigned char* data, std::int64_t size)
{
    std::vector<AAX_CChunkField> parsed;
    // Skips the 4-byte header, which the caller has already checked.
    std::int64_t offset = 4;
    while (offset < size)
    {
        const auto nameLength = terminatedLength(data, offset, size, maxPrefixedName);
        // Every entry the writer makes has its two-character prefix; anything shorter (zero bytes
        // after the last entry, for one) is not an entry.
        if (!nameLength || *nameLength < 2)
            return std::nullopt;

        AAX_CChunkField entry;
        const std::string_view prefixed(reinterpret_cast<const char*>(data + offset),
                                        static_cast<std::size_t>(*nameLength));
        entry.name.Set(std::string(prefixed.substr(2)).c_str());
        // The name field is padded like the writer's: a 6-byte prefixed name plus its NUL at
        // offset 4 moves offset to 12.
        offset = roundUp4(offset + *nameLength + 1);

        // Each value must lie wholly inside the data; otherwise the whole parse fails instead of
        // keeping the entries read so far.
        const auto fits = [&](std::int64_t width) { return offset + width <= size; };
        switch (prefixed[0])
        {
        case 'd':
            if (!fits(8))
                return std::nullopt;
            entry.type = AAX_CChunkField::doubleValue;
            entry.numericBits = getBigEndian(data + offset, 8);
            offset += 8;
            break;
        case 'f':
        case 'l':
            if (!fits(4))
                return std::nullopt;
            entry.type = prefixed[0] == 'f' ? AAX_CChunkField::floatValue : AAX_CChunkField::int32Value;
            entry.numericBits = getBigEndian(data + offset, 4);
            offset += 4;
            break;
        case 's':
            if (!fits(2))
                return std::nullopt;
            entry.type = AAX_CChunkField::int16Value;
            entry.numericBits = getBigEndian(data + offset, 2);
            // A 16-bit value occupies a 4-byte slot, matching the writer.
            offset += 4;
            break;
        case 'r':
        {
            // Text may run to the end of the data; its slot is rounded to 4 with the NUL included.
            const auto textLength = terminatedLength(data, offset, size, size);
            if (!textLength)
                return std::nullopt;
            entry.type = AAX_CChunkField::textValue;
            entry.text.Set(
                std::string(reinterpret_cast<const char*>(data + offset), static_cast<std::size_t>(*textLength))
                    .c_str());
            offset += roundUp4(*textLength + 1);
            break;
        }
        // Any other first character gives an entry with no value, and parsing goes on at the
        // aligned offset after the name.
        default:
            entry.type = AAX_CChunkField::unknown;
            break;
        }
        parsed.push_back(std::move(entry));
    }
    return parsed;
}
} // namespace

void AAX_CChunkDataParser::PutDouble(const char* name, double value)
{
    AAX_CChunkField entry;
    entry.type = AAX_CChunkField::doubleValue;
    entry.name.Set(name);
    // The bits are stored as they are, so ReadDouble gives back exactly the same value.
    entry.numericBits = std::bit_cast<std::uint64_t>(value);
    entries.push_back(std::move(entry));
}

void AAX_CChunkDataParser::PutInt32(const char* name, std::int32_t value)
{
    AAX_CChunkField entry;
    entry.type = AAX_CChunkField::int32Value;
    entry.name.Set(name);
    // The cast keeps the two's-complement bits in the low 32, so -1 is stored as 0xFFFFFFFF and
    // ReadInt32 restores -1.
    entry.numericBits = static_cast<std::uint32_t>(value);
    entries.push_back(std::move(entry));
}

void AAX_CChunkDataParser::PutString(const char* name, const AAX_CString& text)
{
    AAX_CChunkField entry;
    entry.type = AAX_CChunkField::textValue;
    entry.name.Set(name);
    entry.text = text;
    entries.push_back(std::move(entry));
}

void AAX_CChunkDataParser::Reset()
{
    entries.clear();
    // At -1 the next LocateName starts from the first entry.
    searchPosition = -1;
    chunkVersion = -1;
}

std::int32_t AAX_CChunkDataParser::LocateName(const AAX_CString& name)
{
    // Searches circularly, starting after the last match and wrapping to the front. Example with
    // names a, b, a: the first lookup of a answers 0 and the next answers 2. The third resets,
    // because 2 is the last index, and answers 0 again.
    const auto count = static_cast<std::int32_t>(entries.size());
    if (searchPosition >= count - 1)
        searchPosition = -1;
    // A position below -1 makes every lookup fail.
    if (searchPosition < -1)
        return -1;

    for (auto i = searchPosition + 1; i < count; ++i)
        if (entries[static_cast<std::size_t>(i)].name == name)
            return searchPosition = i;
    // A search that started from the front has already covered every entry, so there is nothing to
    // wrap to.
    if (searchPosition == -1)
        return -1;
    for (std::int32_t i = 0; i <= searchPosition; ++i)
        if (entries[static_cast<std::size_t>(i)].name == name)
            return searchPosition = i;
    return -1;
}

const AAX_CChunkField* AAX_CChunkDataParser::findTyped(const char* name, std::int32_t type)
{
    const auto index = LocateName(AAX_CString(name));
    // A name found with another type counts as missing, but searchPosition has still moved to it.
    if (index < 0 || entries[static_cast<std::size_t>(index)].type != type)
        return nullptr;
    return &entries[static_cast<std::size_t>(index)];
}

bool AAX_CChunkDataParser::ReadDouble(const char* name, double* value)
{
    const auto* entry = findTyped(name, AAX_CChunkField::doubleValue);
    if (entry == nullptr)
        return false;
    *value = std::bit_cast<double>(entry->numericBits);
    return true;
}

bool AAX_CChunkDataParser::ReadInt32(const char* name, std::int32_t* value)
{
    const auto* entry = findTyped(name, AAX_CChunkField::int32Value);
    if (entry == nullptr)
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry->numericBits));
    return true;
}

bool AAX_CChunkDataParser::ReadString(const char* name, AAX_IString* text)
{
    const auto* entry = findTyped(name, AAX_CChunkField::textValue);
    if (entry == nullptr)
        return false;
    text->Set(entry->text.Get());
    return true;
}

std::int32_t AAX_CChunkDataParser::MeasureChunkData() const
{
    // Starts at 4 for the header; the sum is kept in 64 bits, so passing INT32_MAX is caught and
    // answered with -1.
    std::int64_t size = 4;
    for (const auto& entry : entries)
    {
        size += entrySize(entry);
        if (size > INT32_MAX)
            return -1;
    }
    return static_cast<std::int32_t>(size);
}

std::int32_t AAX_CChunkDataParser::GetChunkData(AAX_ChunkRecord* record) const
{
    try
    {
        const std::int64_t size = MeasureChunkData();
        // The -1 from an oversized measure ends up here.
        if (size < 4)
            return overflowResult;
        // The record's buffer must hold at least size bytes. It is zeroed first so that the
        // padding after names and values is zero.
        auto* data = record->data();
        std::memset(data, 0, static_cast<std::size_t>(size));
        putBigEndian(data, headerWord, 4);

        std::int64_t offset = 4;
        for (const auto& entry : entries)
        {
            const std::int64_t nameLength = entry.name.Length();
            const std::int64_t prefixLength = std::strlen(prefixOf(entry.type));
            const std::int64_t valueWidth = entry.type == AAX_CChunkField::doubleValue  ? 8
                                            : entry.type == AAX_CChunkField::int16Value ? 2
                                            : entry.type == AAX_CChunkField::textValue
                                                ? std::int64_t{entry.text.Length()} + 1
                                            : entry.type == AAX_CChunkField::unknown ? 0
                                                                                     : 4;
            // Checked for each entry before it is written. Going past size throws length_error,
            // caught below, and record->size is left as it was.
            if (offset + prefixLength + nameLength + 1 + valueWidth > size)
                throw std::length_error("aborting: chunk data will overflow buffer");

            std::memcpy(data + offset, prefixOf(entry.type), static_cast<std::size_t>(prefixLength));
            std::memcpy(data + offset + prefixLength, entry.name.Get(), static_cast<std::size_t>(nameLength) + 1);
            offset = roundUp4(offset + prefixLength + nameLength + 1);

            switch (entry.type)
            {
            case AAX_CChunkField::unknown:
                break;
            case AAX_CChunkField::doubleValue:
                putBigEndian(data + offset, entry.numericBits, 8);
                offset += 8;
                break;
            case AAX_CChunkField::int16Value:
                putBigEndian(data + offset, entry.numericBits, 2);
                // The two written bytes sit in a 4-byte slot whose remainder the memset has
                // already zeroed.
                offset += 4;
                break;
            case AAX_CChunkField::textValue:
                std::memcpy(data + offset, entry.text.Get(), static_cast<std::size_t>(valueWidth));
                offset += roundUp4(valueWidth);
                break;
            default:
                putBigEndian(data + offset, entry.numericBits, 4);
                offset += 4;
                break;
            }
        }
        // Only a complete write sets the size.
        record->size = static_cast<std::int32_t>(size);
        return 0;
    }
    catch (const std::length_error& error)
    {
        AAX_TraceToHost(aaxTracePriorityFailure, "AAX_CChunkDataParser::GetChunkData ERROR: %s", error.what());
        return overflowResult;
    }
    catch (...)
    {
        // Any other exception gives the same result, without a trace.
        return overflowResult;
    }
}

bool AAX_CChunkDataParser::ParseChunkData(const AAX_ChunkRecord* record)
{
    // Entries are cleared and the version taken before any check, so a failed parse leaves no
    // entries but keeps the record's version.
    entries.clear();
    searchPosition = -1;
    chunkVersion = record->version;

    const std::int64_t size = record->size;
    // A record holding only the header is valid when its word matches, and it yields no entries.
    if (size == 4)
        return getBigEndian(record->data(), 4) == headerWord;
    // Sizes below the header or above maxDataSize are refused before any entry is read.
    if (size < 4 || size > maxDataSize || getBigEndian(record->data(), 4) != headerWord)
        return false;
    auto parsed = parseEntries(record->data(), size);
    if (!parsed)
        return false;
    entries = std::move(*parsed);
    return true;
}
