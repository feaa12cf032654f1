#pragma once

// A power-of-two ring of floats: the remainder store of each CBuffSrc channel, the key detector's
// pre-processed signal and the processor's dry delay lines.
//
// Fill = writePos - readPos (+ size when negative). Equal positions mean empty, so a ring of size S
// tells apart 0 to S - 1 samples: callers keep the fill at most S - 1 (CBuffSrc::commit refuses
// anything more). write, peek and advance do not check the fill; write and peek never touch memory
// outside data, whatever n.
//
// Made only by create and released only by destroy; the record and its data come from the
// allocation hooks. create throws std::bad_alloc; nothing else allocates. One thread at a time.

struct CRingBuffer
{
    int readPos;  // oldest sample
    int writePos; // where the next sample goes
    int lastPos;  // where the most recent write or peek started
    int size;     // a power of two
    int mask;     // size - 1
    float* data;  // size samples, owned

    static constexpr int destroyRecord = 1; // flag of destroy: free the record as well

    // out := a zeroed, empty ring whose size is the smallest power of two >= capacity (1 for a
    // capacity below 1). Returns 0. On exhaustion, or a capacity above 2^28 samples, out stays null,
    // nothing leaks and std::bad_alloc is thrown.
    static int create(CRingBuffer*& out, int capacity);

    // Frees data; with destroyRecord also the record (the pointer is then dangling).
    void destroy(int flags) noexcept;

    // Appends n samples at writePos, wrapping at size; n < 1 does nothing. Of a write longer than
    // the ring only the last size samples remain, as if written one wrap at a time.
    void write(const float* src, int n) noexcept;

    // Copies the n oldest samples (n <= fill) to dst without consuming them; lastPos := readPos.
    void peek(float* dst, int n) noexcept;

    // Consumes n samples (n <= fill).
    void advance(int n) noexcept { readPos = (readPos + n + size) & mask; }

    int getFill() const noexcept
    {
        const int fill = writePos - readPos;
        return fill < 0 ? fill + size : fill;
    }
};
