// The controls chunk's data format, byte for byte, and its reader on good and damaged data.

#include "hosts/aax/effect/AAX_CChunkDataParser.h"
#include "tests/hosts/aax/effect/ChunkRecordBuffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace melvora::test
{
namespace
{
using Bytes = std::vector<unsigned char>;

// Measures the chunk, allocates a record of exactly that size and zeroes its size field;
// GetChunkData must return 0 and set the size field to the measured size.
Bytes written(const AAX_CChunkDataParser& parser)
{
    const auto size = parser.MeasureChunkData();
    ChunkRecordBuffer buffer(static_cast<std::size_t>(size));
    buffer.record()->size = 0;
    EXPECT_EQ(parser.GetChunkData(buffer.record()), 0);
    EXPECT_EQ(buffer.record()->size, size);
    return buffer.data();
}

TEST(ChunkData, WritesTheDocumentedBytes)
{
    AAX_CChunkDataParser gain;
    gain.PutDouble("Gain", 0.5);
    // 20 = the four-byte header word, then "d_Gain" with its NUL (7 bytes) padded to 8, then the
    // eight-byte value.
    EXPECT_EQ(gain.MeasureChunkData(), 20);
    EXPECT_EQ(written(gain), (Bytes{1, 1, 1, 1, 'd', '_', 'G', 'a', 'i', 'n', 0, 0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0}));

    AAX_CChunkDataParser minusOne;
    minusOne.PutInt32("X", -1);
    // The name entry "X" with its prefix and NUL fills exactly four bytes, so -1 follows with no
    // padding as four 0xFF bytes: 12 bytes in all.
    EXPECT_EQ(written(minusOne), (Bytes{1, 1, 1, 1, 0x6C, 0x5F, 0x58, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Text "ab" and its NUL padded to four, then the next entry on its boundary.
    AAX_CChunkDataParser text;
    text.PutString("T", AAX_CString("ab"));
    // Values are written most significant byte first: 0x01020304 appears as 1, 2, 3, 4.
    text.PutInt32("N", 0x01020304);
    EXPECT_EQ(written(text), (Bytes{1, 1, 1, 1, 'r', '_', 'T', 0, 'a', 'b', 0, 0, 'l', '_', 'N', 0, 1, 2, 3, 4}));

    AAX_CChunkDataParser empty;
    // An empty parser still writes the header word.
    EXPECT_EQ(written(empty), (Bytes{1, 1, 1, 1}));
}

TEST(ChunkData, ReadsBackWhatItWroteBitForBit)
{
    AAX_CChunkDataParser writer;
    // Negative zero, a denormal and NaN are included because they are compared by bit pattern
    // below, where == would treat 0.0 and -0.0 as equal and NaN as unequal to itself.
    const double values[] = {0.0,       -0.0,
                             1.0 / 3.0, std::numeric_limits<double>::denorm_min(),
                             -1e300,    std::numeric_limits<double>::quiet_NaN()};
    for (std::size_t i = 0; i < std::size(values); ++i)
        writer.PutDouble(std::string("v").append(std::to_string(i)).c_str(), values[i]);
    writer.PutInt32("smallest", std::numeric_limits<std::int32_t>::min());
    // An odd-length string and an empty one exercise the NUL and its padding to four bytes.
    writer.PutString("name", AAX_CString("odd length"));
    writer.PutString("empty", AAX_CString(""));

    auto buffer = ChunkRecordBuffer::withData(written(writer));
    // The record's version field is not part of the data; the parser only reports it back through
    // ChunkVersion.
    buffer.record()->version = 7;
    AAX_CChunkDataParser reader;
    ASSERT_TRUE(reader.ParseChunkData(buffer.record()));
    EXPECT_EQ(reader.ChunkVersion(), 7);
    ASSERT_EQ(reader.Entries().size(), writer.Entries().size());
    for (std::size_t i = 0; i < std::size(values); ++i)
    {
        double read = 0.0;
        ASSERT_TRUE(reader.ReadDouble(std::string("v").append(std::to_string(i)).c_str(), &read));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(values[i])) << i;
    }
    std::int32_t smallest = 0;
    EXPECT_TRUE(reader.ReadInt32("smallest", &smallest));
    EXPECT_EQ(smallest, std::numeric_limits<std::int32_t>::min());
    AAX_CString name;
    EXPECT_TRUE(reader.ReadString("name", &name));
    EXPECT_STREQ(name.Get(), "odd length");
    // Preset so the check proves the read replaced it with the empty string.
    AAX_CString empty("untouched");
    EXPECT_TRUE(reader.ReadString("empty", &empty));
    EXPECT_STREQ(empty.Get(), "");
}

TEST(ChunkData, TypedReadsAnswerOnlyForTheirType)
{
    AAX_CChunkDataParser parser;
    parser.PutDouble("d", 2.0);
    parser.PutInt32("l", 3);
    auto buffer = ChunkRecordBuffer::withData(written(parser));
    // Parsing into the same parser replaces its entries with the ones read back.
    ASSERT_TRUE(parser.ParseChunkData(buffer.record()));

    std::int32_t integer = 42;
    double wide = 42.0;
    AAX_CString text("kept");
    // A read of the wrong type, or of a missing name, returns false and leaves its output as it
    // was.
    EXPECT_FALSE(parser.ReadInt32("d", &integer));
    EXPECT_FALSE(parser.ReadDouble("l", &wide));
    EXPECT_FALSE(parser.ReadString("d", &text));
    EXPECT_FALSE(parser.ReadDouble("missing", &wide));
    EXPECT_EQ(integer, 42);
    EXPECT_EQ(wide, 42.0);
    EXPECT_STREQ(text.Get(), "kept");
}

TEST(ChunkData, OnlyThePrefixLetterDecidesTheType)
{
    // "dx" is a double; "q_" is unknown: kept as a type-0 entry, parsing goes on right after its name.
    const Bytes data{1, 1, 1,   1,   'd', 'x', 'A', 0,   0x40, 0, 0, 0, 0, 0,
                     0, 0, 'q', '_', 'B', 0,   'l', '_', 'C',  0, 0, 0, 0, 9};
    auto buffer = ChunkRecordBuffer::withData(data);
    AAX_CChunkDataParser parser;
    ASSERT_TRUE(parser.ParseChunkData(buffer.record()));
    // Entry B has no value bytes, so the 'l' that follows its NUL starts entry C.
    ASSERT_EQ(parser.Entries().size(), 3u);
    EXPECT_EQ(parser.Entries()[1].type, AAX_CChunkField::unknown);
    EXPECT_STREQ(parser.Entries()[1].name.Get(), "B");
    double a = 0.0;
    std::int32_t c = 0;
    EXPECT_TRUE(parser.ReadDouble("A", &a));
    EXPECT_EQ(a, 2.0);
    EXPECT_TRUE(parser.ReadInt32("C", &c));
    EXPECT_EQ(c, 9);
}

// LocateName searches from just after the previous hit, wraps to the start, and returns the entry
// index or -1.
TEST(ChunkData, NameLookupResumesAfterThePreviousHitAndWraps)
{
    AAX_CChunkDataParser parser;
    for (const char* name : {"a", "b", "a", "c"})
        parser.PutInt32(name, 0);
    EXPECT_EQ(parser.LocateName(AAX_CString("a")), 0);
    EXPECT_EQ(parser.LocateName(AAX_CString("a")), 2);
    EXPECT_EQ(parser.LocateName(AAX_CString("a")), 0); // wrapped
    EXPECT_EQ(parser.LocateName(AAX_CString("c")), 3);
    EXPECT_EQ(parser.LocateName(AAX_CString("zz")), -1);
    EXPECT_EQ(parser.LocateName(AAX_CString("b")), 1); // a miss left the position where it was
}

// Data that is not a well-formed chunk: every one yields no entries and reports it. A record of
// the bare header word is well-formed and empty.
struct DamagedData
{
    // Describes the damage and, with each character that is not a letter or digit turned into '_',
    // names the test case.
    const char* what;
    Bytes data;
    std::int32_t sizeField; // -1: the data's own size
};

class DamagedChunkData : public testing::TestWithParam<DamagedData>
{
};

// The parser starts with a stale entry, so the empty result shows that a failed parse also clears
// what was there before.
TEST_P(DamagedChunkData, YieldsNoEntries)
{
    const auto& damaged = GetParam();
    auto buffer = ChunkRecordBuffer::withData(damaged.data);
    // Overrides the size field that withData set to the data's length.
    if (damaged.sizeField != -1)
        buffer.record()->size = damaged.sizeField;

    AAX_CChunkDataParser parser;
    parser.PutInt32("stale", 1);
    EXPECT_FALSE(parser.ParseChunkData(buffer.record()));
    EXPECT_TRUE(parser.Entries().empty());
}

const Bytes goodPrefix{1, 1, 1, 1, 'l', '_', 'X', 0};

// The last two rows: four zero bytes after the final value are rejected rather than ignored, and a
// name whose prefix letter is followed at once by its NUL is rejected.
INSTANTIATE_TEST_SUITE_P(
    ChunkData, DamagedChunkData,
    testing::Values(
        DamagedData{"wrong header", {2, 1, 1, 1, 'l', '_', 'X', 0, 0, 0, 0, 1}, -1},
        DamagedData{"shorter than the header", {1, 1, 1}, -1}, DamagedData{"negative size", {1, 1, 1, 1}, -5},
        DamagedData{"size beyond any chunk, far past the record", {1, 1, 1, 1, 'l', '_', 'X', 0}, 0x7FFFFFFF},
        DamagedData{"integer cut short", {1, 1, 1, 1, 'l', '_', 'X', 0, 0, 0, 0}, -1},
        DamagedData{"double cut short", {1, 1, 1, 1, 'd', '_', 'X', 0, 0, 0, 0, 0}, -1},
        DamagedData{"name without its NUL", {1, 1, 1, 1, 'l', '_', 'X', 'Y'}, -1},
        DamagedData{"name longer than 254 bytes",
                    []
                    {
                        // The name is "l_" plus 300 letters before its NUL, and seven zero bytes
                        // follow it.
                        Bytes data{1, 1, 1, 1, 'l', '_'};
                        data.insert(data.end(), 300, 'n');
                        data.push_back(0);
                        data.insert(data.end(), {0, 0, 0, 0, 0, 0, 0});
                        return data;
                    }(),
                    -1},
        DamagedData{"text without its NUL", {1, 1, 1, 1, 'r', '_', 'X', 0, 'a', 'b', 'c', 'd'}, -1},
        DamagedData{"zero bytes after the last entry", {1, 1, 1, 1, 'l', '_', 'X', 0, 0, 0, 0, 1, 0, 0, 0, 0}, -1},
        DamagedData{"a one-letter entry", {1, 1, 1, 1, 'l', 0, 0, 0, 0, 0, 0, 1}, -1}),
    [](const auto& info)
    {
        // gtest case names may hold only letters, digits and underscores.
        std::string name = info.param.what;
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The header word alone parses successfully with no entries, and it still clears the stale entry.
TEST(ChunkData, AHeaderAloneIsAnEmptyChunk)
{
    auto buffer = ChunkRecordBuffer::withData({1, 1, 1, 1});
    AAX_CChunkDataParser parser;
    parser.PutInt32("stale", 1);
    EXPECT_TRUE(parser.ParseChunkData(buffer.record()));
    EXPECT_TRUE(parser.Entries().empty());
}
} // namespace
} // namespace melvora::test
