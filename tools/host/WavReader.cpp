/*
 * Parses RIFF/WAVE files tolerantly through a ByteSource, either a memory buffer or a file read
 * with pread through a 64 KiB window. readWavHeader checks the RIFF header, findChunks walks the
 * chunks to locate the first format and data chunks while counting oddities, and readFormat
 * derives the sample layout. readWavSamples then decodes frames into per-channel floats in
 * buffered slices. readWavFile opens the file, lets the caller's check refuse the header, asks
 * storage for channel pointers and fills them. Problems that still allow reading become warnings
 * on the header; fatal ones become an error phrase meant to follow the file's name.
 */
#include "tools/host/WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace melvora::host
{
namespace
{
// Each chunk starts with a 4-byte id and a 4-byte little-endian size of its contents.
constexpr std::uint64_t chunkHeaderBytes = 8;
// "RIFF", its 4-byte size and "WAVE"; the first chunk follows at byte 12.
constexpr std::uint64_t riffHeaderBytes = 12;
constexpr std::uint64_t plainFormatBytes = 16;
// The 16 plain bytes, a 2-byte extension size, 2 bytes of valid bits and a 4-byte channel mask,
// then the 16-byte sub-format at offset 24.
constexpr std::uint64_t extensibleFormatBytes = 40;
// Format tags as stored in the first two bytes of the format chunk.
constexpr std::uint16_t pcmTag = 1;
constexpr std::uint16_t ieeeFloatTag = 3;
constexpr std::uint16_t extensibleTag = 0xFFFE;
// An extensible format's sub-format is a GUID whose first two bytes are the plain tag and whose other
// fourteen are these.
constexpr std::uint8_t subFormatSuffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Decoding goes through a buffer of about this size, or of one frame where a frame is larger.
constexpr std::size_t decodeBufferBytes = 64 * 1024;
// The window through which a file source serves small reads.
constexpr std::size_t windowReadBytes = 64 * 1024;
// How far past a chunk that claims more than the file holds the walk looks for the chunk it needs.
constexpr std::uint64_t scanLimit = 16 * 1024 * 1024;

// Little-endian reads from bytes, independent of host byte order; callers ensure the bytes are
// there.
std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Four printable ASCII bytes count as a named chunk; 0x20 is included because "fmt " ends in a
// space.
bool isChunkId(const std::uint8_t* id)
{
    return std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

std::string chunkName(const std::uint8_t* id)
{
    if (!isChunkId(id))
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
    // The size from its header, which may exceed what the file holds; when odd, one pad byte
    // follows the contents.
    std::uint64_t claimed = 0;
};

// What the walk saw beside the two chunks it reads. Each kind of fault is counted rather than listed,
// so that memory stays the same however many chunks a file has.
struct FoundChunks
{
    // Only the first chunk of each id is kept; later ones are counted.
    std::optional<Chunk> format;
    std::optional<Chunk> data;
    std::uint64_t otherFormats = 0;
    std::uint64_t otherData = 0;
    std::uint64_t otherDataBytes = 0; // what those hold inside the file
    std::uint64_t missingPads = 0;
    std::string firstMissingPad;    // the name of the first chunk without its pad byte
    std::vector<std::string> skips; // a chunk that claims past the end, and what was found after it
};

bool hasId(const std::uint8_t* id, const char* name)
{
    return std::memcmp(id, name, 4) == 0;
}

// After a chunk that claims more than the file holds, the chunk the walk still needs may follow its
// real contents: the first place where its id appears, within the next scanLimit bytes.
std::optional<std::uint64_t> findIdAfter(ByteSource& source, std::uint64_t from, const char* id)
{
    // The search stops at the file's end or at scanLimit bytes past from, whichever comes first.
    const std::uint64_t end = std::min(source.size(), from + scanLimit);
    std::vector<std::uint8_t> window(decodeBufferBytes);
    // Windows overlap by 3 bytes, so an id split across two windows is still found: with
    // 65536-byte windows the second starts at from + 65533.
    for (std::uint64_t at = from; at + 4 <= end; at += window.size() - 3)
    {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), end - at));
        if (!source.readAt(at, window.data(), n))
            return std::nullopt;
        const auto hit = std::search(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(n), id, id + 4);
        if (hit != window.begin() + static_cast<std::ptrdiff_t>(n))
            return at + static_cast<std::uint64_t>(hit - window.begin());
        // A window shorter than full means end was reached, so nothing lies beyond it.
        if (n < window.size())
            break;
    }
    return std::nullopt;
}

