#include "tools/host/WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace melvora::host
{
namespace
{
constexpr std::uint64_t chunkHeaderBytes = 8;
constexpr std::uint64_t riffHeaderBytes = 12;
constexpr std::uint64_t plainFormatBytes = 16;
constexpr std::uint64_t extensibleFormatBytes = 40;
constexpr std::uint16_t pcmTag = 1;
constexpr std::uint16_t ieeeFloatTag = 3;
constexpr std::uint16_t extensibleTag = 0xFFFE;
// An extensible format's sub-format is a GUID whose first two bytes are the plain tag and whose other
// fourteen are these.
constexpr std::uint8_t subFormatSuffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Decoding goes through a buffer of about this size, or of one frame where a frame is larger.
constexpr std::size_t decodeBufferBytes = 64 * 1024;

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool isChunkId(const std::uint8_t* id)
{
    return std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

std::string chunkName(const std::uint8_t* id)
{
    if (! isChunkId(id))
        return "an unnamed chunk";
    return "the '" + std::string(reinterpret_cast<const char*>(id), 4) + "' chunk";
}

std::string bytes(std::uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

struct Chunk
{
    std::uint64_t start = 0; // of its contents
    std::uint64_t claimed = 0;
};

struct FoundChunks
{
    std::optional<Chunk> format;
    std::optional<Chunk> data;
};

// Walks the chunks up to the end of the file, whatever the RIFF header says its end is.
FoundChunks findChunks(ByteSource& source, std::vector<std::string>& warnings)
{
    FoundChunks found;
    const std::uint64_t end = source.size();
    std::uint64_t at = riffHeaderBytes;
    std::uint8_t head[chunkHeaderBytes];
    while (at + chunkHeaderBytes <= end && ! (found.format && found.data) && source.readAt(at, head, sizeof head))
    {
        const Chunk chunk{at + chunkHeaderBytes, le32(head + 4)};
        if (std::memcmp(head, "fmt ", 4) == 0 && ! found.format)
            found.format = chunk;
        else if (std::memcmp(head, "data", 4) == 0 && ! found.data)
            found.data = chunk;
        else if (std::memcmp(head, "fmt ", 4) == 0 || std::memcmp(head, "data", 4) == 0)
            warnings.push_back(std::string("has a second ") + (head[0] == 'f' ? "format" : "data") + " chunk, ignored");

        const std::uint64_t unpadded = chunk.start + chunk.claimed;
        at = unpadded + (chunk.claimed & 1);
        // Some writers leave out the pad byte after a chunk of odd size: the next chunk shows where.
        std::uint8_t next[4];
        if ((chunk.claimed & 1) && unpadded + chunkHeaderBytes <= end && source.readAt(unpadded, next, 4)
            && isChunkId(next) && ! (at + 4 <= end && source.readAt(at, next, 4) && isChunkId(next)))
        {
            warnings.push_back("lacks the pad byte after " + chunkName(head) + " of odd size");
            at = unpadded;
        }
    }
    return found;
}

bool knownSubFormat(const std::uint8_t* guid)
{
    return std::equal(std::begin(subFormatSuffix), std::end(subFormatSuffix), guid + 2);
}

// Fills the sample layout from the format chunk; a reason on failure.
std::optional<std::string> readFormat(ByteSource& source, const Chunk& chunk, WavHeader& header)
{
    if (chunk.claimed < plainFormatBytes)
        return "has a format chunk of " + bytes(chunk.claimed) + ", too short to describe any audio";
    const std::uint64_t present = std::min<std::uint64_t>(chunk.claimed, source.size() - chunk.start);
    std::uint8_t f[extensibleFormatBytes] = {};
    const auto wanted = std::min<std::uint64_t>(present, sizeof f);
    if (present < plainFormatBytes || ! source.readAt(chunk.start, f, wanted))
        return "ends inside its format chunk";

    std::uint16_t tag = le16(f);
    const int channels = le16(f + 2);
    const std::uint32_t rate = le32(f + 4);
    const std::uint32_t byteRate = le32(f + 8);
    const int blockAlign = le16(f + 12);
    const int bits = le16(f + 14);
    if (tag == extensibleTag)
    {
        if (wanted < extensibleFormatBytes)
            return "has an extensible format chunk of " + bytes(present) + ", too short for its sub-format";
        if (! knownSubFormat(f + 24))
            return "is in an extensible WAV format with a sub-format that this reader does not read";
        tag = le16(f + 24);
    }
    if (tag != pcmTag && tag != ieeeFloatTag)
    {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", tag);
        return "is in WAV format " + std::string(hex) + ", which this reader does not read (it reads PCM and float)";
    }
    if (channels == 0)
        return "has a format of no channels";
    if (rate == 0)
        return "has a sample rate of 0 Hz";
    if (bits == 0 || blockAlign != channels * ((bits + 7) / 8))
        return "has frames of " + bytes(static_cast<std::uint64_t>(blockAlign)) + " by its format, which do not hold "
               + std::to_string(channels) + " channel(s) of " + std::to_string(bits) + " bits";
    const int container = blockAlign / channels;
    const bool readable = tag == pcmTag ? container <= 4 : (container == 4 || container == 8) && bits == container * 8;
    if (! readable)
        return "has " + std::to_string(bits) + "-bit " + (tag == pcmTag ? "integer" : "float")
               + " samples, which this reader does not read";

    header.channels = channels;
    header.sampleRate = rate;
    header.encoding = tag == pcmTag ? SampleEncoding::integer : SampleEncoding::ieeeFloat;
    header.bytesPerSample = container;
    if (byteRate != static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(blockAlign))
        header.warnings.push_back("has a byte rate of " + std::to_string(byteRate) + " in its format, not "
                                  + std::to_string(static_cast<std::uint64_t>(rate) * blockAlign) + "; ignored");
    return std::nullopt;
}

float decodeSample(const std::uint8_t* p, const WavHeader& header)
{
    if (header.encoding == SampleEncoding::ieeeFloat)
    {
        if (header.bytesPerSample == 4)
        {
            float value;
            const std::uint32_t bits = le32(p);
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        const std::uint64_t bits = le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Converting a double beyond float's range is undefined: such a sample is no number here.
        if (! (std::abs(value) <= std::numeric_limits<float>::max()))
            return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(value);
    }
    switch (header.bytesPerSample)
    {
    case 1: return static_cast<float>(p[0] - 128) / 128.0f;
    case 2: return static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
    case 3:
    {
        // The top byte goes into the top of a 32-bit word, so that the shift back extends the sign.
        const auto word = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8
                                                    | static_cast<std::uint32_t>(p[1]) << 16
                                                    | static_cast<std::uint32_t>(p[2]) << 24);
        return static_cast<float>(word >> 8) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(le32(p))) / 2147483648.0);
    }
}
} // namespace

bool MemorySource::readAt(std::uint64_t offset, void* into, std::size_t count)
{
    if (offset > bytes.size() || count > bytes.size() - offset)
        return false;
    std::memcpy(into, bytes.data() + offset, count);
    return true;
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path, std::string& error)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        error = errno == ENOENT ? "does not exist" : std::string("cannot be read: ") + std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(info.st_mode))
    {
        error = "is a folder, not a WAV file";
        return nullptr;
    }
    if (! S_ISREG(info.st_mode))
    {
        error = "is not a regular file";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(file, static_cast<std::uint64_t>(info.st_size)));
}

