#include "dsp/engine/Melvora.h"

#include "tests/dsp/engine/EngineRun.h"
#include "tests/dsp/engine/TestSignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace
{
using engineRun::Audio;
using engineRun::EngineHandle;
using engineRun::Processed;
using engineRun::run;

// The overlap-add leaves a gain ripple of about 0.3 % RMS (0.7 % peak) within each hop.
constexpr double identityRms = 0.01;
// A one-sample misalignment of the 220 Hz partial alone costs 2 pi 220 / 48000 = 2.9 % RMS of it.
constexpr double misalignedRms = 0.015;
// The corrected pitch must land within 2 cents; the DFT estimator resolves far below that.
constexpr double pitchCents = 2.0;
// Input from here on has left the onset at sample 0 behind (attack, release and hold last a few
// hops; a frame spans 93 ms).
constexpr double settleSeconds = 0.25;

// RMS of out[t] - in[t - lag] relative to the RMS of in, over input positions from `from`.
double delayedError(const std::vector<float>& out, const std::vector<float>& in, int lag, int from)
{
    double error = 0.0;
    double signal = 0.0;
    for (std::size_t t = static_cast<std::size_t>(from + lag); t < out.size(); ++t)
    {
        const double x = in[t - static_cast<std::size_t>(lag)];
        error += (out[t] - x) * (out[t] - x);
        signal += x * x;
    }
    return std::sqrt(error / signal);
}

// Two inharmonic partials per channel, a different mix on each, so that stereo has a side.
Audio twoSines(int channels, int n, double rate)
{
    Audio a;
    a.push_back(testSignals::sumOfSines(n, rate, {{220.0, 0.4}, {347.0, 0.3}}));
    if (channels == 2)
        a.push_back(testSignals::sumOfSines(n, rate, {{220.0, 0.25, 1.0}, {347.0, 0.45, 2.0}}));
    return a;
}

// A harmonic tone: partials 1 .. count of f0 at 0.3 / h.
std::vector<float> harmonicTone(int n, double rate, double f0, int count)
{
    return testSignals::sumOfSines(n, rate, testSignals::harmonics(f0, 1, count, [](int h) { return 0.3 / h; }));
}

using testSignals::cents;

int samples(double seconds, float rate)
{
    return static_cast<int>(seconds * rate);
}

// The first call at 44100 Hz with blocks of 1024: the N/2 zeros of the input buffer and the block
// make six hops of zeros, so a full zero block comes back at once; blocks stay zero until the
// latency of 6656 = 6 * 1024 + 512 samples has passed: input sample 0 is the 7th block's sample 512.
TEST(Engine, FirstBlocksAreZeroAndInputSampleZeroComesOutAtTheLatencyExactly)
{
    constexpr float rate = 44100.0f;
    constexpr int block = 1024;
    EngineHandle e(block, rate, 1);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e->getLatency(), 6656);
    const Audio in = twoSines(1, samples(1.5, rate), rate);
    const Processed r = run(*e, in, block);

    for (int call = 0; call < 7; ++call)
        EXPECT_EQ(r.returned[call], block) << "call " << call + 1;
    const auto firstSix = r.out[0].begin() + 6 * block;
    EXPECT_TRUE(std::all_of(r.out[0].begin(), firstSix, [](float v) { return v == 0.0f; }));

    const int from = samples(settleSeconds, rate);
    EXPECT_LT(delayedError(r.out[0], in[0], 6656, from), identityRms);
    EXPECT_GT(delayedError(r.out[0], in[0], 6655, from), misalignedRms);
    EXPECT_GT(delayedError(r.out[0], in[0], 6657, from), misalignedRms);
}

struct IdentityCase
{
    float rate;
    int channels;
};

class Identity : public testing::TestWithParam<IdentityCase>
{
};