// Where the first chunk that the walk still needs begins after `from`, and which it is.
std::optional<std::pair<std::uint64_t, const char*>> findMissingChunk(ByteSource& source, std::uint64_t from,
                                                                      const FoundChunks& found)
{
    // Searches for each chunk not yet found and keeps the earlier hit, so the walk resumes at the
    // nearest chunk it still needs; nullopt when both are found or neither appears.
    std::optional<std::pair<std::uint64_t, const char*>> first;
    const auto look = [&](bool missing, const char* id, const char* name)
    {
        if (!missing)
            return;
        const auto at = findIdAfter(source, from, id);
        if (at && (!first || *at < first->first))
            first.emplace(*at, name);
    };
    look(!found.format, "fmt ", "format");
    look(!found.data, "data", "data");
    return first;
}

bool isReadChunk(const std::uint8_t* id)
{
    return hasId(id, "fmt ") || hasId(id, "data");
}

// Some writers give their own chunks ids that are not text; a size that ends inside the file shows
// such a chunk. Zeros (an empty size) and noise (a size past the end) show none.
bool isChunkHeader(const std::uint8_t* head, std::uint64_t bytesAfterHeader)
{
    // For example, an unprintable id with size 10 and 100 bytes left passes; the same id with size
    // 0 or 200 ends the walk.
    const std::uint32_t claimed = le32(head + 4);
    return isChunkId(head) || (claimed > 0 && claimed <= bytesAfterHeader);
}

// Walks the chunks up to the end of the file, whatever the RIFF header says its end is, and stops at
// the first header that is not one: the walk costs one read per chunk, never one per byte, however
// many zeros follow the last chunk.
FoundChunks findChunks(ByteSource& source)
{
    FoundChunks found;
    const std::uint64_t end = source.size();
    // The first chunk header follows the 12-byte RIFF header.
    std::uint64_t at = riffHeaderBytes;
    std::uint8_t head[chunkHeaderBytes];
    // The walk ends where fewer than 8 bytes remain, where a read fails, or at the first header
    // that isChunkHeader rejects.
    while (at + chunkHeaderBytes <= end && source.readAt(at, head, sizeof head) &&
           isChunkHeader(head, end - at - chunkHeaderBytes))
    {
        const Chunk chunk{at + chunkHeaderBytes, le32(head + 4)};
        // inFile caps the claimed size at what follows the chunk's start; it counts only the extra
        // data chunks' bytes.
        const std::uint64_t inFile = std::min(chunk.claimed, end - chunk.start);
        if (hasId(head, "fmt "))
        {
            if (found.format)
                ++found.otherFormats;
            else
                found.format = chunk;
        }
        else if (hasId(head, "data"))
        {
            if (found.data)
            {
                ++found.otherData;
                found.otherDataBytes += inFile;
            }
            else
                found.data = chunk;
        }

        // Odd sizes are followed by a pad byte: a chunk at 12 claiming 5 bytes has contents from
        // 20 to 25 and the next header at 26.
        const std::uint64_t unpadded = chunk.start + chunk.claimed;
        at = unpadded + (chunk.claimed & 1);
        // A data chunk that claims past the end is kept as it is, and its samples are read up to
        // the file's end. Any other overrun moves the walk to the nearest needed id after it. When
        // none is found, at lies past end and the loop condition ends the walk.
        if (unpadded > end && !hasId(head, "data"))
        {
            if (const auto next = findMissingChunk(source, chunk.start, found))
            {
                found.skips.push_back(chunkName(head) + " claiming " + bytes(chunk.claimed) +
                                      ", past the end of the file; found the " + next->second +
                                      " chunk after it, at byte " + std::to_string(next->first));
                at = next->first;
            }
            continue;
        }
        // Some writers leave out the pad byte after a chunk of odd size: the next chunk shows where.
        // Where both places look like a chunk, one that this reader reads wins.
        std::uint8_t early[4];
        std::uint8_t late[4];
        // A missing pad is considered only when a pad is due and a printable id starts right at
        // the unpadded end; at still holds the padded position.
        if ((chunk.claimed & 1) && unpadded + chunkHeaderBytes <= end && source.readAt(unpadded, early, 4) &&
            isChunkId(early))
        {
            const bool lateIsChunk = at + 4 <= end && source.readAt(at, late, 4) && isChunkId(late);
            // For example, 'LIST' unpadded and 'data' one byte later keep the pad. 'data' unpadded
            // with no id later, or with a chunk this reader does not read later, drops the pad.
            if (!lateIsChunk || (isReadChunk(early) && !isReadChunk(late)))
            {
                // Post-increment: the name is recorded only for the first such chunk.
                if (found.missingPads++ == 0)
                    found.firstMissingPad = chunkName(head);
                at = unpadded;
            }
        }
    }
    return found;
}

