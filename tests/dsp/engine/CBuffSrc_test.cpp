/*
 * Tests CBuffSrc, which buffers planar audio in per-channel rings whose size is the capacity
 * rounded up to a power of two. setInput records a block that the caller keeps valid until commit
 * copies it into the rings. read, and peek followed by advance, draw first from the rings and then
 * from the pending block, so a reader sees the prefill zeros, then committed samples, then pending
 * samples as one stream. A commit that would exceed the capacity fails and leaves the block
 * pending, and a second setInput commits the first block before recording the new one. The tests
 * also cover init reuse, reset, release and allocation failure.
 */
#include "dsp/engine/CBuffSrc.h"

#include "tests/dsp/engine/HookLedger.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <vector>

namespace
{
// NaN never compares equal, so any output sample that was never written, or was read from a
// poisoned block, fails the comparisons.
constexpr float poison = std::numeric_limits<float>::quiet_NaN();

// Per-channel sample arrays and the table of channel pointers that CBuffSrc takes. Channel c holds
// first + i + 10000 c, so every sample of a test is distinct.
struct Planar
{
    std::vector<std::vector<float>> data;
    std::vector<float*> table;

    Planar(int channels, int n, float first = 1.0f) : data(static_cast<std::size_t>(channels)), table(data.size())
    {
        for (std::size_t c = 0; c < data.size(); ++c)
        {
            data[c].resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                data[c][static_cast<std::size_t>(i)] = first + static_cast<float>(i) + 10000.0f * static_cast<float>(c);
            table[c] = data[c].data();
        }
    }
    float* const* pointers() { return table.data(); }
    // The caller takes its block back: whatever CBuffSrc still needed must have been copied.
    void poisonAll()
    {
        for (auto& channel : data)
            std::fill(channel.begin(), channel.end(), poison);
    }
    std::vector<float> slice(int c, int from, int to) const
    {
        const auto& channel = data[static_cast<std::size_t>(c)];
        return {channel.begin() + from, channel.begin() + to};
    }
};

// Reads n samples of every channel; empty channels when the read fails.
std::vector<std::vector<float>> readAll(CBuffSrc& src, int n)
{
    // Planar serves only as writable storage here; its starting values are overwritten when the
    // read succeeds.
    Planar out(src.getChannels(), n, 0.0f);
    if (!src.read(out.pointers(), n))
        return std::vector<std::vector<float>>(static_cast<std::size_t>(src.getChannels()));
    return out.data;
}

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ReblockCase
{
    const char* name;
    int channels, capacity, prefill, maxBlock, maxRead;
};

void PrintTo(const ReblockCase& c, std::ostream* os)
{
    *os << c.name;
}

class CBuffSrcReblocking : public ::testing::TestWithParam<ReblockCase>
{
};

// Random block sizes in (zero included) and random read sizes out, through read and through
// peek + advance: the output is the prefill's zeros, then the input, sample for sample. The block
// is overwritten after each commit, and nothing in the cycle allocates.
TEST_P(CBuffSrcReblocking, ReturnsTheIdenticalStream)
{
    const ReblockCase& p = GetParam();
    const auto channels = static_cast<std::size_t>(p.channels);
    // 60000 samples wrap even the largest ring here, 16384, more than three times.
    constexpr int streamLength = 60000;
    // A fixed seed makes the block sizes, read sizes and read-or-peek choices the same on every
    // run.
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> sampleDist(-1.0f, 1.0f);
    // Blocks of zero samples are included, so setInput and commit also run with an empty block.
    std::uniform_int_distribution<int> blockDist(0, p.maxBlock);
    std::uniform_int_distribution<int> readDist(1, p.maxRead);

    std::vector<std::vector<float>> source(channels, std::vector<float>(streamLength));
    for (auto& channel : source)
        for (float& s : channel)
            s = sampleDist(rng);
    // Output starts as poison, so a sample that no read wrote shows up as a mismatch.
    std::vector<std::vector<float>> output(channels, std::vector<float>(p.prefill + streamLength, poison));
    std::vector<std::vector<float>> block(channels, std::vector<float>(static_cast<std::size_t>(p.maxBlock)));
    std::vector<const float*> in(channels);
    std::vector<float*> out(channels);

    CBuffSrc src;
    ASSERT_TRUE(src.init(p.channels, p.capacity, p.prefill, true));
    int fed = 0;
    int got = 0;
    int allocations = -1;
    bool availableTracksTheStream = true;
    {
        ScopedAllocationCount counter; // no test macro in here: a failure message would allocate
        while (fed < streamLength)
        {
            // Clamped so that the last block ends exactly at streamLength.
            const int n = std::min(blockDist(rng), streamLength - fed);
            for (std::size_t c = 0; c < channels; ++c)
            {
                std::copy_n(source[c].begin() + fed, n, block[c].begin());
                in[c] = block[c].data();
            }
            if (!src.setInput(in.data(), n))
                break;
            fed += n;
            // Reads until the requested size exceeds what the rings and the pending block hold
            // together; the availability check after each read shows the reads consume the stream
            // exactly.
            for (;;)
            {
                const int r = readDist(rng);
                for (std::size_t c = 0; c < channels; ++c)
                    out[c] = output[c].data() + got;
                // A random bit picks either read, or peek followed by advance, so both paths
                // consume the same stream.
                const bool ok = (rng() & 1) != 0 ? src.read(out.data(), r) : src.peek(out.data(), r) && src.advance(r);
                if (!ok)
                    break;
                got += r;
                // Available is prefill + fed - got: with a prefill of 2048, fed 1024 and got 512,
                // it must be 2560.
                availableTracksTheStream = availableTracksTheStream && src.getAvailable() == p.prefill + fed - got;
            }
            // A failed commit means the unread samples exceed the capacity; the loop stops, and
            // the fed check below then fails.
            if (!src.commit())
                break;
            // The block is poisoned right after commit, so any later read that still took samples
            // from it would show NaN.
            for (auto& channel : block)
                std::fill(channel.begin(), channel.end(), poison);
        }
        // Drains whatever the random reads left, so got must reach prefill + streamLength.
        const int rest = src.getAvailable();
        for (std::size_t c = 0; c < channels; ++c)
            out[c] = output[c].data() + got;
        if (src.read(out.data(), rest))
            got += rest;
        allocations = counter.count();
    }
    EXPECT_TRUE(availableTracksTheStream);
    ASSERT_EQ(fed, streamLength);
    ASSERT_EQ(got, p.prefill + streamLength);
    EXPECT_EQ(src.getAvailable(), 0);
    EXPECT_EQ(allocations, 0);
    for (std::size_t c = 0; c < channels; ++c)
    {
        const std::vector<float> expected =
            concat(std::vector<float>(static_cast<std::size_t>(p.prefill), 0.0f), source[c]);
        // mismatch returns the first position that differs, so the message names the first bad
        // sample.
        const auto [at, unused] = std::mismatch(output[c].begin(), output[c].end(), expected.begin());
        EXPECT_EQ(at, output[c].end()) << "channel " << c << " differs from sample " << (at - output[c].begin());
    }
}

// The cases include a capacity of 1000 with blocks of up to 5000, where commits fail until reads
// drain the block, along with a prefill, hop-sized reads and single-sample reads.
const ReblockCase reblockCases[] = {
    {"MonoSmallBlocksLargeReads", 1, 4096, 0, 100, 1000},
    {"MonoBlocksLargerThanTheRing", 1, 1000, 0, 5000, 700},
    {"StereoPrefilledPowerOfTwoCapacity", 2, 4096, 2048, 1500, 1024},
    {"StereoEngineInputHops", 2, 16384, 2048, 1024, 512},
    {"StereoSingleSampleReads", 2, 64, 7, 50, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, CBuffSrcReblocking, ::testing::ValuesIn(reblockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CBuffSrc, RingsAreTheCapacityRoundedUpToAPowerOfTwo)
{
    struct Case
    {
        int capacity, ringSize;
    };
    // 17408 is not a power of two and rounds up to 32768, while 4096 already is one and keeps its
    // size.
    const Case cases[] = {{1000, 1024}, {4096, 4096}, {17408, 32768}, {1, 1}};
    for (const auto& c : cases)
    {
        CBuffSrc src;
        ASSERT_TRUE(src.init(2, c.capacity, 0, true));
        EXPECT_EQ(src.getRingSize(), c.ringSize) << c.capacity;
        EXPECT_EQ(src.getCapacity(), c.capacity);
        EXPECT_EQ(src.getChannels(), 2);
        EXPECT_EQ(src.getAvailable(), 0);
    }
}

TEST(CBuffSrc, ClearedPrefillReadsAsZerosBeforeTheInput)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(2, 1000, 0, true));
    Planar old(2, 500, 7.0f); // leaves non-zero samples in the rings
    ASSERT_TRUE(src.setInput(old.pointers(), 500));
    ASSERT_TRUE(src.commit());

    // The re-init with a prefill of 300 must write zeros, not expose the 7.0-based samples left in
    // the rings.
    ASSERT_TRUE(src.init(2, 1000, 300, true));
    EXPECT_EQ(src.getAvailable(), 300);
    Planar in(2, 200);
    ASSERT_TRUE(src.setInput(in.pointers(), 200));
    const auto got = readAll(src, 500);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(got[static_cast<std::size_t>(c)], concat(std::vector<float>(300, 0.0f), in.slice(c, 0, 200)));
}

TEST(CBuffSrc, FailedReadChangesNothingAndExactReadEmptiesRingsAndBlock)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(2, 1000, 0, true));
    Planar a(2, 100, 1.0f);
    Planar b(2, 50, 500.0f);
    ASSERT_TRUE(src.setInput(a.pointers(), 100));
    ASSERT_TRUE(src.commit());
    a.poisonAll();
    ASSERT_TRUE(src.setInput(b.pointers(), 50)); // 100 in the rings, 50 pending

    Planar scratch(2, 151, -1.0f);
    // 151 is one more than the 150 held, so read and peek both fail outright instead of copying a
    // partial 150.
    EXPECT_FALSE(src.read(scratch.pointers(), 151));
    EXPECT_FALSE(src.peek(scratch.pointers(), 151));
    EXPECT_EQ(scratch.slice(0, 0, 1), std::vector<float>{-1.0f}); // nothing copied
    EXPECT_EQ(src.getAvailable(), 150);

    const auto got = readAll(src, 150);
    // A fresh Planar rebuilds a's original values, because a itself was poisoned after the commit.
    EXPECT_EQ(got[1], concat(Planar(2, 100, 1.0f).slice(1, 0, 100), b.slice(1, 0, 50)));
    EXPECT_EQ(src.getAvailable(), 0);
    // Everything has been read, so committing the empty remainder succeeds.
    EXPECT_TRUE(src.commit());
    EXPECT_EQ(src.getAvailable(), 0);
}

