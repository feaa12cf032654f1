/*
 * Checks the front end of the key detector. It sums the channels of planar or interleaved input
 * into one mono signal without scaling, resamples that signal to 8192 Hz and high-pass filters it
 * into a ring buffer. Each Front owns one preprocessor and one ring buffer. A test pushes blocks
 * through processPlanar or processInterleaved, and each call replaces the frame count with the
 * number of samples it produced. The test then drains the ring to measure the length and the tone
 * level of the output.
 */
#include "dsp/keydetect/CKeyPreProcess.h"

#include "tests/dsp/keydetect/KeySignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using tvrtKeRoN::CKeyPreProcess;

struct Front
{
    CKeyPreProcess* pre = nullptr;
    CRingBuffer* ring = nullptr;
    Front(int rate, int channels, bool fast)
    {
        EXPECT_EQ(CKeyPreProcess::create(pre, rate, 8192, channels, 16384, fast), 0);
        // 1 << 17 = 131072 samples is far more than the roughly 8192 that one second of input
        // yields at the analysis rate.
        CRingBuffer::create(ring, 1 << 17);
    }
    ~Front()
    {
        CKeyPreProcess::release(pre);
        ring->destroy(CRingBuffer::destroyRecord);
    }
    std::vector<float> drain()
    {
        // Reads everything the ring holds and then advances past it, so the ring is empty
        // afterwards.
        std::vector<float> out(static_cast<size_t>(ring->getFill()));
        ring->peek(out.data(), static_cast<int>(out.size()));
        ring->advance(static_cast<int>(out.size()));
        return out;
    }
};

// 1 kHz lies in the pass band of both the resampler (0.99) and the 75 Hz high-pass (0.99997).
TEST(CKeyPreProcess, SumsChannelsWithoutScalingThenResamplesAndFilters)
{
    for (const bool fast : {false, true})
    {
        Front front(44100, 2, fast);
        auto left = keySignals::sine(1000.0, 44100.0, 44100, 0.25);
        auto right = left;
        const auto rightBefore = right;
        // Ten blocks of 4410 frames cover one second. Each block must report exactly the length
        // that outputLength predicted for it.
        for (int start = 0; start < 44100; start += 4410)
        {
            float* channels[2] = {left.data() + start, right.data() + start};
            int frames = 4410;
            const int expected = front.pre->outputLength(frames);
            ASSERT_EQ(front.pre->processPlanar(channels, front.ring, &frames), 0);
            EXPECT_EQ(frames, expected);
        }
        // Only the first channel is worked in place, so the second must come back unchanged.
        EXPECT_EQ(right, rightBefore);
        const auto mono = front.drain();
        // One second at 8192 Hz gives about 8192 samples. The tolerance of 40 allows for the
        // look-ahead that the resampler holds back.
        EXPECT_NEAR(static_cast<double>(mono.size()), 8192.0, 40.0);
        // Two equal tones of 0.25 summed without scaling give 0.5. The accurate path adds the
        // resampler's 0.99 gain, which gives 0.495.
        EXPECT_NEAR(keySignals::toneAmplitude(mono, 1000.0, 8192.0, 2048), fast ? 0.5 : 0.495, 0.005) << fast;
    }
}

TEST(CKeyPreProcess, InterleavedInputMatchesPlanarInput)
{
    Front planar(48000, 2, false);
    Front interleaved(48000, 2, false);
    auto left = keySignals::sine(440.0, 48000.0, 4800, 0.3);
    auto right = keySignals::sine(660.0, 48000.0, 4800, 0.3);
    std::vector<float> both(9600);
    for (size_t k = 0; k < 4800; ++k)
    {
        both[2 * k] = left[k];
        both[2 * k + 1] = right[k];
    }
    float* channels[2] = {left.data(), right.data()};
    int planarFrames = 4800;
    int interleavedFrames = 4800;
    planar.pre->processPlanar(channels, planar.ring, &planarFrames);
    interleaved.pre->processInterleaved(both.data(), interleaved.ring, &interleavedFrames);
    ASSERT_EQ(planarFrames, interleavedFrames);
    EXPECT_EQ(planar.drain(), interleaved.drain());
    // The mono result is written in place into both inputs: at the start of the interleaved buffer
    // and into the first planar channel.
    EXPECT_EQ(std::vector<float>(both.begin(), both.begin() + planarFrames),
              std::vector<float>(left.begin(), left.begin() + planarFrames)); // both in place
}

TEST(CKeyPreProcess, AtTheAnalysisRateTheResamplerStillHoldsBackItsLookAhead)
{
    Front front(8192, 1, false);
    auto x = keySignals::sine(1000.0, 8192.0, 1024);
    float* channels[1] = {x.data()};
    int frames = 1024;
    front.pre->processPlanar(channels, front.ring, &frames);
    EXPECT_EQ(frames, 1024 - 12); // 2 (quality + 1) frames of look-ahead at ratio 1
}
} // namespace