// All shifts 0 and PitchCorrect 0: the input comes back delayed by the latency, and again after a
// reset (which restarts the alignment but keeps the analysis history).
TEST_P(Identity, OutputIsTheInputDelayedByTheLatencyBeforeAndAfterReset)
{
    const IdentityCase c = GetParam();
    constexpr int block = 1024;
    EngineHandle e(block, c.rate, c.channels);
    ASSERT_EQ(e.status, 0);
    const int latency = e->getLatency();
    const Audio in = twoSines(c.channels, samples(1.2, c.rate), c.rate);
    const int from = samples(settleSeconds, c.rate);
    const int delayBefore = e->getOutputDelay();

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "after creation" : "after reset");
        const Processed r = run(*e, in, block);
        EXPECT_TRUE(std::all_of(r.returned.begin(), r.returned.end(), [](int n) { return n == block; }));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_LT(delayedError(r.out[ch], in[ch], latency, from), identityRms) << "channel " << ch;
        }
        ASSERT_EQ(e->reset(), 0);
        EXPECT_EQ(e->getOutputDelay(), delayBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, Identity,
                         testing::Values(IdentityCase{44100.0f, 1}, IdentityCase{44100.0f, 2},
                                         IdentityCase{48000.0f, 1}, IdentityCase{48000.0f, 2}),
                         [](const testing::TestParamInfo<IdentityCase>& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) +
                                    (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

struct BlockCase
{
    float rate;
    int block;
};

class Alignment : public testing::TestWithParam<BlockCase>
{
};

// Any block of at least one hop: output position t carries input position t - latency. The output
// is aligned once a block's worth has been emitted; until then blocks are zero (with blocks longer
// than the latency, the first block is zero although its end lies past the latency).
TEST_P(Alignment, HoldsForBlockSizesFromOneHopToThreeFrames)
{
    const BlockCase c = GetParam();
    EngineHandle e(c.block, c.rate, 1);
    ASSERT_EQ(e.status, 0);
    const int latency = e->getLatency();
    const Audio in = twoSines(1, std::max(samples(1.0, c.rate), latency + 8 * c.block), c.rate);
    const Processed r = run(*e, in, c.block);
    EXPECT_TRUE(std::all_of(r.returned.begin(), r.returned.end(), [&](int n) { return n == c.block; }));
    EXPECT_TRUE(std::all_of(r.out[0].begin(), r.out[0].begin() + c.block, [](float v) { return v == 0.0f; }));
    const int from = std::max(samples(settleSeconds, c.rate), c.block - latency);
    EXPECT_LT(delayedError(r.out[0], in[0], latency, from), identityRms);
}

INSTANTIATE_TEST_SUITE_P(Engine, Alignment,
                         testing::Values(BlockCase{44100.0f, 512}, BlockCase{44100.0f, 700}, BlockCase{44100.0f, 4096},
                                         BlockCase{44100.0f, 3 * 4096}, BlockCase{11025.0f, 256},
                                         BlockCase{11025.0f, 1000}, BlockCase{11025.0f, 3 * 2048},
                                         BlockCase{96000.0f, 2048}),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) + "Block" +
                                    std::to_string(info.param.block);
                         });

// The steady second half of the output, where every correction has settled.
std::vector<float> lastSecond(const std::vector<float>& out, float rate)
{
    const int n = samples(1.0, rate);
    return std::vector<float>(out.end() - n, out.end());
}

TEST(Engine, PitchCorrectPullsA452HzToneTo440Hz)
{
    constexpr float rate = 44100.0f;
    EngineHandle e(1024, rate, 1);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e->setPitchCorrect(1.0f), 0);
    ASSERT_EQ(e->setSmoothing(0.0f), 0);
    const Audio in{harmonicTone(samples(2.0, rate), rate, 452.0, 4)};
    const std::vector<float> tail = lastSecond(run(*e, in, 1024).out[0], rate);

    const double f0 = testSignals::peakFrequency(tail.data(), static_cast<int>(tail.size()), rate, 400.0, 480.0);
    EXPECT_NEAR(cents(f0, 440.0), 0.0, pitchCents) << f0 << " Hz";
    const double f1 = testSignals::peakFrequency(tail.data(), static_cast<int>(tail.size()), rate, 840.0, 940.0);
    EXPECT_NEAR(cents(f1, 880.0), 0.0, pitchCents) << f1 << " Hz, the second harmonic follows";
}

