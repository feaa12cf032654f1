#pragma once

// Re-blocks audio of several channels in arrival order, copying only samples that must outlive the
// caller's block.
//
// The caller hands a block by pointer (setInput: nothing is copied). Reads are served first from
// the per-channel rings (older samples), then straight out of that block; commit copies only the
// unread rest of the block into the rings. So the caller keeps the block alive and untouched until
// it calls setInput again, commit, reset or release on this object.
//
// Sizes: n is samples per channel; every table of channel pointers holds getChannels() entries.
// The rings are capacity rounded up to a power of two; together they hold at most
// min(capacity, ring size - 1) samples per channel, and a commit beyond that is refused.
// A refused commit keeps the block pending, and a setInput that finds it still pending refuses the
// new block too, so no sample is ever dropped: read, then try again.
//
// Allocation: init allocates (std::bad_alloc propagates, the buffer is then empty); setInput,
// getAvailable, peek, advance, read, commit and reset allocate nothing, lock nothing and never
// throw. dst tables must not alias the pending block. One thread at a time.
// Empty (constructed or released) buffers refuse everything but init.

#include "dsp/engine/containers/CRingBuffer.h"

class CBuffSrc
{
public:
    CBuffSrc() noexcept = default;
    virtual ~CBuffSrc();
    CBuffSrc(const CBuffSrc&) = delete;
    CBuffSrc& operator=(const CBuffSrc&) = delete;

    // Makes channels rings for capacity samples, reusing the present ones when channels and
    // capacity are unchanged, and starts them holding prefill samples (zeros when clear is set;
    // prefill is clamped to what the rings can hold). A pending block stays pending when nothing is
    // reallocated. False, and an empty buffer, for channels or capacity below 1.
    bool init(int channels, int capacity, int prefill, bool clear);

    // Commits the previous pending block, then records block (channels pointers) with n samples.
    // False, with nothing changed, for an empty buffer, a null block, a null channel pointer with
    // n > 0, n < 0, or when the previous block cannot be committed (it stays pending).
    bool setInput(const float* const* block, int n) noexcept;

    // Samples per channel ready to read: ring fill plus the unread part of the pending block.
    int getAvailable() const noexcept;

    // Copies the next n samples of every channel to dst without consuming them. False, with
    // nothing copied, when fewer than n are available.
    bool peek(float* const* dst, int n) noexcept;

    // Consumes n samples (never more than are available). Always true.
    bool advance(int n) noexcept;

    // peek, then advance on success.
    bool read(float* const* dst, int n) noexcept;

    // Copies the unread rest of the pending block into the rings and forgets the block. True with
    // no pending block. False, with the block still pending, for an empty buffer or when the rings
    // would hold more than they can.
    bool commit() noexcept;

    // Forgets the pending block, empties and zeroes the rings, and with releaseAll releases
    // everything. True.
    bool reset(bool releaseAll) noexcept;

    // Forgets the pending block and frees the rings: the buffer is empty. True.
    bool release() noexcept;

    int getChannels() const noexcept { return channels; }
    int getCapacity() const noexcept { return capacity; } // as asked at init
    int getRingSize() const noexcept;                     // per channel; 0 when empty

private:
    int getRingFill() const noexcept { return rings[0]->getFill(); }
    int getHoldLimit() const noexcept;
    void dropPending() noexcept;

    int channels = 0;
    int capacity = 0;
    int pendingConsumed = 0;
    int pendingCount = 0;
    const float** pending = nullptr; // the caller's block, not owned
    CRingBuffer** rings = nullptr;   // owned; all rings always share their positions
};
