/*
 * Implements a multichannel re-blocking buffer in which `init` sizes one ring per channel and sets
 * its positions. `setInput` first commits the previous block, then records the new block's
 * pointers. `peek`, `advance` and `read` take samples from the rings first and then from the
 * pending block, and `commit` copies the block's unread rest into the rings. Every ring is moved
 * by the same counts, so ring 0's fill and size stand for all channels.
 */
#include "dsp/engine/CBuffSrc.h"

#include "dsp/engine/containers/EngineMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

CBuffSrc::~CBuffSrc()
{
    release();
}

bool CBuffSrc::init(int channelCount, int capacityAsked, int prefill, bool clear)
{
    if (channelCount < 1 || capacityAsked < 1)
    {
        release();
        return false;
    }
    // Rings are rebuilt only when the shape changes; otherwise they and any pending block are
    // kept, and the pending pointers still match the channel count.
    if (channelCount != channels || capacityAsked != capacity)
    {
        release();
        try
        {
            pending = engineMemory::allocateElements<const float*>(channelCount);
            rings = engineMemory::allocateElements<CRingBuffer*>(channelCount);
            // `channels` is set before any ring is created, so `release` in the catch block
            // destroys the rings made so far and skips the null entries still left.
            channels = channelCount;
            for (int c = 0; c < channels; ++c)
                CRingBuffer::create(rings[c], capacityAsked);
        }
        catch (const std::bad_alloc&)
        {
            release();
            throw;
        }
        // `capacity` is set only once every ring exists, so a throw leaves it at 0.
        capacity = capacityAsked;
    }

    // For example, with capacity 256 and ring size 256 the limit is 255, so a prefill of 500
    // starts with 255 samples and a negative prefill starts empty.
    const int start = std::clamp(prefill, 0, getHoldLimit());
    for (int c = 0; c < channels; ++c)
    {
        CRingBuffer& ring = *rings[c];
        // Without `clear`, the prefilled samples are whatever the ring memory already holds.
        if (clear)
        {
            ring.lastPos = 0;
            std::memset(ring.data, 0, static_cast<std::size_t>(ring.size) * sizeof(float));
        }
        ring.readPos = 0;
        // With `readPos` at 0 and `writePos` at `start`, the prefill is the first thing read.
        ring.writePos = start;
    }
    return true;
}

bool CBuffSrc::setInput(const float* const* block, int n) noexcept
{
    if (rings == nullptr || block == nullptr || n < 0)
        return false;
    // Null channel pointers are only checked when n > 0, so a zero-length block may carry them.
    for (int c = 0; c < channels && n > 0; ++c)
        if (block[c] == nullptr)
            return false;
    // The earlier block must be copied out before its pointers are overwritten; if that fails, the
    // new block is refused and the old one stays pending.
    if (!commit())
        return false;
    for (int c = 0; c < channels; ++c)
        pending[c] = block[c];
    pendingCount = n;
    pendingConsumed = 0;
    return true;
}

int CBuffSrc::getAvailable() const noexcept
{
    if (rings == nullptr)
        return 0;
    // For example, a ring fill of 10 plus a 64-sample block with 20 consumed gives 54.
    return getRingFill() + pendingCount - pendingConsumed;
}

bool CBuffSrc::peek(float* const* dst, int n) noexcept
{
    if (rings == nullptr || n < 0)
        return false;
    const int ringPart = std::min(n, getRingFill());
    // For example, n = 100 with ring fill 30 and 50 unread block samples gives 30 + 50 = 80, which
    // is not 100, so the call fails before copying anything.
    const int blockPart = std::min(pendingCount - pendingConsumed, n - ringPart);
    if (ringPart + blockPart != n)
        return false;
    for (int c = 0; c < channels; ++c)
    {
        rings[c]->peek(dst[c], ringPart);
        if (blockPart > 0)
            std::memcpy(dst[c] + ringPart, pending[c] + pendingConsumed,
                        static_cast<std::size_t>(blockPart) * sizeof(float));
    }
    return true;
}

bool CBuffSrc::advance(int n) noexcept
{
    // Negative n becomes 0, and n above what is available becomes all of it. An empty buffer has 0
    // available, so it returns before touching the rings.
    n = std::clamp(n, 0, getAvailable());
    if (n == 0)
        return true;
    const int fill = getRingFill();
    // The older ring samples are consumed first, and any remainder comes out of the block.
    const int fromRings = std::min(n, fill);
    for (int c = 0; c < channels; ++c)
        rings[c]->advance(fromRings);
    pendingConsumed += n - fromRings;
    return true;
}

bool CBuffSrc::read(float* const* dst, int n) noexcept
{
    // The `&&` means `advance` only runs after a successful `peek`.
    return peek(dst, n) && advance(n);
}

bool CBuffSrc::commit() noexcept
{
    if (pendingCount == 0)
    {
        dropPending();
        return true;
    }
    if (rings == nullptr)
        return false;
    const int rest = pendingCount - pendingConsumed;
    // For example, with limit 255, fill 200 and 64 unread samples, 264 > 255, so the commit is
    // refused.
    if (getRingFill() + rest > getHoldLimit())
        return false;
    for (int c = 0; c < channels; ++c)
        rings[c]->write(pending[c] + pendingConsumed, rest);
    dropPending();
    return true;
}

bool CBuffSrc::reset(bool releaseAll) noexcept
{
    dropPending();
    // The null check on `rings` makes `reset` on an empty buffer only drop the pending block.
    for (int c = 0; c < channels && rings != nullptr; ++c)
    {
        CRingBuffer& ring = *rings[c];
        ring.readPos = ring.writePos = ring.lastPos = 0;
        std::memset(ring.data, 0, static_cast<std::size_t>(ring.size) * sizeof(float));
    }
    if (releaseAll)
        release();
    return true;
}

bool CBuffSrc::release() noexcept
{
    dropPending();
    for (int c = 0; c < channels && rings != nullptr; ++c)
    {
        if (rings[c] != nullptr)
            rings[c]->destroy(CRingBuffer::destroyRecord);
        rings[c] = nullptr;
    }
    engineMemory::freeElements(rings);
    engineMemory::freeElements(pending);
    // `channels` is cleared only after both loops that use it have run.
    channels = 0;
    capacity = 0;
    return true;
}

int CBuffSrc::getRingSize() const noexcept
{
    return rings == nullptr ? 0 : rings[0]->size;
}

// Only called where the rings exist: in `init` after allocation, and in `commit` after its null
// check.
int CBuffSrc::getHoldLimit() const noexcept
{
    // Equal positions read as empty, so a ring of size S can hold S - 1 samples at most.
    return std::min(capacity, rings[0]->size - 1);
}

void CBuffSrc::dropPending() noexcept
{
    // The null check on `pending` covers a buffer that was never initialised.
    for (int c = 0; c < channels && pending != nullptr; ++c)
        pending[c] = nullptr;
    pendingCount = 0;
    pendingConsumed = 0;
}
