/*
 * Checks the ring buffer through its create and destroy pair: how capacity is rounded to a power
 * of two, how writes and peeks wrap past the last slot, how a write longer than the ring behaves,
 * and how a failed allocation leaves things. OwnedRing ties destroy to the end of a test.
 * ScopedHookLedger counts allocations made through the hooks, so tests can limit how many succeed
 * and confirm that none are left outstanding.
 */
#include "dsp/engine/containers/CRingBuffer.h"

#include "tests/dsp/engine/HookLedger.h"

#include <gtest/gtest.h>

#include <new>
#include <numeric>
#include <vector>

namespace
{
// Releases a ring made by create at the end of a test.
struct OwnedRing
{
    // Stays null if create fails, and the destructor then skips destroy.
    CRingBuffer* ring = nullptr;
    explicit OwnedRing(int capacity) { CRingBuffer::create(ring, capacity); }
    ~OwnedRing()
    {
        if (ring != nullptr)
            ring->destroy(CRingBuffer::destroyRecord);
    }
    CRingBuffer* operator->() const { return ring; }
};

// Returns n consecutive values counting up from first; for example, ramp(5, 100) gives 100 through
// 104.
std::vector<float> ramp(int n, float first)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(CRingBuffer, CreateRoundsUpToAPowerOfTwoAndStartsEmptyAndZeroed)
{
    struct Case
    {
        int capacity, size;
    };
    // Each pair is a requested capacity and the size expected back: 1000 rounds up to 1024, 1025
    // to 2048, and zero or negative requests give a single slot.
    const Case cases[] = {{1000, 1024}, {1024, 1024}, {1025, 2048}, {1, 1}, {0, 1}, {-5, 1}, {16384, 16384}};
    for (const auto& c : cases)
    {
        // Starting from a non-null pointer shows that create stores its result rather than leaving
        // the old value in place.
        CRingBuffer* ring = reinterpret_cast<CRingBuffer*>(1);
        EXPECT_EQ(CRingBuffer::create(ring, c.capacity), 0);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->size, c.size) << c.capacity;
        // With size a power of two, size - 1 has every low bit set; for 1024 that is 1023.
        EXPECT_EQ(ring->mask, c.size - 1);
        EXPECT_EQ(ring->readPos, 0);
        EXPECT_EQ(ring->writePos, 0);
        EXPECT_EQ(ring->lastPos, 0);
        EXPECT_EQ(ring->getFill(), 0);
        for (int i = 0; i < ring->size; ++i)
            ASSERT_EQ(ring->data[i], 0.0f);
        ring->destroy(CRingBuffer::destroyRecord);
    }
}

TEST(CRingBuffer, WriteAndPeekWrapAtTheEnd)
{
    OwnedRing ring(8);
    const auto first = ramp(6, 1);
    ring->write(first.data(), 6);
    // Consuming all six brings the fill back to zero, so the next write starts at slot 6, two
    // slots from the end.
    ring->advance(6);
    ASSERT_EQ(ring->getFill(), 0);

    const auto second = ramp(5, 100); // positions 6, 7, 0, 1, 2
    ring->write(second.data(), 5);
    // lastPos keeps the slot where the most recent write began, even after that write has wrapped.
    EXPECT_EQ(ring->lastPos, 6);
    EXPECT_EQ(ring->writePos, 3);
    EXPECT_EQ(ring->getFill(), 5);
    EXPECT_EQ(ring->data[7], 101.0f);
    EXPECT_EQ(ring->data[0], 102.0f);

    std::vector<float> out(5);
    ring->peek(out.data(), 5);
    EXPECT_EQ(out, second);
    EXPECT_EQ(ring->lastPos, 6);
    EXPECT_EQ(ring->getFill(), 5); // peek consumes nothing

    ring->advance(5);
    EXPECT_EQ(ring->readPos, 3);
    EXPECT_EQ(ring->getFill(), 0);

    // A zero-length write leaves lastPos at the start of the previous write.
    ring->write(first.data(), 0); // nothing, lastPos kept
    EXPECT_EQ(ring->lastPos, 6);
}

TEST(CRingBuffer, WriteLongerThanTheRingMatchesSampleBySampleWrites)
{
    OwnedRing whole(8);
    OwnedRing single(8);
    const auto start = ramp(3, -3);
    whole->write(start.data(), 3);
    single->write(start.data(), 3);

    // With the write starting at slot 3, 21 samples run round the 8-slot ring more than twice and
    // end at (3 + 21) & 7 = 0, so only the last eight values remain.
    const auto burst = ramp(21, 1);
    whole->write(burst.data(), 21);
    for (float v : burst)
        single->write(&v, 1);

    EXPECT_EQ(whole->writePos, single->writePos);
    EXPECT_EQ(whole->lastPos, 3); // where this write started
    EXPECT_EQ(std::vector<float>(whole->data, whole->data + 8), std::vector<float>(single->data, single->data + 8));
}

TEST(CRingBuffer, FailedCreateLeavesNothingAndThrows)
{
    // allowed is how many allocations the ledger lets succeed: with 0 the record fails, and with 1
    // the data block fails after the record has been made.
    for (int allowed = 0; allowed < 2; ++allowed) // the record, then the data
    {
        ScopedHookLedger ledger(allowed);
        CRingBuffer* ring = reinterpret_cast<CRingBuffer*>(1);
        EXPECT_THROW(CRingBuffer::create(ring, 1000), std::bad_alloc);
        EXPECT_EQ(ring, nullptr);
        EXPECT_EQ(ledger.outstanding(), 0);
    }
    CRingBuffer* huge = reinterpret_cast<CRingBuffer*>(1);
    // (1 << 28) + 1 rounds up to 1 << 29 floats, which is 2^31 bytes, one more than an int can
    // hold.
    EXPECT_THROW(CRingBuffer::create(huge, (1 << 28) + 1), std::bad_alloc); // beyond the hooks' int bytes
    EXPECT_EQ(huge, nullptr);
}
} // namespace