TEST(CBuffSrc, SecondSetInputCommitsTheFirstBlockBeforeRecordingIt)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 1000, 0, true));
    Planar a(1, 40, 1.0f);
    Planar b(1, 30, 100.0f);
    ASSERT_TRUE(src.setInput(a.pointers(), 40));
    ASSERT_TRUE(src.setInput(b.pointers(), 30));
    // expected is taken before a is poisoned, and the read then shows that a was copied into the
    // rings when b was set.
    const auto expected = concat(a.slice(0, 0, 40), b.slice(0, 0, 30));
    a.poisonAll();
    EXPECT_EQ(src.getAvailable(), 70);
    EXPECT_EQ(readAll(src, 70)[0], expected);
}

TEST(CBuffSrc, CommitBeyondCapacityFailsAndKeepsTheBlockPending)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 1000, 0, true));
    Planar a(1, 1500);
    ASSERT_TRUE(src.setInput(a.pointers(), 1500));
    // 1500 exceeds the capacity of 1000, so the block stays pending and all of it is still
    // readable.
    EXPECT_FALSE(src.commit());
    EXPECT_EQ(src.getAvailable(), 1500);

    EXPECT_EQ(readAll(src, 400)[0], a.slice(0, 0, 400));
    EXPECT_FALSE(src.commit()); // 1100 left
    EXPECT_EQ(readAll(src, 100)[0], a.slice(0, 400, 500));
    EXPECT_TRUE(src.commit()); // exactly the capacity: 1000 fit in a ring of 1024
    const auto expected = a.slice(0, 500, 1500);
    a.poisonAll();
    EXPECT_EQ(readAll(src, 1000)[0], expected);
}

