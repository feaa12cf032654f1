/*
 * Tests a per-channel sliding frame store fed one hop at a time. Each test writes a hop into the
 * rows from hopRows, calls push, and once full reads frame() and then calls pop before the next
 * hop. The checks cover frame contents against numbered samples, hop(c) pointing at the same rows
 * as hopRows, the sizes init refuses, and whether hops, frames and clear allocate after init.
 */
#include "dsp/engine/FrameWindow.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct WindowCase
{
    int channels;
    int frameSize;
    int hopSize;
};

// Sample i of channel c, told apart from every other sample.
float sampleValue(int c, int i)
{
    // Distinct for every channel as long as i stays below 1000; here it reaches at most 10 x 16
    // plus a hop. Whole numbers this small are exact in float, so ASSERT_EQ can compare exactly.
    return static_cast<float>(1000 * c + i);
}

class FrameWindowFrames : public ::testing::TestWithParam<WindowCase>
{
};

// Over many times the store's length, every frame holds the newest N samples in order, whether or
// not H divides N, and the window fills again from nothing after clear.
TEST_P(FrameWindowFrames, FrameIsTheNewestSamplesInOrder)
{
    const WindowCase w = GetParam();
    FrameWindow window;
    ASSERT_TRUE(window.init(w.channels, w.frameSize, w.hopSize));
    for (const int round : {0, 1})
    {
        if (round == 1)
            window.clear();
        int written = 0;
        int frames = 0;
        // For N = 10, H = 3: 33 hops, 99 samples in all, so the store wraps many times.
        for (int hop = 0; hop < 10 * w.frameSize / w.hopSize; ++hop)
        {
            float* const* rows = window.hopRows();
            for (int c = 0; c < w.channels; ++c)
                for (int i = 0; i < w.hopSize; ++i)
                    rows[c][i] = sampleValue(c, written + i);
            written += w.hopSize;
            window.push();
            // With N = 10, H = 3 the window is first full after 4 hops (12 samples), and that
            // frame starts at sample 2.
            ASSERT_EQ(window.full(), written >= w.frameSize) << "hop " << hop;
            if (!window.full())
                continue;
            const Vector<float>* frame = window.frame();
            for (int c = 0; c < w.channels; ++c)
            {
                ASSERT_EQ(frame[c].getSize(), w.frameSize);
                for (int i = 0; i < w.frameSize; ++i)
                    ASSERT_EQ(frame[c][i], sampleValue(c, written - w.frameSize + i)) << "hop " << hop << " c " << c;
            }
            ++frames;
            window.pop();
        }
        // For N = 10, H = 3, frames run from hop 3 to hop 32, which is 30 frames, above the bound
        // 9 x 10 / 3 - 1 = 29. For N = H = 8 every one of the 10 hops gives a frame, above 8.
        EXPECT_GT(frames, 9 * w.frameSize / w.hopSize - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameWindowFrames,
                         ::testing::Values(WindowCase{1, 16, 2}, WindowCase{2, 16, 2}, WindowCase{2, 10, 3},
                                           WindowCase{1, 8, 8}),
                         [](const ::testing::TestParamInfo<WindowCase>& info)
                         {
                             const WindowCase& w = info.param;
                             // Gives names such as c2_n10_h3.
                             return "c" + std::to_string(w.channels) + "_n" + std::to_string(w.frameSize) + "_h" +
                                    std::to_string(w.hopSize);
                         });

// A hop that lands in the store's last free place: the section of the hop is where the rows point.
TEST(FrameWindow, HopSectionIsTheRowsJustHandedOut)
{
    FrameWindow window;
    // H = 3 does not divide N = 8, so successive hops start at shifting offsets within the store.
    ASSERT_TRUE(window.init(2, 8, 3));
    for (int hop = 0; hop < 12; ++hop)
    {
        float* const* rows = window.hopRows();
        for (int c = 0; c < 2; ++c)
        {
            Vector<float>::Section section = window.hop(c);
            EXPECT_EQ(section.getData(), rows[c]);
            EXPECT_EQ(section.getSize(), 3);
        }
        window.push();
        if (window.full())
            window.pop();
    }
}

TEST(FrameWindow, RefusesSizesItCannotServe)
{
    FrameWindow window;
    EXPECT_FALSE(window.init(0, 8, 2));
    // Two channels are accepted elsewhere in this file; three are refused.
    EXPECT_FALSE(window.init(3, 8, 2));
    EXPECT_FALSE(window.init(1, 8, 0));
    EXPECT_FALSE(window.init(1, 8, 9));
}

TEST(FrameWindow, HopsAndFramesAllocateNothing)
{
    FrameWindow window;
    ASSERT_TRUE(window.init(2, 64, 8));
    // Counting starts after init, so only the 40 hops (320 samples, five frame lengths) and clear
    // are counted.
    ScopedAllocationCount counter;
    for (int hop = 0; hop < 40; ++hop)
    {
        float* const* rows = window.hopRows();
        rows[0][0] = rows[1][0] = 1.0f;
        window.push();
        if (window.full())
        {
            EXPECT_EQ(window.frame()[0].getSize(), 64);
            window.pop();
        }
    }
    window.clear();
    EXPECT_EQ(counter.count(), 0);
}
} // namespace
