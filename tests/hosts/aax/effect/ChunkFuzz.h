#pragma once

// Makes state chunks from random entries and damages them at random, each in a record allocated
// exactly to its size (or, for size fields beyond the record, to the data actually there).
//
// The entries are written here, byte by byte from the format, not by the parser under test, so that
// they can hold what the effect's writer never puts: every entry type ("f_" and "s_" too, and prefix
// letters the format lacks), NaN, infinities, subnormals and numbers beyond a float's range, long
// texts and texts that are not ASCII, empty and long names, the effect's names in another case, and
// one name given twice with other types or values. A chunk then takes none, one or two damages: to
// its bytes, its length, its size field, its header word, or the record's version, chunk id or name.

#include "hosts/aax/effect/AAX_CChunkDataParser.h"
#include "tests/hosts/aax/effect/ChunkRecordBuffer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace melvora::test
{
struct ChunkFuzzSettings
{
    std::int64_t count;
    std::uint32_t seed;

    static ChunkFuzzSettings fromEnvironment(std::int64_t defaultCount = 20000)
    {
        const char* count = std::getenv("MELVORA_AAX_CHUNK_FUZZ_COUNT");
        const char* seed = std::getenv("MELVORA_AAX_CHUNK_FUZZ_SEED");
        return {count != nullptr ? std::atoll(count) : defaultCount,
                seed != nullptr ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 20260613u};
    }
};

class ChunkFuzzer
{
public:
    // `otherChunkId`: an identifier a damaged record may carry in place of its own.
    explicit ChunkFuzzer(std::uint32_t seed, std::vector<std::string> knownNames = {}, std::uint32_t otherChunkId = 0)
        : random(seed),
          names(std::move(knownNames)),
          otherId(otherChunkId)
    {
    }

    // Well-formed data: the header word and up to eight entries.
    std::vector<unsigned char> goodData()
    {
        std::vector<unsigned char> data{0x01, 0x01, 0x01, 0x01};
        std::vector<std::string> used;
        for (auto entries = below(9); entries > 0; --entries)
        {
            // Now and then a name already given, with whatever type and value come next.
            auto name = !used.empty() && below(3) == 0 ? used[below(static_cast<unsigned>(used.size()))] : entryName();
            used.push_back(name);
            putEntry(data, name);
        }
        return data;
    }

    ChunkRecordBuffer damagedChunk(std::uint32_t chunkId) { return damaged(goodData(), chunkId); }

    // `data` in a record of `chunkId` with none, one or two damages.
    ChunkRecordBuffer damaged(std::vector<unsigned char> data, std::uint32_t chunkId)
    {
        unsigned kinds[2] = {below(damageKinds), below(damageKinds)};
        const auto count = below(3);
        std::sort(kinds, kinds + count); // damages to the bytes first, then to the size field, then to the record
        for (unsigned i = 0; i < count; ++i)
            switch (kinds[i])
            {
            case flip:
                flipBytes(data);
                break;
            case headerWord:
                if (!data.empty())
                    data[below(std::min(4u, size(data)))] ^= static_cast<unsigned char>(1 + below(255));
                break;
            case splice:
                spliceNoise(data);
                break;
            case cut:
                data.resize(below(size(data) + 1));
                break;
            default:
                break;
            }
        auto sizeField = static_cast<std::int64_t>(data.size());
        auto buffer = ChunkRecordBuffer::withData(data);
        auto* record = buffer.record();
        record->chunkId = chunkId;
        record->version = -1;
        for (unsigned i = 0; i < count; ++i)
            switch (kinds[i])
            {
            case shortSize:
                sizeField = below(size(data) + 1);
                break;
            case wildSize:
                sizeField = hugeOrNegativeSize();
                break;
            case version:
                record->version = static_cast<std::int32_t>(random());
                break;
            case chunkIdentifier:
                record->chunkId = anotherChunkId(chunkId);
                break;
            case recordName:
                for (auto& byte : record->name)
                    byte = static_cast<char>(1 + below(255)); // no NUL anywhere
                break;
            default:
                break;
            }
        record->size = static_cast<std::int32_t>(sizeField);
        return buffer;
    }

private:
    enum Damage : unsigned
    {
        flip,
        headerWord,
        splice,
        cut,
        shortSize,
        wildSize,
        version,
        chunkIdentifier,
        recordName,
        damageKinds
    };

    unsigned below(unsigned bound) { return bound == 0 ? 0 : static_cast<unsigned>(random() % bound); }
    static unsigned size(const std::vector<unsigned char>& data) { return static_cast<unsigned>(data.size()); }

    static void pad(std::vector<unsigned char>& data)
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
    }

    static void putBigEndian(std::vector<unsigned char>& data, std::uint64_t value, int bytes)
    {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            data.push_back(static_cast<unsigned char>(value >> shift));
    }

    void putEntry(std::vector<unsigned char>& data, const std::string& name)
    {
        static constexpr char types[] = {'d', 'l', 'r', 'f', 's', 'x'};
        const char type = types[below(sizeof types)];
        data.push_back(static_cast<unsigned char>(type));
        data.push_back('_');
        data.insert(data.end(), name.begin(), name.end());
        data.push_back(0);
        pad(data);
        switch (type)
        {
        case 'd':
            putBigEndian(data, std::bit_cast<std::uint64_t>(number()), 8);
            break;
        case 'f':
            putBigEndian(data, std::bit_cast<std::uint32_t>(static_cast<float>(number())), 4);
            break;
        case 'l':
            putBigEndian(data, static_cast<std::uint32_t>(integer()), 4);
            break;
        case 's':
            putBigEndian(data, random() & 0xFFFF, 2);
            data.push_back(0);
            data.push_back(0);
            break;
        case 'r':
        {
            const auto value = text();
            data.insert(data.end(), value.begin(), value.end());
            data.push_back(0);
            pad(data);
            break;
        }
        default:
            break; // a prefix letter the format lacks: no value follows
        }
    }

    // Half plain values, half the ones a careless reader mishandles.
    double number()
    {
        constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
        constexpr auto infinity = std::numeric_limits<double>::infinity();
        switch (below(16))
        {
        case 0:
            return nan;
        case 1:
            return -nan;
        case 2:
            return std::bit_cast<double>(std::uint64_t{0x7FF0000000000001}); // signalling
        case 3:
            return infinity;
        case 4:
            return -infinity;
        case 5:
            return std::numeric_limits<double>::denorm_min() * (1 + below(1000));
        case 6:
            return -DBL_MIN / 3;
        case 7:
            return 1e-40; // a float subnormal once narrowed
        case 8:
            return below(2) == 0 ? DBL_MAX : -DBL_MAX;
        case 9:
            return below(2) == 0 ? 1e39 : -3.5e38; // beyond a float's range
        case 10:
            return -0.0;
        default:
            return std::uniform_real_distribution<double>(-2.0, 3.0)(random);
        }
    }

    std::int32_t integer()
    {
        static constexpr std::int32_t special[] = {0, 1, -1, INT32_MIN, INT32_MAX};
        return below(2) == 0 ? special[below(5)] : static_cast<std::int32_t>(random());
    }

    std::string letters(unsigned length)
    {
        std::string result;
        for (unsigned i = 0; i < length; ++i)
            result.push_back(static_cast<char>('a' + below(26)));
        return result;
    }

    // Bytes above 0x7F: valid UTF-8 half the time, stray bytes otherwise.
    std::string notAscii()
    {
        static const char* const words[] = {"Gr\xC3\xB6\xC3\x9F"
                                            "e",
                                            "\xE9\x9F\xB3\xE9\xAB\x98", "\xF0\x9F\x8E\xB5", "Ton\xC3\xA4rt"};
        if (below(2) == 0)
            return words[below(4)];
        std::string result;
        for (auto length = 1 + below(12); length > 0; --length)
            result.push_back(static_cast<char>(0x80 + below(0x80)));
        return result;
    }

    std::string text()
    {
        switch (below(5))
        {
        case 0:
            return {};
        case 1:
            return letters(256 + below(1800));
        case 2:
            return notAscii();
        default:
            return letters(below(9));
        }
    }

    std::string entryName()
    {
        if (!names.empty() && below(2) == 0)
            return names[below(static_cast<unsigned>(names.size()))];
        switch (below(6))
        {
        case 0:
            return {};
        case 1:
            return caseChanged();
        case 2:
            return notAscii();
        case 3:
            return letters(200 + below(100)); // past the reader's 255 bytes now and then
        default:
            return letters(1 + below(8));
        }
    }

    // A known name with one letter's case turned, or all of it.
    std::string caseChanged()
    {
        if (names.empty())
            return letters(4);
        auto name = names[below(static_cast<unsigned>(names.size()))];
        const auto swap = [](char c)
        {
            const auto u = static_cast<unsigned char>(c);
            return static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
        };
        if (below(2) == 0)
            std::transform(name.begin(), name.end(), name.begin(), swap);
        else if (!name.empty())
        {
            auto& letter = name[below(static_cast<unsigned>(name.size()))];
            letter = swap(letter);
        }
        return name;
    }

    void flipBytes(std::vector<unsigned char>& data)
    {
        const auto flips = 1 + below(4);
        for (unsigned i = 0; i < flips && !data.empty(); ++i)
            data[below(size(data))] ^= static_cast<unsigned char>(1 + below(255));
    }

    // Random bytes, often without any NUL, put anywhere after the header.
    void spliceNoise(std::vector<unsigned char>& data)
    {
        std::vector<unsigned char> noise(1 + below(300));
        for (auto& byte : noise)
            byte = static_cast<unsigned char>(below(4) == 0 ? 0 : 1 + below(255));
        const auto at = data.size() <= 4 ? data.size() : 4 + below(size(data) - 3);
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
    }

    // Sizes no host could have allocated: negative, or beyond the readers' caps.
    std::int64_t hugeOrNegativeSize()
    {
        switch (below(3))
        {
        case 0:
            return -static_cast<std::int64_t>(1 + below(1u << 31));
        case 1:
            return AAX_CChunkDataParser::maxDataSize + 1 + below(1u << 20);
        default:
            return 0x7FFFFFFF;
        }
    }

    std::uint32_t anotherChunkId(std::uint32_t own)
    {
        switch (below(4))
        {
        case 0:
            return 0;
        case 1:
            return otherId;
        case 2:
            return __builtin_bswap32(own); // the code in the other byte order
        default:
            return static_cast<std::uint32_t>(random());
        }
    }

    std::mt19937 random;
    std::vector<std::string> names;
    std::uint32_t otherId;
};
} // namespace melvora::test