TEST(Engine, ShiftOfTwelveOnEveryNoteRaisesAToneByAnOctave)
{
    constexpr float rate = 48000.0f;
    EngineHandle e(1024, rate, 1);
    ASSERT_EQ(e.status, 0);
    for (int note = 0; note < 12; ++note)
        ASSERT_EQ(e->setNoteShift(note, 12.0f), 0);
    const Audio in{harmonicTone(samples(2.0, rate), rate, 220.0, 4)};
    const std::vector<float> tail = lastSecond(run(*e, in, 1024).out[0], rate);

    const double f0 = testSignals::peakFrequency(tail.data(), static_cast<int>(tail.size()), rate, 300.0, 600.0);
    EXPECT_NEAR(cents(f0, 440.0), 0.0, pitchCents) << f0 << " Hz";
    const double f1 = testSignals::peakFrequency(tail.data(), static_cast<int>(tail.size()), rate, 800.0, 960.0);
    EXPECT_NEAR(cents(f1, 880.0), 0.0, pitchCents) << f1 << " Hz";
    // Little is left an octave below: the input's fundamental is gone.
    const double below = testSignals::peakFrequency(tail.data(), static_cast<int>(tail.size()), rate, 150.0, 300.0);
    EXPECT_GT(std::abs(cents(below, 220.0)), 50.0) << "strongest line below 300 Hz at " << below << " Hz";
}

TEST(Engine, StereoWithIdenticalChannelsGivesIdenticalOutputs)
{
    constexpr float rate = 44100.0f;
    EngineHandle e(1024, rate, 2);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(e->setPitchCorrect(1.0f), 0);
    const std::vector<float> tone = harmonicTone(samples(1.0, rate), rate, 452.0, 4);
    const Processed r = run(*e, Audio{tone, tone}, 1024);
    EXPECT_EQ(r.out[0], r.out[1]);
    EXPECT_GT(std::inner_product(r.out[0].begin(), r.out[0].end(), r.out[0].begin(), 0.0), 0.0);
}

// L = -R has no mid: the decisions taken on the mid find nothing, and the side must still pass.
TEST(Engine, SideOnlyStereoSurvives)
{
    constexpr float rate = 48000.0f;
    EngineHandle e(1024, rate, 2);
    ASSERT_EQ(e.status, 0);
    Audio in = twoSines(1, samples(1.2, rate), rate);
    in.push_back(in[0]);
    for (float& v : in[1])
        v = -v;
    const Processed r = run(*e, in, 1024);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT(delayedError(r.out[ch], in[ch], e->getLatency(), samples(settleSeconds, rate)), identityRms) << ch;
}

