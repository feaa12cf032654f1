// Seeded random damage to WAV files, sound ones and ones with the faults that writers leave (chunks
// without pad bytes, sizes that run past the end, a second data chunk, ids that are not text, zeros
// after the last chunk). Each result is either a reason, or a header whose frames the file really
// holds, with finite samples and one warning at most per kind of fault: the floats for them are never
// more than the file's bytes, and the warnings never more than a handful, however many chunks the
// file has.
// MELVORA_WAV_MUTATION_COUNT (files) and MELVORA_WAV_MUTATION_SEED run it longer or elsewhere.

#include "tools/host/WavReader.h"

#include "tests/tools/host/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace
{
using namespace wavBytes;

constexpr int defaultMutationCount = 20000;
constexpr unsigned defaultMutationSeed = 1;
// Most damage goes to the header and the chunk headers near it, where the reader makes its decisions.
constexpr std::size_t headerRegion = 96;
// Pad bytes, two chunks claiming past the end, second format and data chunks, the byte rate, the RIFF
// or data size, a partial frame, samples that are not numbers.
constexpr std::size_t warningKinds = 9;

unsigned long environmentNumber(const char* name, unsigned long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

Bytes bytesOfSize(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t k = 0; k < n; ++k)
        b[k] = static_cast<std::uint8_t>(seed + 37 * k);
    return b;
}

std::vector<Bytes> soundFiles()
{
    Format mono8;
    mono8.bits = 8;
    Format float32;
    float32.tag = 3;
    float32.bits = 32;
    float32.channels = 2;
    Format pcm24;
    pcm24.bits = 24;
    Bytes oneByteChunks;
    for (int k = 0; k < 100; ++k)
    {
        const auto one = chunk("JUNK", {7}, std::nullopt, false);
        oneByteChunks.insert(oneByteChunks.end(), one.begin(), one.end());
    }
    Bytes infinities;
    for (int k = 0; k < 2 * 100; ++k)
        put32(infinities, k % 2 == 0 ? 0x7F800000u : 0xFF800000u);
    return {
        wav16(44100, 2, 300),
        riff({chunk("fmt ", formatContents({})), oneByteChunks, chunk("data", samples16(1, 50))}),
        riff({chunk("fmt ", formatContents(float32)), chunk("data", bytesOfSize(8 * 10, 7)),
              chunk("data", bytesOfSize(8 * 40, 8))}),
        riff({chunk("fmt ", formatContents(float32)), chunk("JUNK", bytesOfSize(6, 9), 0xFFFFFFFFu),
              chunk("LIST", bytesOfSize(10, 10), 0x10000u), chunk("data", infinities)}),
        riff({chunk("LIST", bytesOfSize(5, 1), std::nullopt, false), chunk("fmt ", extensibleContents(pcm24, 1)),
              chunk("data", bytesOfSize(3 * 200, 2))}),
        riff({chunk("data", bytesOfSize(8 * 100, 3)), chunk("LIST", bytesOfSize(9, 4)),
              chunk("fmt ", formatContents(float32))}),
        riff({chunk("fmt ", formatContents(mono8)), chunk("fact", bytesOfSize(4, 5)),
              chunk("data", bytesOfSize(301, 6))}),
        riff({chunk("\x01\x02\xFE\xFF", bytesOfSize(12, 11)), chunk("fmt ", formatContents({})),
              chunk("\0\0\0\0", bytesOfSize(7, 12), std::nullopt, false), chunk("data", samples16(1, 80)),
              Bytes(4096, 0)}),
    };
}

class Mutator
{
public:
    explicit Mutator(unsigned seed) : random(seed) {}

    Bytes damage(Bytes file)
    {
        const int mutations = 1 + pick(3);
        for (int m = 0; m < mutations; ++m)
            damageOnce(file);
        return file;
    }

private:
    std::mt19937 random;

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); }

    std::size_t offsetIn(const Bytes& file)
    {
        if (file.empty())
            return 0;
        return pick(4) != 0 ? pick(std::min(file.size(), headerRegion)) : pick(file.size());
    }

    void damageOnce(Bytes& file)
    {
        static const std::uint32_t lies32[] = {0,  1,  2,          3,          16,         17,
                                               18, 40, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
        static const std::uint16_t lies16[] = {0, 1, 2, 3, 7, 8, 24, 32, 64, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
        const std::size_t at = offsetIn(file);
        switch (pick(8))
        {
        case 0:
            if (at < file.size())
                file[at] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1:
            if (at < file.size())
                file[at] = static_cast<std::uint8_t>(pick(256));
            break;
        case 2:
            if (at + 4 <= file.size())
            {
                Bytes value;
                put32(value, pick(3) == 0 ? static_cast<std::uint32_t>(random()) : lies32[pick(std::size(lies32))]);
                std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        case 3:
            if (at + 2 <= file.size())
            {
                Bytes value;
                put16(value, lies16[pick(std::size(lies16))]);
                std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        case 4:
            file.resize(pick(file.size() + 1));
            break;
        case 5:
            file.insert(file.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.size())), 1 + pick(16),
                        static_cast<std::uint8_t>(pick(256)));
            break;
        case 7:
            // An id that is not text, in any of the places where the walk may meet one.
            for (std::size_t k = at; k < std::min(at + 4, file.size()); ++k)
                file[k] = static_cast<std::uint8_t>(pick(2) == 0 ? pick(0x20) : 0x7F + pick(0x81));
            break;
        default:
            if (at < file.size())
                file.erase(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + 1 + pick(16))));
            break;
        }
    }
};

