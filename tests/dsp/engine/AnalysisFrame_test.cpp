/*
 * Tests AnalysisFrame::init. It sizes each channel's spectrum and the per-bin magnitude, frequency
 * and state arrays for fftSize / 2 + 1 bins, reserves room for peakCapacity peaks, and clears
 * everything. expectCleared checks that cleared state, and scribble dirties every part of it, so
 * each test can show that a later init wipes what came before. A reinit with unchanged sizes must
 * not allocate, a changed size or channel count must resize, and invalid arguments must leave the
 * frame untouched.
 */
#include "dsp/engine/AnalysisFrame.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
void expectCleared(AnalysisFrame& frame, int fftSize, int peakCapacity, int channels)
{
    // Bin count of a real FFT: 4096 gives 2049 and 256 gives 129.
    const int bins = fftSize / 2 + 1;
    EXPECT_TRUE(frame.initialised);
    EXPECT_EQ(frame.channels, channels);
    EXPECT_EQ(frame.peakCapacity, peakCapacity);
    EXPECT_EQ(frame.index, 0);
    EXPECT_EQ(frame.synthIndex, 0);
    EXPECT_TRUE(frame.peaks.empty());
    // Capacity is checked, not size: pushing up to peakCapacity peaks then fits in storage already
    // reserved.
    EXPECT_GE(frame.peaks.capacity(), static_cast<std::size_t>(peakCapacity));
    ASSERT_NE(frame.spectra, nullptr);
    for (int c = 0; c < channels; ++c)
    {
        ASSERT_EQ(frame.spectra[c].getSize(), bins) << c;
        // The loop reads 2 * bins floats starting at getRe, so the whole of each channel's
        // spectrum storage must be zero, not just the first bins values.
        for (int i = 0; i < 2 * bins; ++i)
            ASSERT_EQ(frame.spectra[c].getRe()[i], 0.0f) << c << ", " << i;
    }
    ASSERT_EQ(frame.magnitude.getSize(), bins);
    ASSERT_EQ(frame.frequency.getSize(), bins);
    ASSERT_EQ(frame.binStates.getSize(), bins);
    for (int i = 0; i < bins; ++i)
    {
        ASSERT_EQ(frame.magnitude[i], 0.0f) << i;
        ASSERT_EQ(frame.frequency[i], 0.0f) << i;
        ASSERT_EQ(frame.binStates[i], peakStateSteady) << i;
    }
}

// Puts a non-default value in every field expectCleared checks, one slot per array, so an init
// that skips clearing any field is caught.
void scribble(AnalysisFrame& frame)
{
    for (int c = 0; c < frame.channels; ++c)
        frame.spectra[c].getRe()[7] = 1.0f;
    frame.magnitude[3] = 2.0f;
    frame.frequency[4] = 440.0f;
    frame.binStates[5] = peakStateAttack;
    frame.peaks.push_back({});
    frame.index = 3;
    frame.synthIndex = 9;
}

TEST(AnalysisFrame, InitSizesEveryArrayForTheFftAndClearsIt)
{
    AnalysisFrame frame;
    EXPECT_FALSE(frame.initialised);
    ASSERT_TRUE(frame.init(4096, 1024, 2));
    expectCleared(frame, 4096, 1024, 2);
}

TEST(AnalysisFrame, ReinitWithTheSameSizesClearsWithoutAllocating)
{
    AnalysisFrame frame;
    ASSERT_TRUE(frame.init(2048, 512, 2));
    scribble(frame);
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        frame.init(2048, 512, 2);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    expectCleared(frame, 2048, 512, 2);
}

TEST(AnalysisFrame, ReinitFollowsAChangedSizeOrChannelCount)
{
    struct Case
    {
        int fftSize, peakCapacity, channels;
    };
    // The sequence changes the channel count alone, then grows the FFT size, then shrinks it while
    // raising the channel count, and checks the cleared state after each step.
    const Case sequence[] = {{4096, 1024, 2}, {4096, 1024, 1}, {8192, 2048, 1}, {2048, 512, 2}};
    AnalysisFrame frame;
    for (const auto& c : sequence)
    {
        SCOPED_TRACE(c.fftSize);
        ASSERT_TRUE(frame.init(c.fftSize, c.peakCapacity, c.channels));
        expectCleared(frame, c.fftSize, c.peakCapacity, c.channels);
        scribble(frame);
    }
}

TEST(AnalysisFrame, InvalidSizesAreRefusedAndChangeNothing)
{
    AnalysisFrame frame;
    ASSERT_TRUE(frame.init(256, 64, 1));
    scribble(frame);
    // An FFT size of 1, a negative peak capacity and zero channels are each refused, and the
    // scribbled values checked below show that none of these calls cleared or resized the frame.
    EXPECT_FALSE(frame.init(1, 64, 1));
    EXPECT_FALSE(frame.init(256, -1, 1));
    EXPECT_FALSE(frame.init(256, 64, 0));
    EXPECT_TRUE(frame.initialised);
    EXPECT_EQ(frame.index, 3);
    // 129 is the bin count left by the successful 256-point init.
    EXPECT_EQ(frame.magnitude.getSize(), 129);
    EXPECT_EQ(frame.peaks.size(), 1u);
}
} // namespace