TEST(CBuffSrc, SetInputRefusesANewBlockWhileThePreviousCannotBeCommitted)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(2, 100, 0, true));
    Planar a(2, 150, 1.0f);
    Planar b(2, 10, 900.0f);
    ASSERT_TRUE(src.setInput(a.pointers(), 150));
    EXPECT_FALSE(src.setInput(b.pointers(), 10)); // 150 unread samples do not fit in 100
    EXPECT_EQ(src.getAvailable(), 150);
    EXPECT_EQ(readAll(src, 150)[1], a.slice(1, 0, 150));

    EXPECT_TRUE(src.setInput(b.pointers(), 10));
    EXPECT_EQ(readAll(src, 10)[1], b.slice(1, 0, 10));
}

TEST(CBuffSrc, APowerOfTwoCapacityNeverFillsItsRing)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(2, 8, 0, true));
    ASSERT_EQ(src.getRingSize(), 8);
    Planar a(2, 8);
    ASSERT_TRUE(src.setInput(a.pointers(), 8));
    EXPECT_FALSE(src.commit()); // 8 samples in a ring of 8 would read as empty
    EXPECT_EQ(src.getAvailable(), 8);
    EXPECT_EQ(readAll(src, 8)[0], a.slice(0, 0, 8));

    // 7, one less than the ring size, is the most the ring can hold.
    ASSERT_TRUE(src.setInput(a.pointers(), 7));
    EXPECT_TRUE(src.commit());
    const auto expected = a.slice(1, 0, 7);
    a.poisonAll();
    EXPECT_EQ(src.getAvailable(), 7);
    EXPECT_EQ(readAll(src, 7)[1], expected);

    ASSERT_TRUE(src.init(2, 8, 8, true)); // a prefill is held to what the ring can hold
    EXPECT_EQ(src.getAvailable(), 7);
    // A negative prefill is held to zero.
    ASSERT_TRUE(src.init(2, 8, -3, true));
    EXPECT_EQ(src.getAvailable(), 0);
}

