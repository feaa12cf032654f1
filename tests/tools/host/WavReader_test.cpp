/*
 * Tests that the WAV reader gives each hand-built file's channels, frames, samples and warnings,
 * or refuses it with a reason. Small builders over the wavBytes helpers make a file from chunks: a
 * format, a data chunk whose claimed size can differ from what it holds, and odd chunks that may
 * lack their pad byte. Each case reads the header first and then calls readWavSamples with one
 * float row per channel. The file tests write a real file under a per-process name, then check
 * that a rate check runs before storage is asked for and that a failed allocation becomes a
 * reason.
 */
#include "tools/host/WavReader.h"

#include "tests/tools/host/WavBytes.h"
#include "tools/host/MelvoraSampleRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <unistd.h>

namespace
{
using namespace wavBytes;
using melvora::host::MemorySource;
using melvora::host::readWavHeader;
using melvora::host::readWavSamples;
using melvora::host::WavHeader;

// 2147483648 bytes, the figure the expected warnings print; one past the largest signed 32-bit
// size.
constexpr std::uint32_t claimsTwoGiB = 0x80000000u;

// Only the channel count changes; the expected texts below take the default format to be mono, 16
// bits, at 44100 Hz, so its byte rate is 88200.
Format stereo16()
{
    Format f;
    f.channels = 2;
    return f;
}

// Used for extreme rates and channel counts; the block align and byte rate stay at their defaults.
Format withRate(std::uint32_t rate, std::uint16_t channels = 1, std::uint16_t bits = 16)
{
    Format f;
    f.rate = rate;
    f.channels = channels;
    f.bits = bits;
    return f;
}

// Tag 1 is integer PCM and tag 3 is float in the cases below; other tags, such as 2 and 7, are
// refused by number.
Format withTag(std::uint16_t tag, std::uint16_t bits)
{
    Format f;
    f.tag = tag;
    f.bits = bits;
    return f;
}

// A block align that disagrees with the channels and bits, so the reader's frame-size check can
// refuse it.
Format withBlockAlign(std::uint16_t blockAlign)
{
    Format f;
    f.blockAlign = blockAlign;
    return f;
}

// A byte rate that disagrees with rate times block align; the reader warns and ignores it rather
// than refusing.
Format withByteRate(std::uint32_t byteRate)
{
    Format f;
    f.byteRate = byteRate;
    return f;
}

Bytes fmt(const Format& f = {})
{
    return chunk("fmt ", formatContents(f));
}

// A `claimed` size, when given, is written into the chunk header in place of the real length, so
// the header can lie about what follows. The tests below expect interleaved sample i to hold i*7
// as a 16-bit integer.
Bytes data(int channels, int frames, std::optional<std::uint32_t> claimed = {})
{
    return chunk("data", samples16(channels, frames), claimed);
}

// With `pad` false, an odd `bytes` leaves out the pad byte, so the next chunk header starts one
// byte early.
Bytes list(std::size_t bytes, bool pad = true)
{
    return chunk("LIST", Bytes(bytes, 'x'), std::nullopt, pad);
}

// Concatenates `count` copies; used to build long runs of chunks for the cost and warning-count
// cases.
Bytes repeated(const Bytes& one, int count)
{
    Bytes b;
    for (int k = 0; k < count; ++k)
        b.insert(b.end(), one.begin(), one.end());
    return b;
}

// `count` chunks of one byte each, none with its pad byte.
Bytes oneByteChunks(int count)
{
    return repeated(chunk("JUNK", Bytes(1, 0), std::nullopt, false), count);
}

// Cuts the file at `size`, as a recording stopped mid-write would be.
Bytes truncated(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

Bytes appended(Bytes b, const Bytes& tail)
{
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// Overwrites the first four bytes, the RIFF id, so the rest of the file is still a sound WAV body.
Bytes renamed(Bytes b, const char* id)
{
    std::memcpy(b.data(), id, 4);
    return b;
}

// A null `error` marks an accepted case; then `channels`, `frames` and `warning` hold what the
// reader must report.
struct DamagedCase
{
    const char* name;
    Bytes file;
    const char* error; // a refused file: this is in the reason
    int channels;      // an accepted file: its channels and whole frames
    std::uint64_t frames;
    const char* warning; // and this is in its one warning, or it has none
};

// Every file that the reader accepts gives exactly what it holds and says what was wrong with it;
// every file that it refuses says why.
TEST(WavReaderDamaged, EachFileGivesItsFramesAndWarningOrItsReason)
{
    const Format threeByteFrames = withBlockAlign(3);
    // Worked sizes: a mono file of 10 frames is 12 + 24 + 28 = 64 bytes, so a RIFF size of 1000 is
    // reported as 1008 and a size of 0 as 8. In "data cut mid-frame", 44 header bytes leave 13
    // data bytes, three stereo frames of 4 bytes and one stray byte.
    const DamagedCase cases[] = {
        // Sizes that lie: the data chunk.
        {"cut recording claiming 2 GiB", riff({fmt(), data(1, 1000, claimsTwoGiB)}, claimsTwoGiB + 36), nullptr, 1,
         1000, "claims 2147483648 bytes of audio, more than the 2000 bytes the file holds; reading those"},
        {"data size left at 0xFFFFFFFF", riff({fmt(stereo16()), data(2, 10, 0xFFFFFFFFu)}), nullptr, 2, 10,
         "claims 4294967295 bytes of audio, more than the 40 bytes"},
        {"header alone claiming 3 s", riff({fmt(), data(1, 0, 44100 * 2 * 3)}),
         "holds no audio (its header claims 264600 bytes of it, the file holds 0 bytes)", 0, 0, nullptr},
        {"data chunk claiming 0 bytes", riff({fmt(), data(1, 50, 0)}), "holds no audio", 0, 0, nullptr},
        {"less than one frame", riff({fmt(stereo16()), chunk("data", Bytes(3, 1))}), "holds no audio", 0, 0, nullptr},
        {"partial frame at the end", riff({fmt(stereo16()), chunk("data", samples16(1, 5))}), nullptr, 2, 2,
         "ends in a partial frame of 2 bytes, left out"},
        {"data cut mid-frame", truncated(riff({fmt(stereo16()), data(2, 4, 16)}), 44 + 13), nullptr, 2, 3,
         "more than the 13 bytes"},
        // The RIFF size.
        {"RIFF claims more", riff({fmt(), data(1, 10)}, 1000), nullptr, 1, 10,
         "RIFF header that claims 1008 bytes, but the file holds 64 bytes"},
        {"RIFF claims 0", riff({fmt(), data(1, 10)}, 0), nullptr, 1, 10, "claims 8 bytes"},
        {"RIFF claims less: bytes after it", appended(riff({fmt(), data(1, 10)}), Bytes(6, 0)), nullptr, 1, 10,
         "claims 64 bytes, but the file holds 70 bytes"},
        // The format chunk's sizes and fields.
        {"format chunk claims 14 bytes", riff({chunk("fmt ", truncated(formatContents({}), 14)), data(1, 10)}),
         "has a format chunk of 14 bytes, too short", 0, 0, nullptr},
        {"format chunk cut by the end", truncated(riff({data(1, 10), fmt()}), 12 + 28 + 8 + 6),
         "ends inside its format chunk", 0, 0, nullptr},
        {"format chunk of 18 bytes", riff({chunk("fmt ", appended(formatContents({}), {0, 0})), data(1, 10)}), nullptr,
         1, 10, nullptr},
        {"block align too small", riff({fmt(threeByteFrames), data(1, 10)}),
         "has frames of 3 bytes by its format, which do not hold 1 channel(s) of 16 bits", 0, 0, nullptr},
        {"block align 0", riff({fmt(withBlockAlign(0)), data(1, 10)}), "has frames of 0 bytes", 0, 0, nullptr},
        {"byte rate lies", riff({fmt(withByteRate(12345)), data(1, 10)}), nullptr, 1, 10,
         "has a byte rate of 12345 in its format, not 88200; ignored"},
        {"0 bits", riff({fmt(withTag(1, 0)), data(1, 10)}), "of 0 bits", 0, 0, nullptr},
        // Chunk order and padding.
        {"data before format", riff({data(1, 10), list(5), fmt()}), nullptr, 1, 10, nullptr},
        {"odd chunk with its pad byte", riff({list(5), fmt(), data(1, 10)}), nullptr, 1, 10, nullptr},
        {"odd chunk without its pad byte", riff({list(5, false), fmt(), data(1, 10)}), nullptr, 1, 10,
         "lacks the pad byte after the 'LIST' chunk of odd size"},
        {"3-byte chunk without its pad byte, then data whose size reads as text",
         riff({fmt(), chunk("JUNK", Bytes(3, 0), std::nullopt, false), data(1, 50)}), nullptr, 1, 50,
         "lacks the pad byte after the 'JUNK' chunk of odd size"},
        {"1000 one-byte chunks without their pad bytes", riff({fmt(), oneByteChunks(1000), data(1, 10)}), nullptr, 1,
         10, "lacks the pad byte after 1000 chunks of odd size, the first the 'JUNK' chunk"},
        {"second format chunk", riff({fmt(), fmt(withRate(8000)), data(1, 10)}), nullptr, 1, 10,
         "has a second format chunk after the one read; ignored"},
        {"second data chunk", riff({fmt(), data(1, 10), data(1, 4410)}), nullptr, 1, 10,
         "has a second data chunk: read the first, of 10 frames; left out the second, of 4410 frames"},
        {"three data chunks", riff({fmt(stereo16()), data(2, 3), data(2, 5), data(1, 7)}), nullptr, 2, 3,
         "has 2 more data chunks: read the first, of 3 frames; left out the others, of 8 frames"},
        {"no format chunk", riff({data(1, 10)}), "without a format chunk", 0, 0, nullptr},
        {"no data chunk", riff({fmt(), list(8)}), "holds no audio (it has no data chunk)", 0, 0, nullptr},
        {"zeros where the next chunk header should be", appended(riff({fmt()}), Bytes(4096, 0)),
         "holds no audio (it has no data chunk)", 0, 0, nullptr},
        {"chunk whose id is not text before the format",
         riff({chunk("\x01\x02\xFE\xFF", Bytes(10, 'x')), fmt(), data(1, 10)}), nullptr, 1, 10, nullptr},
        {"chunk whose id is zeros before the data, odd without its pad byte",
         riff({fmt(), chunk("\0\0\0\0", Bytes(7, 0), std::nullopt, false), data(1, 10)}), nullptr, 1, 10,
         "lacks the pad byte after an unnamed chunk of odd size"},
        {"id that is not text claiming past the end",
         riff({fmt(), chunk("\x01\x02\xFE\xFF", Bytes(4, 0), 1000), data(1, 10)}),
         "holds no audio (it has no data chunk)", 0, 0, nullptr},
        {"chunk before the format claims past the end",
         riff({chunk("junk", Bytes(4, 0), claimsTwoGiB), fmt(), data(1, 4)}), nullptr, 1, 4,
         "has the 'junk' chunk claiming 2147483648 bytes, past the end of the file; found the format chunk after it, "
         "at byte 24"},
        {"JUNK claiming 0xFFFFFFFF before the data",
         riff({fmt(), chunk("JUNK", Bytes(6, 1), 0xFFFFFFFFu), data(1, 10)}), nullptr, 1, 10,
         "has the 'JUNK' chunk claiming 4294967295 bytes, past the end of the file; found the data chunk after it, "
         "at byte 50"},
        {"LIST whose size runs past the end", riff({fmt(), chunk("LIST", Bytes(20, 'x'), 1000), data(1, 10)}), nullptr,
         1, 10, "the 'LIST' chunk claiming 1000 bytes, past the end of the file; found the data chunk after it"},
        {"chunk claiming past the end, nothing after it", riff({fmt(), chunk("LIST", Bytes(20, 'x'), 1000)}),
         "holds no audio (it has no data chunk)", 0, 0, nullptr},
        {"chunk header cut", truncated(riff({fmt(), data(1, 10)}), 40), "holds no audio (it has no data chunk)", 0, 0,
         nullptr},
        // Files that are not WAV, and forms and formats it does not read.
        {"empty file", {}, "is empty, not a WAV file", 0, 0, nullptr},
        {"11 bytes", truncated(riff({fmt()}), 11), "is not a WAV file (too short)", 0, 0, nullptr},
        {"AIFF", renamed(riff({fmt(), data(1, 10)}), "FORM"), "is not a WAV file", 0, 0, nullptr},
        {"big-endian RIFX", renamed(riff({fmt(), data(1, 10)}), "RIFX"),
         "is a RIFX file, a form of WAV that this "
         "reader does not read",
         0, 0, nullptr},
        {"RF64", renamed(riff({fmt(), data(1, 10)}), "RF64"), "is a RF64 file", 0, 0, nullptr},
        {"ADPCM", riff({fmt(withTag(2, 4)), data(1, 10)}), "is in WAV format 0x0002, which this reader does not read",
         0, 0, nullptr},
        {"mu-law", riff({fmt(withTag(7, 8)), data(1, 10)}), "WAV format 0x0007", 0, 0, nullptr},
        {"64-bit integers", riff({fmt(withTag(1, 64)), data(1, 10)}), "has 64-bit integer samples", 0, 0, nullptr},
        {"16-bit floats", riff({fmt(withTag(3, 16)), data(1, 10)}), "has 16-bit float samples", 0, 0, nullptr},
        {"extensible ADPCM", riff({chunk("fmt ", extensibleContents(withTag(1, 4), 2)), data(1, 10)}),
         "WAV format 0x0002", 0, 0, nullptr},
        {"extensible without its sub-format",
         riff({chunk("fmt ", truncated(extensibleContents({}, 1), 18)), data(1, 10)}),
         "has an extensible format chunk of 18 bytes, too short for its sub-format", 0, 0, nullptr},
        // Extreme channel counts and rates: the reader reads them, the tools judge them.
        {"0 channels", riff({fmt(withRate(44100, 0)), data(1, 10)}), "has a format of no channels", 0, 0, nullptr},
        {"65535 channels of 8 bits", riff({fmt(withRate(44100, 65535, 8)), chunk("data", Bytes(2 * 65535, 0x80))}),
         nullptr, 65535, 2, nullptr},
        {"65535 channels of 16 bits overflow the block align", riff({fmt(withRate(44100, 65535, 16)), data(1, 10)}),
         "do not hold 65535 channel(s) of 16 bits", 0, 0, nullptr},
        {"rate 0", riff({fmt(withRate(0)), data(1, 10)}), "has a sample rate of 0 Hz", 0, 0, nullptr},
        {"rate 1", riff({fmt(withRate(1)), data(1, 10)}), nullptr, 1, 10, nullptr},
        {"rate 2^32 - 1", riff({fmt(withRate(0xFFFFFFFFu)), data(1, 10)}), nullptr, 1, 10, "byte rate"},
    };
    // A refused case needs only its text somewhere in the error; an accepted one needs exact
    // counts, exactly one matching warning or none, and a sample read that succeeds.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemorySource source(c.file);
        std::string error;
        auto header = readWavHeader(source, error);
        if (c.error != nullptr)
        {
            EXPECT_FALSE(header);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(header) << error;
        EXPECT_EQ(header->channels, c.channels);
        EXPECT_EQ(header->frames, c.frames);
        if (c.warning == nullptr)
            EXPECT_TRUE(header->warnings.empty()) << header->warnings.front();
        else
        {
            ASSERT_EQ(header->warnings.size(), 1u);
            EXPECT_NE(header->warnings[0].find(c.warning), std::string::npos) << header->warnings[0];
        }
        // readWavSamples writes into one row per channel, so each row must hold `frames` floats.
        std::vector<std::vector<float>> samples(static_cast<std::size_t>(header->channels),
                                                std::vector<float>(header->frames));
        std::vector<float*> rows;
        for (auto& s : samples)
            rows.push_back(s.data());
        EXPECT_TRUE(readWavSamples(source, *header, rows.data(), error)) << error;
    }
}

// The samples of a cut file with a missing pad byte are those it holds, in order.
TEST(WavReaderDamaged, ACutFileGivesTheSamplesItHolds)
{
    // 12 RIFF bytes, 11 for the unpadded 3-byte LIST, 24 for the format, an 8-byte data header, 37
    // stereo frames of 4 bytes, then 3 bytes of a partial frame. The reader must find 37 frames
    // although the data chunk claims 2 GiB.
    const auto file =
        truncated(riff({list(3, false), fmt(stereo16()), data(2, 100, claimsTwoGiB)}), 12 + 11 + 24 + 8 + 4 * 37 + 3);
    MemorySource source(file);
    std::string error;
    auto header = readWavHeader(source, error);
    ASSERT_TRUE(header) << error;
    ASSERT_EQ(header->frames, 37u);
    std::vector<float> left(37), right(37);
    float* rows[] = {left.data(), right.data()};
    ASSERT_TRUE(readWavSamples(source, *header, rows, error)) << error;
    for (int k = 0; k < 37; ++k)
    {
        // Left holds interleaved samples 0, 2, 4 and right holds 1, 3, 5, each i*7 scaled by
        // 1/32768; for k = 36 the left value is 504/32768.
        EXPECT_EQ(left[k], static_cast<float>(static_cast<std::int16_t>(2 * k * 7)) / 32768.0f) << k;
        EXPECT_EQ(right[k], static_cast<float>(static_cast<std::int16_t>((2 * k + 1) * 7)) / 32768.0f) << k;
    }
}

// The bytes of a file, counting the reads made of them.
class CountingSource final : public melvora::host::ByteSource
{
public:
    explicit CountingSource(Bytes bytes) : memory(std::move(bytes)) {}
    std::uint64_t size() const override { return memory.size(); }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override
    {
        ++reads;
        return memory.readAt(offset, into, count);
    }
    int reads = 0;

private:
    MemorySource memory;
};

// The walk reads each chunk's header once or so, and gives up at the first bytes that are not a chunk
// header rather than stepping through them: a file of zeros after its format chunk costs a few reads,
// however long it is.
TEST(WavReaderDamaged, TheChunkWalkCostsReadsPerChunkNotPerByte)
{
    // `mostReads` is a fixed bound, so a walk that stepped byte by byte through a mebibyte of
    // zeros or 0xFF would exceed it by far; 1000 empty chunks allow about one read per chunk
    // header.
    const struct
    {
        const char* name;
        Bytes file;
        int mostReads;
    } cases[] = {
        {"1 MiB of zeros after the format chunk", appended(riff({fmt()}), Bytes(1 << 20, 0)), 8},
        {"a data chunk after 1000 empty chunks", riff({fmt(), repeated(chunk("JUNK", {}), 1000), data(1, 10)}), 1010},
        {"1 MiB of 0xFF after the format chunk", appended(riff({fmt()}), Bytes(1 << 20, 0xFF)), 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingSource source(c.file);
        std::string error;
        // Only the read count matters here; whether the file is accepted is checked elsewhere.
        readWavHeader(source, error);
        EXPECT_LE(source.reads, c.mostReads);
    }
}

struct EncodingCase
{
    const char* name;
    Bytes format;
    Bytes sampleBytes;
    std::vector<float> expected;
};

// The float's bits are written as one 32-bit word, as the data chunk of a float file holds them.
Bytes floatBytes(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Bytes b;
    put32(b, bits);
    return b;
}

// The low 32 bits go first, then the high ones, so the double's bytes follow the same order that
// put32 gives each half.
Bytes doubleBytes(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Bytes b;
    put32(b, static_cast<std::uint32_t>(bits));
    put32(b, static_cast<std::uint32_t>(bits >> 32));
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const auto& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Full scale is ±1 in every encoding: the most negative code is -1 exactly.
TEST(WavReaderEncodings, EachEncodingDecodesToFullScaleFloats)
{
    // Worked values: 8-bit 192 is 64/128 = 0.5 and 255 is 127/128; 16-bit 0x8000 is -32768, which
    // is -1, and 0xFFFF is -1/32768. The 20-bit case 0xC00000 is read as a 24-bit code,
    // -4194304/8388608 = -0.5. In the extensible cases the second argument is the sub-format, so
    // tag 1 with sub-format 3 decodes as float.
    const EncodingCase cases[] = {
        {"8-bit unsigned", formatContents(withTag(1, 8)), {0, 128, 192, 255}, {-1.0f, 0.0f, 0.5f, 127.0f / 128.0f}},
        {"16-bit",
         formatContents(withTag(1, 16)),
         {0x00, 0x80, 0x00, 0x40, 0xFF, 0xFF},
         {-1.0f, 0.5f, -1.0f / 32768.0f}},
        {"24-bit",
         formatContents(withTag(1, 24)),
         {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF},
         {-1.0f, 0.5f, -1.0f / 8388608.0f}},
        {"20 bits in 3 bytes", formatContents(withTag(1, 20)), {0x00, 0x00, 0xC0}, {-0.5f}},
        {"32-bit", formatContents(withTag(1, 32)), {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {"32-bit float",
         formatContents(withTag(3, 32)),
         concat({floatBytes(0.25f), floatBytes(-3.5f)}),
         {0.25f, -3.5f}},
        {"64-bit float",
         formatContents(withTag(3, 64)),
         concat({doubleBytes(-0.75), doubleBytes(1e-3)}),
         {-0.75f, static_cast<float>(1e-3)}},
        {"extensible 24-bit", extensibleContents(withTag(1, 24), 1), {0x00, 0x00, 0x40}, {0.5f}},
        {"extensible float", extensibleContents(withTag(1, 32), 3), floatBytes(0.125f), {0.125f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemorySource source(riff({chunk("fmt ", c.format), chunk("data", c.sampleBytes)}));
        std::string error;
        auto header = readWavHeader(source, error);
        ASSERT_TRUE(header) << error;
        ASSERT_EQ(header->frames, c.expected.size());
        std::vector<float> samples(c.expected.size());
        float* rows[] = {samples.data()};
        ASSERT_TRUE(readWavSamples(source, *header, rows, error)) << error;
        // Exact equality holds because each expected value is a power-of-two fraction or the same
        // narrowing the reader performs.
        EXPECT_EQ(samples, c.expected);
        EXPECT_TRUE(header->warnings.empty());
    }
}

TEST(WavReaderEncodings, SamplesThatAreNotFiniteBecomeSilenceWithAWarning)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 1e300 is finite as a double but beyond float range, so it counts as not finite along with
    // the NaN and -inf, giving 3 and three zeros.
    MemorySource source(riff(
        {chunk("fmt ", formatContents(withTag(3, 64))),
         chunk("data", concat({doubleBytes(0.5), doubleBytes(std::nan("")), doubleBytes(1e300), doubleBytes(-inf)}))}));
    std::string error;
    auto header = readWavHeader(source, error);
    ASSERT_TRUE(header) << error;
    std::vector<float> samples(4);
    float* rows[] = {samples.data()};
    ASSERT_TRUE(readWavSamples(source, *header, rows, error)) << error;
    EXPECT_EQ(samples, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));
    ASSERT_EQ(header->warnings.size(), 1u);
    EXPECT_NE(header->warnings[0].find("holds 3 sample(s) that are not finite"), std::string::npos);
}

class WavReaderFiles : public testing::Test
{
protected:
    // The process id keeps parallel test processes from writing the same temporary file; TearDown
    // removes it after each test.
    std::string path = testing::TempDir() + "wav-reader-" + std::to_string(::getpid()) + ".wav";
    void TearDown() override { std::remove(path.c_str()); }
};

// A refusing check runs before any storage is asked for: a refused file costs no sample memory.
TEST_F(WavReaderFiles, TheCheckSeesTheHeaderBeforeAnySampleIsRead)
{
    writeFile(path, wav16(8000, 1, 800));
    int storageCalls = 0;
    std::vector<float> samples;
    // Counts its calls so the test can show that storage is asked for only once the file has
    // passed its check.
    const auto storage = [&](const WavHeader& header)
    {
        ++storageCalls;
        samples.resize(header.frames);
        return std::vector<float*>{samples.data()};
    };
    std::string error;
    // The check returns a reason, and an empty reason lets the read go on, as the rate test below
    // shows for accepted rates.
    const auto refuse = [](const WavHeader& h) { return melvora::host::rateMelvoraRefuses(h.sampleRate); };
    EXPECT_FALSE(melvora::host::readWavFile(path, error, refuse, storage));
    EXPECT_EQ(error, "is at 8000 Hz, below the rates Melvora processes (11025 Hz to 768000 Hz)");
    EXPECT_EQ(storageCalls, 0);

    writeFile(path, wav16(44100, 1, 800));
    const auto header = melvora::host::readWavFile(path, error, refuse, storage);
    ASSERT_TRUE(header) << error;
    EXPECT_EQ(storageCalls, 1);
    // The last sample, 799*7 = 5593, fits in 16 bits, so the whole file has reached the storage's
    // row.
    EXPECT_EQ(samples[799], static_cast<float>(static_cast<std::int16_t>(799 * 7)) / 32768.0f);
}

TEST_F(WavReaderFiles, AMissingFileAndAFolderSayWhatTheyAre)
{
    const auto nothing = [](const WavHeader&) { return std::vector<float*>{}; };
    std::string error;
    // An empty check passes every header; the error must name the file's absence, and then the
    // folder, before any header is read.
    EXPECT_FALSE(melvora::host::readWavFile(path, error, {}, nothing));
    EXPECT_EQ(error, "does not exist");
    EXPECT_FALSE(melvora::host::readWavFile(testing::TempDir(), error, {}, nothing));
    EXPECT_EQ(error, "is a folder, not a WAV file");
}

// A file too long for the memory at hand is refused by name, never by an uncaught exception.
TEST_F(WavReaderFiles, ARecordingTooLongForTheMemoryIsRefusedWithItsSize)
{
    // 1000 stereo frames are 2000 floats, 8000 bytes, which the expected reason gives as 1 MB; the
    // storage throws std::bad_alloc, and readWavFile must turn that into this text.
    writeFile(path, wav16(44100, 2, 1000));
    std::string error;
    const auto noMemory = [](const WavHeader&) -> std::vector<float*> { throw std::bad_alloc(); };
    EXPECT_FALSE(melvora::host::readWavFile(path, error, {}, noMemory));
    EXPECT_EQ(error, "is too long to be read into the memory available: its 1000 frames of 2 channel(s) take 1 MB as "
                     "floats");
}

// A FileSource cannot be copied, so moving is the only way to hand its file on.
static_assert(!std::is_copy_constructible_v<melvora::host::FileSource> &&
              !std::is_copy_assignable_v<melvora::host::FileSource>);

// A moved file source reads on, and the one moved from closes nothing.
TEST_F(WavReaderFiles, AFileSourceMovesItsFile)
{
    // The original is destroyed after the move and another source is move-assigned over; a header
    // read through the result shows the file stayed open through both moves.
    writeFile(path, wav16(44100, 1, 10));
    std::string error;
    auto opened = melvora::host::FileSource::open(path, error);
    ASSERT_NE(opened, nullptr) << error;
    melvora::host::FileSource moved(std::move(*opened));
    opened.reset();
    auto other = melvora::host::FileSource::open(path, error);
    ASSERT_NE(other, nullptr) << error;
    *other = std::move(moved);
    const auto header = readWavHeader(*other, error);
    ASSERT_TRUE(header) << error;
    EXPECT_EQ(header->frames, 10u);
}

// The effect's engine takes 11025 Hz to 768000 Hz, both included.
TEST(MelvoraSampleRates, RatesOutsideWhatTheEngineTakesAreRefusedWithTheRange)
{
    // The pairs 11024/11025 and 768000/768001 test both edges of the range, each edge itself
    // accepted.
    const struct
    {
        double rate;
        const char* reason;
    } cases[] = {
        {8000.0, "is at 8000 Hz, below the rates Melvora processes (11025 Hz to 768000 Hz)"},
        {11024.0, "is at 11024 Hz, below"},
        {11025.0, ""},
        {44100.0, ""},
        {768000.0, ""},
        {768001.0, "is at 768001 Hz, above the rates Melvora processes"},
        {4294967295.0, "is at 4294967295 Hz, above"},
    };
    for (const auto& c : cases)
    {
        const auto reason = melvora::host::rateMelvoraRefuses(c.rate);
        // An empty expected reason means the rate is accepted; otherwise rfind at 0 checks that
        // the reason begins with the given text.
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "") << c.rate;
        else
            EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.rate << ": " << reason;
    }
}
} // namespace
