#pragma once

// Reads WAV files that may be damaged: a cut recording, a header that lies about any size, chunks in
// any order, a pad byte missing. Plain C++; any thread.
//
// Memory follows what the file holds, never what its header claims: the samples read are at most the
// bytes that are really there, and the decoder reads through a buffer of about 64 KiB. Whatever was
// wrong with a file that is still read is listed in the header's warnings; a file that cannot be read
// gives a reason instead. Reasons and warnings are phrases to follow the file's name.
//
// Read: integer PCM of 1 to 4 bytes a sample (8-bit unsigned, the others signed), IEEE floats of 4
// or 8 bytes, both also as WAVE_FORMAT_EXTENSIBLE; little-endian RIFF only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace melvora::host
{
// Random access to a file's bytes.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // false when fewer than `bytes` bytes could be read at `offset`.
    virtual bool readAt(std::uint64_t offset, void* into, std::size_t bytes) = 0;
};

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes.size(); }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override;

private:
    std::vector<std::uint8_t> bytes;
};

class FileSource final : public ByteSource
{
public:
    // nullptr with `error` set when `path` is missing, a folder, not a regular file, or unreadable.
    static std::unique_ptr<FileSource> open(const std::string& path, std::string& error);
    // It owns its file: a copy would close it twice.
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    ~FileSource() override;
    std::uint64_t size() const override { return length; }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override;

private:
    FileSource(std::FILE* file, std::uint64_t length) : file(file), length(length) {}
    // Up to `count` bytes at `offset`, fewer only at the end of the file or on an error.
    std::size_t readUpTo(std::uint64_t offset, std::uint8_t* into, std::size_t count);
    std::FILE* file;
    std::uint64_t length;
    // Small reads, such as a walk's chunk headers, are served from a window of the file read ahead.
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;
};

enum class SampleEncoding
{
    integer, // two's complement, except one byte: unsigned with 128 for zero
    ieeeFloat,
};

struct WavHeader
{
    int channels = 0;
    std::uint32_t sampleRate = 0;
    SampleEncoding encoding = SampleEncoding::integer;
    int bytesPerSample = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t frames = 0; // whole frames the file really holds, at least one
    std::vector<std::string> warnings;
};

// nullopt with `error` set when the source is not a WAV file this reader reads, or holds no audio.
std::optional<WavHeader> readWavHeader(ByteSource& source, std::string& error);

// Decodes header.frames frames into channels[c][0 .. frames), one array per channel, as floats with
// full scale at ±1. Samples that are not finite numbers become 0, with a warning added to the header.
// false with `error` set when the source fails to give the bytes that it gave while the header was
// read (a file cut while it is read).
bool readWavSamples(ByteSource& source, WavHeader& header, float* const* channels, std::string& error);

// Decodes `count` frames from frame `first` on (first + count <= header.frames) into
// channels[c][0 .. count), as readWavSamples does, counting in `notFinite` the samples that became 0.
// For a file read block by block.
bool readWavFrames(ByteSource& source, const WavHeader& header, std::uint64_t first, std::size_t count,
                   float* const* channels, std::uint64_t& notFinite, std::string& error);

// The warning for `count` samples that were not finite numbers.
std::string notFiniteWarning(std::uint64_t count);

// A non-empty reason refuses a file whose header it has seen.
using WavHeaderCheck = std::function<std::string(const WavHeader& header)>;
// One array per channel of header.frames floats, for the samples.
using WavStorage = std::function<std::vector<float*>(const WavHeader& header)>;

// The file at `path`, read whole: its header is read and checked (when `check` is given) before any
// sample, then its samples go into the arrays that `storage` gives. nullopt with `error` set on any
// failure, also for more than INT_MAX frames and when `storage` cannot have the memory
// (std::bad_alloc): a recording too long for this machine.
std::optional<WavHeader> readWavFile(const std::string& path, std::string& error, const WavHeaderCheck& check,
                                     const WavStorage& storage);
} // namespace melvora::host