TEST(WavReaderMutation, DamagedFilesAreReadWithinTheirBytesOrRefusedWithAReason)
{
    const auto count = environmentNumber("MELVORA_WAV_MUTATION_COUNT", defaultMutationCount);
    const auto seed = static_cast<unsigned>(environmentNumber("MELVORA_WAV_MUTATION_SEED", defaultMutationSeed));
    const auto sound = soundFiles();
    for (const auto& file : sound)
    {
        melvora::host::MemorySource source(file);
        std::string error;
        EXPECT_TRUE(melvora::host::readWavHeader(source, error)) << error;
    }
    Mutator mutator(seed);
    unsigned long accepted = 0;
    for (unsigned long n = 0; n < count; ++n)
    {
        const auto file = mutator.damage(sound[n % sound.size()]);
        const auto context = "file " + std::to_string(n) + " of seed " + std::to_string(seed);
        melvora::host::MemorySource source(file);
        std::string error;
        auto header = melvora::host::readWavHeader(source, error);
        if (!header)
        {
            ASSERT_FALSE(error.empty()) << context;
            continue;
        }
        ++accepted;
        // The frames lie inside the file, so the floats for them are at most one per byte of it.
        const auto frameBytes = static_cast<std::uint64_t>(header->channels) * header->bytesPerSample;
        ASSERT_GE(header->frames, 1u) << context;
        ASSERT_LE(header->dataOffset + header->frames * frameBytes, file.size()) << context;

        std::vector<std::vector<float>> samples(static_cast<std::size_t>(header->channels),
                                                std::vector<float>(header->frames));
        std::vector<float*> rows;
        for (auto& s : samples)
            rows.push_back(s.data());
        ASSERT_TRUE(melvora::host::readWavSamples(source, *header, rows.data(), error)) << context << ": " << error;
        for (const auto& channel : samples)
            for (float x : channel)
                ASSERT_TRUE(std::isfinite(x) &&
                            (header->encoding == melvora::host::SampleEncoding::ieeeFloat || std::abs(x) <= 1.0f))
                    << context << ": " << x;
        ASSERT_LE(header->warnings.size(), warningKinds) << context;
    }
    // The damage is meant to leave some files readable; a mutator that broke every file would test
    // only the refusals.
    EXPECT_GT(accepted, count / 10) << accepted << " of " << count << " accepted";
}
} // namespace
