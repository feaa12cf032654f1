#pragma once

// WAV files built byte by byte, so that a test can make any field of the header lie.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wavBytes
{
using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

struct Format
{
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::optional<std::uint16_t> blockAlign; // default: what channels and bits need
    std::optional<std::uint32_t> byteRate;   // default: rate x block align
};

inline std::uint16_t blockAlignOf(const Format& f)
{
    return f.blockAlign.value_or(static_cast<std::uint16_t>(f.channels * ((f.bits + 7) / 8)));
}

// The 16 bytes of a plain format chunk's contents.
inline Bytes formatContents(const Format& f)
{
    Bytes b;
    put16(b, f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    put32(b, f.byteRate.value_or(f.rate * blockAlignOf(f)));
    put16(b, blockAlignOf(f));
    put16(b, f.bits);
    return b;
}

// The 40 bytes of an extensible format chunk whose sub-format is `subTag` in the standard GUID.
inline Bytes extensibleContents(Format f, std::uint16_t subTag)
{
    f.tag = 0xFFFE;
    Bytes b = formatContents(f);
    put16(b, 22);     // extension size
    put16(b, f.bits); // valid bits
    put32(b, 0);      // channel mask
    put16(b, subTag);
    for (std::uint8_t x : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        b.push_back(x);
    return b;
}

// A chunk: its id, its size (or the size it claims) and its contents, with the pad byte after odd
// contents unless `pad` is false.
inline Bytes chunk(const char* id, const Bytes& contents, std::optional<std::uint32_t> claimed = {}, bool pad = true)
{
    Bytes b(id, id + 4);
    put32(b, claimed.value_or(static_cast<std::uint32_t>(contents.size())));
    b.insert(b.end(), contents.begin(), contents.end());
    if (pad && contents.size() % 2 == 1)
        b.push_back(0);
    return b;
}

// "RIFF", its size (or the size it claims), "WAVE", then the chunks.
inline Bytes riff(const std::vector<Bytes>& chunks, std::optional<std::uint32_t> claimed = {})
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    put32(b, claimed.value_or(static_cast<std::uint32_t>(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// `frames` frames of 16-bit samples, sample k of the file being k * 7 (mod 2^16), so that every
// sample differs from its neighbours.
inline Bytes samples16(int channels, int frames)
{
    Bytes b;
    for (int k = 0; k < channels * frames; ++k)
        put16(b, static_cast<std::uint32_t>(k * 7));
    return b;
}

// A sound 16-bit file: a format chunk, then the data chunk.
inline Bytes wav16(std::uint32_t rate, int channels, int frames)
{
    Format f;
    f.rate = rate;
    f.channels = static_cast<std::uint16_t>(channels);
    return riff({chunk("fmt ", formatContents(f)), chunk("data", samples16(channels, frames))});
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
} // namespace wavBytes