TEST(CBuffSrc, RefusesBadInputWithoutTouchingThePendingBlock)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(2, 100, 0, true));
    Planar a(2, 20);
    ASSERT_TRUE(src.setInput(a.pointers(), 20));
    float* halfNull[] = {a.table[0], nullptr};

    // A null table, a table with a null channel and a negative count are each refused, and the 20
    // pending samples stay readable afterwards.
    EXPECT_FALSE(src.setInput(nullptr, 5));
    EXPECT_FALSE(src.setInput(halfNull, 5));
    EXPECT_FALSE(src.setInput(a.pointers(), -1));
    EXPECT_FALSE(src.read(a.pointers(), -1));
    EXPECT_EQ(src.getAvailable(), 20);
    EXPECT_EQ(readAll(src, 20)[1], a.slice(1, 0, 20));

    EXPECT_TRUE(src.setInput(halfNull, 0)); // no samples: no pointer is followed
    EXPECT_EQ(src.getAvailable(), 0);
    EXPECT_TRUE(src.advance(5)); // beyond what is there: nothing to consume
    EXPECT_EQ(src.getAvailable(), 0);
}

TEST(CBuffSrc, AnEmptyBufferRefusesEverythingButInit)
{
    Planar a(1, 4);
    // An unsized buffer refuses setInput, read even of zero samples, and peek, but commit succeeds
    // because nothing is pending.
    auto expectEmpty = [&](CBuffSrc& src)
    {
        EXPECT_EQ(src.getChannels(), 0);
        EXPECT_EQ(src.getCapacity(), 0);
        EXPECT_EQ(src.getRingSize(), 0);
        EXPECT_EQ(src.getAvailable(), 0);
        EXPECT_FALSE(src.setInput(a.pointers(), 4));
        EXPECT_FALSE(src.read(a.pointers(), 0));
        EXPECT_FALSE(src.peek(a.pointers(), 1));
        EXPECT_TRUE(src.commit()); // nothing pending
    };
    CBuffSrc constructed;
    expectEmpty(constructed);

    CBuffSrc released;
    ASSERT_TRUE(released.init(1, 16, 4, true));
    EXPECT_TRUE(released.release());
    expectEmpty(released);

    CBuffSrc invalid;
    ASSERT_TRUE(invalid.init(1, 16, 0, true));
    // A failed init also drops the rings of the earlier successful init, leaving the same empty
    // state as a freshly constructed object.
    EXPECT_FALSE(invalid.init(0, 16, 0, true));
    expectEmpty(invalid);
    EXPECT_FALSE(invalid.init(1, 0, 0, true));
    expectEmpty(invalid);
}