std::string count(std::uint64_t n, const char* one, const char* many)
{
    return n == 1 ? std::string(one) : std::to_string(n) + " " + many;
}

// One warning per kind of fault the walk met, each with its count.
void addWalkWarnings(const FoundChunks& found, std::uint64_t frameBytes, std::uint64_t framesRead,
                     std::vector<std::string>& warnings)
{
    if (found.missingPads == 1)
        warnings.push_back("lacks the pad byte after " + found.firstMissingPad + " of odd size");
    else if (found.missingPads > 1)
        warnings.push_back("lacks the pad byte after " + std::to_string(found.missingPads) +
                           " chunks of odd size, the first " + found.firstMissingPad);
    for (const auto& skip : found.skips)
        warnings.push_back("has " + skip);
    if (found.otherFormats > 0)
        warnings.push_back("has " + count(found.otherFormats, "a second format chunk", "more format chunks") +
                           " after the one read; ignored");
    // frameBytes is at least 1 here, because readFormat refused zero channels and every sample
    // holds at least one byte.
    if (found.otherData > 0)
        warnings.push_back("has " + count(found.otherData, "a second data chunk", "more data chunks") +
                           ": read the first, of " + std::to_string(framesRead) + " frames; left out " +
                           (found.otherData == 1 ? "the second" : "the others") + ", of " +
                           std::to_string(found.otherDataBytes / frameBytes) + " frames");
}

bool knownSubFormat(const std::uint8_t* guid)
{
    // Compares bytes 2 to 15 of the GUID; bytes 0 and 1 hold the tag, which is read afterwards.
    return std::equal(std::begin(subFormatSuffix), std::end(subFormatSuffix), guid + 2);
}