// After the first block nothing allocates: processing with corrections, every setter, the
// display, flush and reset.
TEST(Engine, ProcessAllocatesNothingAfterTheFirstBlock)
{
    constexpr float rate = 44100.0f;
    constexpr int block = 1024;
    for (int channels = 1; channels <= 2; ++channels)
    {
        SCOPED_TRACE(channels);
        EngineHandle e(block, rate, channels);
        ASSERT_EQ(e.status, 0);
        const std::vector<float> tone = harmonicTone(samples(1.0, rate), rate, 452.0, 6);
        Audio in{tone};
        if (channels == 2)
            in.push_back(twoSines(1, samples(1.0, rate), rate)[0]);
        Audio out(static_cast<std::size_t>(channels), std::vector<float>(block));
        std::vector<const float*> inPointers(static_cast<std::size_t>(channels));
        std::vector<float*> outPointers(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
            outPointers[c] = out[c].data();
        auto feed = [&](int position)
        {
            for (int c = 0; c < channels; ++c)
                inPointers[c] = in[c].data() + position;
            return e->process(inPointers.data(), block, outPointers.data());
        };
        feed(0);

        float display[12];
        ScopedAllocationCount allocations;
        ASSERT_EQ(e->setPitchCorrect(1.0f), 0);
        ASSERT_EQ(e->setNoteShift(2, 3.0f), 0);
        ASSERT_EQ(e->setNoteEnabled(5, false), 0);
        ASSERT_EQ(e->setSensitivity(0.7f), 0);
        ASSERT_EQ(e->setTransients(0.4f), 0);
        ASSERT_EQ(e->setSmoothing(10.0f), 0);
        ASSERT_EQ(e->setInputReference(442.0f), 0);
        ASSERT_EQ(e->setOutputReference(438.0f), 0);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int position = block; position + block <= static_cast<int>(tone.size()); position += block)
            {
                feed(position);
                e->getPitchClassDisplay(display);
            }
            e->flush(outPointers.data());
            e->setBlockSize(block);
            e->reset();
        }
        EXPECT_EQ(allocations.count(), 0);
    }
}

TEST(Engine, PitchClassDisplayFollowsTheInputReferenceAtOnce)
{
    constexpr float rate = 44100.0f;
    EngineHandle e(1024, rate, 1);
    ASSERT_EQ(e.status, 0);
    float display[12];
    std::fill_n(display, 12, -1.0f);
    e->getPitchClassDisplay(display);
    EXPECT_TRUE(std::all_of(display, display + 12, [](float v) { return v == 0.0f; })) << "before the first frame";

    run(*e, Audio{harmonicTone(samples(0.5, rate), rate, 440.0, 4)}, 1024);
    e->getPitchClassDisplay(display);
    EXPECT_NEAR(std::accumulate(display, display + 12, 0.0), 1.0, 1e-5);
    EXPECT_EQ(std::max_element(display, display + 12) - display, 9) << "A";

    // 440 Hz is a semitone below an A of 466.16 Hz: G#.
    ASSERT_EQ(e->setInputReference(466.16f), 0);
    e->getPitchClassDisplay(display);
    EXPECT_EQ(std::max_element(display, display + 12) - display, 8);
}

// The grid of note regions, checked against the same grid computed in double precision.
class NoteGrid : public testing::Test
{
protected:
    // Float arithmetic against the double reference.
    static constexpr double gridRelative = 1e-6;

    void SetUp() override { ASSERT_EQ(e.status, 0); }

    // Rebuilds the grid if it is dirty: the grid is brought up to date at the start of a process call.
    void rebuild()
    {
        float silence[256] = {};
        const float* in[] = {silence};
        float out[256];
        float* outs[] = {out};
        e->process(in, 256, outs);
    }

    void expectGrid(double inputRef, double outputRef, const double shift[12], const bool enabled[12])
    {
        const Melvora& m = e.concrete();
        const PitchRegion* regions = m.getNoteRegions();
        int count = 0;
        for (int note = 0; note < 12; ++note)
        {
            for (int octave = 0; octave < 7; ++octave)
            {
                const double centre = inputRef * std::pow(2.0, (note - 45) / 12.0 + octave);
                if (centre > 3000.0)
                    continue;
                ASSERT_LT(count, m.getNoteRegionCount());
                const PitchRegion& r = regions[count++];
                SCOPED_TRACE(testing::Message() << "note " << note << " octave " << octave);
                EXPECT_NEAR(r.centre, centre, centre * gridRelative);
                EXPECT_NEAR(r.low, centre * std::pow(2.0, -1.0 / 24.0), centre * gridRelative);
                EXPECT_NEAR(r.high, centre * std::pow(2.0, 1.0 / 24.0), centre * gridRelative);
                const double ratio = std::pow(2.0, shift[note] / 12.0) * outputRef / inputRef;
                EXPECT_NEAR(r.ratio, ratio, ratio * gridRelative);
                EXPECT_EQ(r.enabled, enabled[note]);
            }
        }
        EXPECT_EQ(count, m.getNoteRegionCount());
    }

