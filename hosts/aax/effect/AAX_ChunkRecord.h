#pragma once

// The block in which the host hands a state chunk to the effect and takes it back: a 56-byte header,
// then `size` bytes of data. The host allocates it with room for the size the effect announced; the
// effect reads no further than the size field says, and never trusts that field beyond a sane cap.

#include <cstddef>
#include <cstdint>

struct AAX_ChunkRecord
{
    static constexpr std::size_t headerSize = 56;

    std::int32_t size; // data bytes after the header
    std::int32_t version;
    std::uint32_t hostIds[3]; // the host's; never read or written here
    std::uint32_t chunkId;    // four-character code, first character most significant
    char name[32];            // NUL-terminated, zero-filled

    unsigned char* data() noexcept { return reinterpret_cast<unsigned char*>(this) + headerSize; }
    const unsigned char* data() const noexcept { return reinterpret_cast<const unsigned char*>(this) + headerSize; }
};

static_assert(sizeof(AAX_ChunkRecord) == AAX_ChunkRecord::headerSize);