// Fills the sample layout from the format chunk; a reason on failure.
std::optional<std::string> readFormat(ByteSource& source, const Chunk& chunk, WavHeader& header)
{
    if (chunk.claimed < plainFormatBytes)
        return "has a format chunk of " + bytes(chunk.claimed) + ", too short to describe any audio";
    // present can be less than claimed when the chunk runs past the file's end. At most 40 bytes
    // are read, so the unread tail of f stays zero.
    const std::uint64_t present = std::min<std::uint64_t>(chunk.claimed, source.size() - chunk.start);
    std::uint8_t f[extensibleFormatBytes] = {};
    const auto wanted = std::min<std::uint64_t>(present, sizeof f);
    if (present < plainFormatBytes || !source.readAt(chunk.start, f, wanted))
        return "ends inside its format chunk";

    std::uint16_t tag = le16(f);
    const int channels = le16(f + 2);
    const std::uint32_t rate = le32(f + 4);
    const std::uint32_t byteRate = le32(f + 8);
    const int blockAlign = le16(f + 12);
    const int bits = le16(f + 14);
    if (tag == extensibleTag)
    {
        // wanted below 40 means the chunk or the file ended before the sub-format.
        if (wanted < extensibleFormatBytes)
            return "has an extensible format chunk of " + bytes(present) + ", too short for its sub-format";
        if (!knownSubFormat(f + 24))
            return "is in an extensible WAV format with a sub-format that this reader does not read";
        // For an extensible format, the encoding is the tag held in the sub-format's first two
        // bytes.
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
    // blockAlign must be channels times the whole bytes that hold bits. Both 24-bit and 20-bit
    // stereo therefore need 6.
    if (bits == 0 || blockAlign != channels * ((bits + 7) / 8))
        return "has frames of " + bytes(static_cast<std::uint64_t>(blockAlign)) + " by its format, which do not hold " +
               std::to_string(channels) + " channel(s) of " + std::to_string(bits) + " bits";
    // container is the number of bytes stored per sample, whatever the valid bits; 20-bit PCM sits
    // in 3.
    const int container = blockAlign / channels;
    // Integer samples of 1 to 4 bytes are decoded whatever their valid bits; float samples must
    // fill exactly 4 or 8 bytes.
    const bool readable = tag == pcmTag ? container <= 4 : (container == 4 || container == 8) && bits == container * 8;
    if (!readable)
        return "has " + std::to_string(bits) + "-bit " + (tag == pcmTag ? "integer" : "float") +
               " samples, which this reader does not read";

    header.channels = channels;
    header.sampleRate = rate;
    header.encoding = tag == pcmTag ? SampleEncoding::integer : SampleEncoding::ieeeFloat;
    header.bytesPerSample = container;
    // A wrong byte rate only warns; frames are located by blockAlign alone.
    if (byteRate != static_cast<std::uint64_t>(rate) * static_cast<std::uint64_t>(blockAlign))
        header.warnings.push_back("has a byte rate of " + std::to_string(byteRate) + " in its format, not " +
                                  std::to_string(static_cast<std::uint64_t>(rate) * blockAlign) + "; ignored");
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
        // Two little-endian 32-bit halves make the 64-bit pattern of a double.
        const std::uint64_t bits = le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Converting a double beyond float's range is undefined: such a sample is no number here.
        if (!(std::abs(value) <= std::numeric_limits<float>::max()))
            return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(value);
    }
    switch (header.bytesPerSample)
    {
    case 1:
        // 8-bit WAV is unsigned with 128 as zero: byte 0 gives -1.0 and 255 gives 127/128.
        return static_cast<float>(p[0] - 128) / 128.0f;
    case 2:
        // 16-bit samples are signed; -32768 maps to exactly -1.0.
        return static_cast<float>(static_cast<std::int16_t>(le16(p))) / 32768.0f;
    case 3:
    {
        // The top byte goes into the top of a 32-bit word, so that the shift back extends the sign.
        const auto word =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                      static_cast<std::uint32_t>(p[2]) << 24);
        // For example, bytes 00 00 80 give the word 0x80000000, which shifts to -8388608 and so to
        // -1.0.
        return static_cast<float>(word >> 8) / 8388608.0f;
    }
    default:
        // The division is done in double, so the quotient is rounded to float only once.
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(le32(p))) / 2147483648.0);
    }
}
} // namespace

bool MemorySource::readAt(std::uint64_t offset, void* into, std::size_t count)
{
    // Written as a subtraction so that offset + count cannot overflow; a read reaching past the
    // end fails whole and copies nothing.
    if (offset > bytes.size() || count > bytes.size() - offset)
        return false;
    std::memcpy(into, bytes.data() + offset, count);
    return true;
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path, std::string& error)
{
    // stat before fopen, so that a missing file, a folder and a special file each get their own
    // message.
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
    if (!S_ISREG(info.st_mode))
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
    // The size from stat is fixed for the source's life; later reads stop short where the file has
    // shrunk.
    return std::unique_ptr<FileSource>(new FileSource(file, static_cast<std::uint64_t>(info.st_size)));
}

// The moved-from source gives up its FILE*, so only one destructor closes it.
FileSource::FileSource(FileSource&& other) noexcept
    : file(std::exchange(other.file, nullptr)),
      length(other.length),
      window(std::move(other.window)),
      windowStart(other.windowStart)
{
}

FileSource& FileSource::operator=(FileSource&& other) noexcept
{
    if (this != &other)
    {
        if (file != nullptr)
            std::fclose(file);
        file = std::exchange(other.file, nullptr);
        length = other.length;
        window = std::move(other.window);
        windowStart = other.windowStart;
    }
    return *this;
}

FileSource::~FileSource()
{
    if (file != nullptr)
        std::fclose(file);
}