    EngineHandle e{256, 44100.0f, 1};
};

TEST_F(NoteGrid, SevenOctavesUpTo3000HzFollowShiftsEnablesAndReferences)
{
    double shift[12] = {};
    bool enabled[12];
    std::fill_n(enabled, 12, true);
    rebuild();
    EXPECT_EQ(e.concrete().getNoteRegionCount(), 79) << "seven octaves for C to F#, six for G to B";
    expectGrid(440.0, 440.0, shift, enabled);

    ASSERT_EQ(e->setNoteShift(9, 2.0f), 0);
    ASSERT_EQ(e->setNoteShift(0, -0.5f), 0);
    ASSERT_EQ(e->setNoteEnabled(4, false), 0);
    shift[9] = 2.0;
    shift[0] = -0.5;
    enabled[4] = false;
    rebuild();
    expectGrid(440.0, 440.0, shift, enabled);

    // A new reference reaches the grid only with the next shift or enable change.
    ASSERT_EQ(e->setInputReference(341.0f), 0);
    ASSERT_EQ(e->setOutputReference(500.0f), 0);
    ASSERT_EQ(e->setNoteShift(9, 2.0f), 0) << "unchanged value: no rebuild";
    rebuild();
    expectGrid(440.0, 440.0, shift, enabled);
    ASSERT_EQ(e->setNoteShift(9, 1.0f), 0);
    shift[9] = 1.0;
    rebuild();
    expectGrid(341.0, 500.0, shift, enabled);
}

// Callers that break the block contract get defined results: nothing is read or written out of
// bounds and no pointer to a caller's block is kept past the call (each block here is a temporary,
// so the sanitizers would see it), every call returns 0 or the block size, and a reset brings the
// engine back to normal.
TEST(Engine, MisuseOfBlockSizesAndPointersStaysDefined)
{
    constexpr float rate = 11025.0f;
    constexpr int block = 256;
    constexpr int hugeBlock = 100000;
    EngineHandle e(block, rate, 2);
    ASSERT_EQ(e.status, 0);
    const Audio in = twoSines(2, 8192, rate);
    std::vector<float> left(hugeBlock);
    std::vector<float> right(hugeBlock);
    float* outPointers[] = {left.data(), right.data()};
    auto feed = [&](int n)
    {
        Audio temporary{in[0], in[1]};
        const float* inPointers[] = {temporary[0].data(), temporary[1].data()};
        return e->process(inPointers, n, outPointers);
    };

    // Far more in than out, long enough to fill both buffers.
    for (int call = 0; call < 40; ++call)
    {
        const int n = feed(8192);
        ASSERT_TRUE(n == 0 || n == block) << n;
    }
    // Blocks the output buffer can never hold, and empty or negative ones.
    for (const int size : {hugeBlock, 0, -5})
    {
        e->setBlockSize(size);
        EXPECT_EQ(feed(512), 0) << size;
    }
    e->setBlockSize(block);
    EXPECT_EQ(e->process(nullptr, block, outPointers) % block, 0);
    EXPECT_EQ(feed(-3) % block, 0);
    const float* partial[] = {in[0].data(), nullptr};
    EXPECT_EQ(e->process(partial, block, outPointers) % block, 0);
    EXPECT_EQ(e->process(partial, block, nullptr), 0);
    e->getPitchClassDisplay(nullptr);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return std::isfinite(v); }));

    ASSERT_EQ(e->reset(), 0);
    const Audio again = twoSines(2, samples(1.0, rate), rate);
    const Processed r = run(*e, again, block);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT(delayedError(r.out[ch], again[ch], e->getLatency(), samples(settleSeconds, rate)), identityRms);
}
} // namespace
