#pragma once

// Makes controls chunks from random entries and damages them at random, each in a record allocated
// exactly to its size (or, for size fields beyond the record, to the data actually there).

#include "hosts/aax/effect/AAX_CChunkDataParser.h"
#include "tests/hosts/aax/effect/ChunkRecordBuffer.h"

#include <cstdlib>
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
    explicit ChunkFuzzer(std::uint32_t seed, std::vector<std::string> knownNames = {})
        : random(seed), names(std::move(knownNames))
    {
    }

    // Well-formed data: the header word and a few entries, named from the known names or at random.
    std::vector<unsigned char> goodData()
    {
        AAX_CChunkDataParser writer;
        const auto entries = below(6);
        for (unsigned i = 0; i < entries; ++i)
        {
            const auto name = entryName();
            switch (below(3))
            {
                case 0: writer.PutDouble(name.c_str(), std::uniform_real_distribution<double>(-2.0, 3.0)(random)); break;
                case 1: writer.PutInt32(name.c_str(), static_cast<std::int32_t>(random())); break;
                default: writer.PutString(name.c_str(), AAX_CString(text(below(9)).c_str())); break;
            }
        }
        ChunkRecordBuffer buffer(static_cast<std::size_t>(writer.MeasureChunkData()));
        writer.GetChunkData(buffer.record());
        return buffer.data();
    }

    ChunkRecordBuffer damagedChunk()
    {
        auto data = goodData();
        std::int64_t sizeField = static_cast<std::int64_t>(data.size());
        switch (below(6))
        {
            case 0: flipBytes(data); break;
            case 1: data.resize(below(static_cast<unsigned>(data.size()) + 1)); sizeField = static_cast<std::int64_t>(data.size()); break;
            case 2: sizeField = below(static_cast<unsigned>(data.size()) + 1); break;
            case 3: sizeField = hugeOrNegativeSize(); break;
            case 4: splice(data); sizeField = static_cast<std::int64_t>(data.size()); break;
            default: break; // left whole
        }
        auto buffer = ChunkRecordBuffer::withData(data);
        buffer.record()->size = static_cast<std::int32_t>(sizeField);
        return buffer;
    }

private:
    unsigned below(unsigned bound) { return bound == 0 ? 0 : static_cast<unsigned>(random() % bound); }

    std::string text(unsigned length)
    {
        std::string result;
        for (unsigned i = 0; i < length; ++i)
            result.push_back(static_cast<char>('a' + below(26)));
        return result;
    }

    std::string entryName() { return !names.empty() && below(4) != 0 ? names[below(static_cast<unsigned>(names.size()))] : text(1 + below(8)); }

    void flipBytes(std::vector<unsigned char>& data)
    {
        const auto flips = 1 + below(4);
        for (unsigned i = 0; i < flips && !data.empty(); ++i)
            data[below(static_cast<unsigned>(data.size()))] ^= static_cast<unsigned char>(1 + below(255));
    }

    // Random bytes, often without any NUL, put anywhere after the header.
    void splice(std::vector<unsigned char>& data)
    {
        std::vector<unsigned char> noise(1 + below(300));
        for (auto& byte : noise)
            byte = static_cast<unsigned char>(below(4) == 0 ? 0 : 1 + below(255));
        const auto at = data.size() <= 4 ? data.size() : 4 + below(static_cast<unsigned>(data.size()) - 3);
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
    }

    std::int64_t hugeOrNegativeSize()
    {
        switch (below(3))
        {
            case 0: return -static_cast<std::int64_t>(1 + below(1u << 31));
            case 1: return AAX_CChunkDataParser::maxDataSize + 1 + below(1u << 20);
            default: return 0x7FFFFFFF;
        }
    }

    std::mt19937 random;
    std::vector<std::string> names;
};
} // namespace melvora::test