std::size_t FileSource::readUpTo(std::uint64_t offset, std::uint8_t* into, std::size_t count)
{
    std::size_t done = 0;
    // Each position must fit off_t for pread; reading stops short at the end of the file (n == 0)
    // or on an error, returning the bytes done.
    while (done < count && offset + done <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    {
        const auto n = ::pread(::fileno(file), into + done, count - done, static_cast<off_t>(offset + done));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool FileSource::readAt(std::uint64_t offset, void* into, std::size_t count)
{
    // Served from the window when the whole range lies inside it; the subtractions keep the test
    // free of overflow.
    if (offset >= windowStart && count <= window.size() && offset - windowStart <= window.size() - count)
    {
        std::memcpy(into, window.data() + (offset - windowStart), count);
        return true;
    }
    // Reads of a window's size or more bypass the window and leave it as it was.
    if (count >= windowReadBytes)
        return readUpTo(offset, static_cast<std::uint8_t*>(into), count) == count;
    // Refills from offset. Near the end the window shrinks to what was read, so a read past the
    // end fails while the short window is kept for later reads.
    window.resize(windowReadBytes);
    window.resize(readUpTo(offset, window.data(), windowReadBytes));
    windowStart = offset;
    if (window.size() < count)
        return false;
    std::memcpy(into, window.data(), count);
    return true;
}

std::optional<WavHeader> readWavHeader(ByteSource& source, std::string& error)
{
    std::uint8_t riff[riffHeaderBytes];
    if (source.size() < riffHeaderBytes || !source.readAt(0, riff, sizeof riff))
    {
        // An empty file and a short one get different messages.
        error = source.size() == 0 ? "is empty, not a WAV file" : "is not a WAV file (too short)";
        return std::nullopt;
    }
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    {
        // RIFX (big-endian) and RF64 (64-bit sizes) are named so that the refusal says what the
        // file is.
        if (std::memcmp(riff, "RIFX", 4) == 0 || std::memcmp(riff, "RF64", 4) == 0)
            error = "is a " + std::string(reinterpret_cast<const char*>(riff), 4) +
                    " file, a form of WAV that this reader does not read";
        else
            error = "is not a WAV file";
        return std::nullopt;
    }

    WavHeader header;
    // All chunks are walked before the format is read, so a format chunk that follows the data
    // chunk is still found.
    const auto found = findChunks(source);
    if (!found.format)
    {
        error = "is a WAV file without a format chunk";
        return std::nullopt;
    }
    if (const auto reason = readFormat(source, *found.format, header))
    {
        error = *reason;
        return std::nullopt;
    }
    if (!found.data)
    {
        error = "holds no audio (it has no data chunk)";
        return std::nullopt;
    }

    const auto& data = *found.data;
    // present is the part of the data chunk that the file actually holds.
    const std::uint64_t present = std::min<std::uint64_t>(data.claimed, source.size() - data.start);
    const auto blockAlign = static_cast<std::uint64_t>(header.channels) * header.bytesPerSample;
    header.dataOffset = data.start;
    // frames rounds down: 1001 bytes of 16-bit stereo (4-byte frames) give 250 frames and a
    // partial frame of 1 byte.
    header.frames = present / blockAlign;
    if (header.frames == 0)
    {
        error = "holds no audio" + (data.claimed > present ? " (its header claims " + bytes(data.claimed) +
                                                                 " of it, the file holds " + bytes(present) + ")"
                                                           : std::string());
        return std::nullopt;
    }
    if (data.claimed > present)
        header.warnings.push_back("has a header that claims " + bytes(data.claimed) + " of audio, more than the " +
                                  bytes(present) + " the file holds; reading those");
    else
    {
        // The RIFF size counts from byte 8. It is checked only when the data chunk is whole, since
        // a cut-short data chunk already drew its own warning.
        const std::uint64_t riffEnd = chunkHeaderBytes + le32(riff + 4);
        if (riffEnd != source.size())
            header.warnings.push_back("has a RIFF header that claims " + bytes(riffEnd) + ", but the file holds " +
                                      bytes(source.size()));
    }
    addWalkWarnings(found, blockAlign, header.frames, header.warnings);
    // A partial frame is reported only when the data chunk is whole; a cut-short one already
    // explains it.
    if (present % blockAlign != 0 && data.claimed == present)
        header.warnings.push_back("ends in a partial frame of " + bytes(present % blockAlign) + ", left out");
    return header;
}

bool readWavFrames(ByteSource& source, const WavHeader& header, std::uint64_t first, std::size_t count,
                   float* const* channels, std::uint64_t& notFinite, std::string& error)
{
    const auto frameBytes = static_cast<std::size_t>(header.channels) * static_cast<std::size_t>(header.bytesPerSample);
    // Reads whole frames in slices of about 64 KiB, at least one frame each: 16-bit stereo reads
    // 16384 frames per slice.
    const std::size_t framesPerRead = std::max<std::size_t>(1, decodeBufferBytes / frameBytes);
    // The buffer is no larger than count frames, so a short file allocates little.
    std::vector<std::uint8_t> buffer(std::min(framesPerRead, count) * frameBytes);
    for (std::size_t done = 0; done < count; done += framesPerRead)
    {
        const auto n = std::min(framesPerRead, count - done);
        if (!source.readAt(header.dataOffset + (first + done) * frameBytes, buffer.data(), n * frameBytes))
        {
            error = "could not be read to its end";
            return false;
        }
        const std::uint8_t* p = buffer.data();
        for (std::size_t k = 0; k < n; ++k)
            for (int c = 0; c < header.channels; ++c, p += header.bytesPerSample)
            {
                float value = decodeSample(p, header);
                // Non-finite samples, including doubles beyond float range from decodeSample,
                // become 0 and are counted for a single warning.
                if (!std::isfinite(value))
                {
                    value = 0.0f;
                    ++notFinite;
                }
                channels[c][done + k] = value;
            }
    }
    return true;
}

std::string notFiniteWarning(std::uint64_t count)
{
    return "holds " + std::to_string(count) +
           " sample(s) that are not finite numbers (infinite, NaN or beyond float range); read as 0";
}

bool readWavSamples(ByteSource& source, WavHeader& header, float* const* channels, std::string& error)
{
    std::uint64_t notFinite = 0;
    if (!readWavFrames(source, header, 0, static_cast<std::size_t>(header.frames), channels, notFinite, error))
        return false;
    if (notFinite > 0)
        header.warnings.push_back(notFiniteWarning(notFinite));
    return true;
}

std::optional<WavHeader> readWavFile(const std::string& path, std::string& error, const WavHeaderCheck& check,
                                     const WavStorage& storage)
{
    const auto source = FileSource::open(path, error);
    if (source == nullptr)
        return std::nullopt;
    auto header = readWavHeader(*source, error);
    if (!header)
        return std::nullopt;
    // The caller's check runs after the header is parsed and before any sample memory is
    // requested, so a refused file costs no allocation.
    if (check)
    {
        error = check(*header);
        if (!error.empty())
            return std::nullopt;
    }
    // A buffer of floats per channel: the callers index samples with int.
    if (header->frames > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    {
        error = "is too long to be read whole: " + std::to_string(header->frames) + " frames, at most " +
                std::to_string(std::numeric_limits<int>::max());
        return std::nullopt;
    }
    std::vector<float*> channels;
    try
    {
        // storage must return at least header->channels pointers, each to room for header->frames
        // floats; running out of memory while making them is reported as a message instead of
        // escaping.
        channels = storage(*header);
    }
    catch (const std::bad_alloc&)
    {
        // Rounded up to whole MiB: 48000 frames of 2 channels take 384000 bytes, shown as 1 MB.
        const auto megabytes =
            (header->frames * static_cast<std::uint64_t>(header->channels) * sizeof(float) + (1u << 20) - 1) >> 20;
        error = "is too long to be read into the memory available: its " + std::to_string(header->frames) +
                " frames of " + std::to_string(header->channels) + " channel(s) take " + std::to_string(megabytes) +
                " MB as floats";
        return std::nullopt;
    }
    // Decoding appends any not-finite warning to the header that is returned.
    if (!readWavSamples(*source, *header, channels.data(), error))
        return std::nullopt;
    return header;
}
} // namespace melvora::host