TEST(CBuffSrc, ResetDropsEverythingAndCanReleaseToo)
{
    // The ledger tracks the buffer's allocations, so outstanding() of zero after reset(true) shows
    // that every allocation was freed.
    ScopedHookLedger ledger;
    {
        CBuffSrc src;
        ASSERT_TRUE(src.init(2, 64, 10, true));
        Planar a(2, 30, 1.0f);
        Planar b(2, 5, 100.0f);
        ASSERT_TRUE(src.setInput(a.pointers(), 30));
        ASSERT_TRUE(src.setInput(b.pointers(), 5));

        // reset(false) keeps the channel count but drops the ring contents, the prefill and the
        // pending block.
        EXPECT_TRUE(src.reset(false));
        EXPECT_EQ(src.getAvailable(), 0);
        EXPECT_EQ(src.getChannels(), 2);
        b.poisonAll(); // the pending block is forgotten, not read again
        Planar c(2, 3, 500.0f);
        ASSERT_TRUE(src.setInput(c.pointers(), 3));
        EXPECT_EQ(readAll(src, 3)[0], c.slice(0, 0, 3));

        EXPECT_TRUE(src.reset(true));
        EXPECT_EQ(src.getChannels(), 0);
        EXPECT_EQ(src.getRingSize(), 0);
        EXPECT_EQ(ledger.outstanding(), 0);
    }
}

TEST(CBuffSrc, InitWithUnchangedSizesReusesTheRingsAndKeepsThePendingBlock)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 256, 0, true));
    Planar a(1, 10);
    ASSERT_TRUE(src.setInput(a.pointers(), 10));
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        // Same channels and capacity with a new prefill: nothing is allocated, and 5 zeros come
        // before the 10 samples that are still pending.
        ASSERT_TRUE(src.init(1, 256, 5, true));
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(readAll(src, 15)[0], concat(std::vector<float>(5, 0.0f), a.slice(0, 0, 10)));
}

TEST(CBuffSrc, FailedInitThrowsAndLeavesAnEmptyBufferWithoutLeaks)
{
    CBuffSrc src;
    for (int allowed = 0; allowed < 6; ++allowed) // two tables, then record and data of two rings
    {
        // Each pass lets a different number of allocations through before init throws bad_alloc,
        // so the failure lands at each allocation step in turn, and every pass must end empty with
        // nothing outstanding.
        ScopedHookLedger ledger(allowed);
        EXPECT_THROW(src.init(2, 1000, 0, true), std::bad_alloc) << allowed;
        EXPECT_EQ(src.getChannels(), 0);
        EXPECT_EQ(src.getRingSize(), 0);
        EXPECT_EQ(ledger.outstanding(), 0) << allowed;
    }
    // After the failures, a normal init still succeeds and rounds 1000 up to 1024.
    ASSERT_TRUE(src.init(2, 1000, 0, true));
    EXPECT_EQ(src.getRingSize(), 1024);
}
} // namespace