FileSource::~FileSource()
{
    std::fclose(file);
}

bool FileSource::readAt(std::uint64_t offset, void* into, std::size_t count)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())
        || ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(into, 1, count, file) == count;
}

std::optional<WavHeader> readWavHeader(ByteSource& source, std::string& error)
{
    std::uint8_t riff[riffHeaderBytes];
    if (source.size() < riffHeaderBytes || ! source.readAt(0, riff, sizeof riff))
    {
        error = source.size() == 0 ? "is empty, not a WAV file" : "is not a WAV file (too short)";
        return std::nullopt;
    }
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    {
        if (std::memcmp(riff, "RIFX", 4) == 0 || std::memcmp(riff, "RF64", 4) == 0)
            error = "is a " + std::string(reinterpret_cast<const char*>(riff), 4)
                    + " file, a form of WAV that this reader does not read";
        else
            error = "is not a WAV file";
        return std::nullopt;
    }

    WavHeader header;
    const auto found = findChunks(source, header.warnings);
    if (! found.format)
    {
        error = "is a WAV file without a format chunk";
        return std::nullopt;
    }
    if (const auto reason = readFormat(source, *found.format, header))
    {
        error = *reason;
        return std::nullopt;
    }
    if (! found.data)
    {
        error = "holds no audio (it has no data chunk)";
        return std::nullopt;
    }

    const auto& data = *found.data;
    const std::uint64_t present = std::min<std::uint64_t>(data.claimed, source.size() - data.start);
    const auto blockAlign = static_cast<std::uint64_t>(header.channels) * header.bytesPerSample;
    header.dataOffset = data.start;
    header.frames = present / blockAlign;
    if (header.frames == 0)
    {
        error = "holds no audio" + (data.claimed > present
                                        ? " (its header claims " + bytes(data.claimed) + " of it, the file holds "
                                              + bytes(present) + ")"
                                        : std::string());
        return std::nullopt;
    }
    // A buffer of floats per channel: the callers index samples with int.
    if (header.frames > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    {
        error = "is too long: " + std::to_string(header.frames) + " frames, at most "
                + std::to_string(std::numeric_limits<int>::max()) + " are read";
        return std::nullopt;
    }
    if (data.claimed > present)
        header.warnings.push_back("has a header that claims " + bytes(data.claimed) + " of audio, more than the "
                                  + bytes(present) + " the file holds; reading those");
    else
    {
        const std::uint64_t riffEnd = chunkHeaderBytes + le32(riff + 4);
        if (riffEnd != source.size())
            header.warnings.push_back("has a RIFF header that claims " + bytes(riffEnd) + ", but the file holds "
                                      + bytes(source.size()));
    }
    if (present % blockAlign != 0 && data.claimed == present)
        header.warnings.push_back("ends in a partial frame of " + bytes(present % blockAlign) + ", left out");
    return header;
}

bool readWavSamples(ByteSource& source, WavHeader& header, float* const* channels, std::string& error)
{
    const auto frameBytes = static_cast<std::size_t>(header.channels) * static_cast<std::size_t>(header.bytesPerSample);
    const std::size_t framesPerRead = std::max<std::size_t>(1, decodeBufferBytes / frameBytes);
    std::vector<std::uint8_t> buffer(framesPerRead * frameBytes);
    std::uint64_t notFinite = 0;
    for (std::uint64_t frame = 0; frame < header.frames; frame += framesPerRead)
    {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(framesPerRead, header.frames - frame));
        if (! source.readAt(header.dataOffset + frame * frameBytes, buffer.data(), n * frameBytes))
        {
            error = "could not be read to its end";
            return false;
        }
        const std::uint8_t* p = buffer.data();
        for (std::size_t k = 0; k < n; ++k)
            for (int c = 0; c < header.channels; ++c, p += header.bytesPerSample)
            {
                float value = decodeSample(p, header);
                if (! std::isfinite(value))
                {
                    value = 0.0f;
                    ++notFinite;
                }
                channels[c][frame + k] = value;
            }
    }
    if (notFinite > 0)
        header.warnings.push_back("holds " + std::to_string(notFinite)
                                  + " sample(s) that are not finite numbers (infinite, NaN or beyond float range); "
                                    "read as 0");
    return true;
}

std::optional<WavHeader> readWavFile(const std::string& path, std::string& error, const WavHeaderCheck& check,
                                     const WavStorage& storage)
{
    const auto source = FileSource::open(path, error);
    if (source == nullptr)
        return std::nullopt;
    auto header = readWavHeader(*source, error);
    if (! header)
        return std::nullopt;
    if (check)
    {
        error = check(*header);
        if (! error.empty())
            return std::nullopt;
    }
    const auto channels = storage(*header);
    if (! readWavSamples(*source, *header, channels.data(), error))
        return std::nullopt;
    return header;
}
} // namespace melvora::host
