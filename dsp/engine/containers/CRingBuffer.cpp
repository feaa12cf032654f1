/*
 * Builds rings whose record and data come from the allocation hooks, with the size rounded up to a
 * power of two so that a position wraps by masking. write and peek each copy at most two spans,
 * split where data ends.
 */
#include "dsp/engine/containers/CRingBuffer.h"

#include "dsp/engine/containers/EngineMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// 2^28 floats are 2^30 bytes, the largest power-of-two block the hooks' int size can ask for.
constexpr int largestSize = 1 << 28;

int powerOfTwoAtLeast(int capacity)
{
    // The check comes before the loop, so size <<= 1 never overflows; a capacity of 1000 gives
    // 1024, and 0 gives 1.
    if (capacity > largestSize)
        throw std::bad_alloc();
    int size = 1;
    while (size < capacity)
        size <<= 1;
    return size;
}
} // namespace

int CRingBuffer::create(CRingBuffer*& out, int capacity)
{
    out = nullptr;
    CRingBuffer* ring = nullptr;
    try
    {
        const int size = powerOfTwoAtLeast(capacity);
        // Both positions start at 0, which is the empty ring.
        ring = new (engineMemory::allocateBytes(sizeof(CRingBuffer))) CRingBuffer{0, 0, 0, size, size - 1, nullptr};
        ring->data =
            static_cast<float*>(tvrfAlloc(engineMemory::byteSize(size, sizeof(float)), engineMemory::recordAlignment));
        std::memset(ring->data, 0, static_cast<std::size_t>(size) * sizeof(float));
    }
    catch (const std::bad_alloc&)
    {
        // If the data allocation throws, the record made just before is freed.
        if (ring != nullptr)
            ring->destroy(destroyRecord);
        throw std::bad_alloc();
    }
    out = ring;
    return 0;
}

void CRingBuffer::destroy(int flags) noexcept
{
    tvrfFree(data);
    data = nullptr;
    if ((flags & destroyRecord) != 0)
        tvrfFree(this);
}

void CRingBuffer::write(const float* src, int n) noexcept
{
    if (n < 1)
        return;
    lastPos = writePos;
    if (n > size)
    {
        // Everything but the last size samples would be overwritten within this call.
        const int skipped = n - size;
        src += skipped;
        // With size 8 and n 20, 12 samples are skipped and writePos moves on by 12 & 7 = 4, as if
        // they had been written.
        writePos = (writePos + (skipped & mask)) & mask;
        n = size;
    }
    const int first = std::min(n, size - writePos);
    std::memcpy(data + writePos, src, static_cast<std::size_t>(first) * sizeof(float));
    std::memcpy(data, src + first, static_cast<std::size_t>(n - first) * sizeof(float));
    writePos = (writePos + n) & mask;
}

void CRingBuffer::peek(float* dst, int n) noexcept
{
    // lastPos is set even when n < 1, which is not the case in write.
    lastPos = readPos;
    if (n < 1)
        return;
    n = std::min(n, size);
    const int first = std::min(n, size - readPos);
    std::memcpy(dst, data + readPos, static_cast<std::size_t>(first) * sizeof(float));
    std::memcpy(dst + first, data, static_cast<std::size_t>(n - first) * sizeof(float));
}
