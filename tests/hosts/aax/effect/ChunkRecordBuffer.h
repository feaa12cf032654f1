#pragma once

// A chunk record allocated exactly as large as a host would make it (header plus `allocatedData`
// bytes, no slack), so that AddressSanitizer reports any access past its end.

#include "hosts/aax/effect/AAX_ChunkRecord.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace melvora::test
{
class ChunkRecordBuffer
{
public:
    explicit ChunkRecordBuffer(std::size_t allocatedData)
        : bytes(AAX_ChunkRecord::headerSize + allocatedData),
          storage(static_cast<unsigned char*>(::operator new(bytes)))
    {
        std::memset(storage, 0, bytes);
        record()->size = static_cast<std::int32_t>(allocatedData);
    }

    // A record whose data are the given bytes and whose size field says so.
    static ChunkRecordBuffer withData(const std::vector<unsigned char>& data)
    {
        ChunkRecordBuffer buffer(data.size());
        if (!data.empty())
            std::memcpy(buffer.record()->data(), data.data(), data.size());
        return buffer;
    }

    ChunkRecordBuffer(ChunkRecordBuffer&& other) noexcept : bytes(other.bytes), storage(other.storage)
    {
        other.storage = nullptr;
    }
    ChunkRecordBuffer(const ChunkRecordBuffer&) = delete;
    ChunkRecordBuffer& operator=(const ChunkRecordBuffer&) = delete;
    ~ChunkRecordBuffer() { ::operator delete(storage); }

    AAX_ChunkRecord* record() noexcept { return reinterpret_cast<AAX_ChunkRecord*>(storage); }

    std::vector<unsigned char> data() const
    {
        const auto* header = reinterpret_cast<const AAX_ChunkRecord*>(storage);
        const auto size = static_cast<std::size_t>(header->size);
        return {header->data(), header->data() + size};
    }

private:
    std::size_t bytes;
    unsigned char* storage;
};
} // namespace melvora::test
