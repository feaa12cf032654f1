/*
 * Tests the resampler factory and the three resamplers with sine tones: creation limits, the
 * output count and look-ahead of a first call, the response to tones below and above the new
 * Nyquist rate, independence from block splitting, agreement of the 16-bit resampler with the
 * float one, reset, and the two-sample delay and interpolation of CFastResample. Most float cases
 * go through Stream. It creates one float resampler (quality 5, a 16384-frame block limit, one
 * channel) and joins the outputs of successive process calls, so the comparisons test the state
 * carried from call to call.
 */
#include "dsp/keydetect/CFastResample.h"
#include "dsp/keydetect/CResampleFloat.h"
#include "dsp/keydetect/CResampleInt.h"
#include "dsp/keydetect/ResamplerFactory.h"
#include "dsp/vector/platform/Status.h"
#include "tests/dsp/keydetect/KeySignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
using namespace tvrtKeRoN;
using keySignals::sine;

struct Stream
{
    CResampleBase<float>* resampler = nullptr;
    // Creation runs in the constructor and release in the destructor, so each test gets a fresh
    // resampler and releases it even when an assertion returns early.
    Stream() { EXPECT_EQ(createResampler(resampler, 5, 16384, 1, resampleFloatType, false), 0); }
    ~Stream() { releaseResampler(resampler); }

    // Feeds x in blocks of blockSize and returns every output.
    std::vector<float> run(const std::vector<float>& x, int blockSize, float inRate, float outRate)
    {
        std::vector<float> all;
        // One buffer of 16384 outputs is reused for every call, and each call's output is copied
        // out before the next call overwrites it.
        std::vector<float> out(16384);
        for (size_t start = 0; start < x.size(); start += static_cast<size_t>(blockSize))
        {
            // The last block takes what is left: 1000 samples in blocks of 441 go as 441, 441,
            // 118.
            const int n = static_cast<int>(std::min(x.size() - start, static_cast<size_t>(blockSize)));
            const int made = resampler->process(x.data() + start, out.data(), inRate, outRate, 1, n);
            all.insert(all.end(), out.begin(), out.begin() + made);
        }
        return all;
    }
};

TEST(CreateResampler, RefusesQualityAndTypeOutOfRange)
{
    CResampleBase<float>* floats = nullptr;
    CResampleBase<std::int16_t>* ints = nullptr;
    // Quality 0 and 121 are refused while 120 is accepted below, so 120 is the top of the accepted
    // range. Type 2 is refused, and so is an int type asked for through a float pointer. A refused
    // call leaves the pointer null.
    EXPECT_EQ(createResampler(floats, 0, 1024, 1, resampleFloatType, false), tvrfStatus::invalidArgument);
    EXPECT_EQ(createResampler(floats, 121, 1024, 1, resampleFloatType, false), tvrfStatus::invalidArgument);
    EXPECT_EQ(createResampler(floats, 5, 1024, 1, 2, false), tvrfStatus::invalidArgument);
    EXPECT_EQ(createResampler(floats, 5, 1024, 1, resampleIntType, false), tvrfStatus::invalidArgument);
    EXPECT_EQ(floats, nullptr);
    ASSERT_EQ(createResampler(ints, 120, 1024, 1, resampleIntType, false), 0);
    EXPECT_NE(ints, nullptr);
    // Release sets the pointer back to null.
    EXPECT_EQ(releaseResampler(ints), 0);
    EXPECT_EQ(ints, nullptr);
}

TEST(CResampleFloat, FirstCallHoldsBackTheGrownLookAhead)
{
    Stream stream;
    const auto x = sine(440.0, 44100.0, 1024);
    std::vector<float> out(1024);
    // The predicted output count for the block matches what process then returns on the first
    // call.
    EXPECT_EQ(stream.resampler->getOutputLength(1024, 44100.0f, 8192.0f), 185);
    EXPECT_EQ(stream.resampler->process(x.data(), out.data(), 44100.0f, 8192.0f, 1, 1024), 185);
    // Example: factor = 8192 / 44100 ≈ 0.186 and 6 / 0.186 ≈ 32.3, so 6 / factor + 1 ≈ 33.3,
    // reported as 33. RefusesCallsOutsideItsLimits shows the value is 12 before any accepted call.
    EXPECT_EQ(stream.resampler->getLookAhead(), 33); // 6 / factor + 1
}

// Output k lies at input position k / factor: it is compared with the tone sampled there, scaled by
// the pass-band gain 0.99. A tone a third above the new Nyquist rate is gone.
struct ToneCase
{
    double hz;
    float inRate;
    double expectedGain;
    double tolerance;
};

class ResampledTone : public testing::TestWithParam<ToneCase>
{
};

TEST_P(ResampledTone, FollowsTheIdealResponse)
{
    const auto [hz, inRate, expectedGain, tolerance] = GetParam();
    Stream stream;
    // One second of input at any rate gives about 8192 outputs, hence the check for more than
    // 8000.
    const auto x = sine(hz, inRate, static_cast<int>(inRate)); // one second
    const auto y = stream.run(x, 512, inRate, 8192.0f);
    ASSERT_GT(y.size(), 8000u);
    double worst = 0.0;
    // The first and last 200 outputs are skipped, so the start and end of the stream do not count.
    for (size_t k = 200; k < y.size() - 200; ++k)
    {
        const double ideal = expectedGain * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k) / 8192.0);
        worst = std::max(worst, std::abs(y[k] - ideal));
    }
    EXPECT_LT(worst, tolerance);
}

// Tones below 4096 Hz expect gain 0.99. 5500 Hz and 6000 Hz lie above 4096 × 4 / 3 ≈ 5461 Hz and
// must come out as silence within the tolerance.
INSTANTIATE_TEST_SUITE_P(KeyDetectorRates, ResampledTone,
                         testing::Values(ToneCase{440.0, 44100.0f, 0.99, 0.003},
                                         ToneCase{1000.0, 48000.0f, 0.99, 0.003},
                                         ToneCase{1500.0, 96000.0f, 0.99, 0.005}, ToneCase{200.0, 8192.0f, 0.99, 0.003},
                                         ToneCase{5500.0, 44100.0f, 0.0, 0.01},
                                         ToneCase{6000.0, 48000.0f, 0.0, 0.002}));

TEST(CResampleFloat, BlockSplittingDoesNotChangeTheOutput)
{
    const auto x = sine(523.25, 44100.0, 44100, 0.8);
    Stream whole;
    const auto reference = whole.run(x, 16384, 44100.0f, 8192.0f);
    for (const int blockSize : {64, 441, 512, 4097})
    {
        Stream split;
        const auto y = split.run(x, blockSize, 44100.0f, 8192.0f);
        // A split run may end up to 8 outputs shorter than the single-block run, and only the
        // common length is compared.
        ASSERT_GE(y.size() + 8, reference.size()) << blockSize;
        for (size_t k = 0; k < std::min(y.size(), reference.size()); ++k)
            ASSERT_NEAR(y[k], reference[k], 1e-5f) << "block " << blockSize << " output " << k;
    }
}

TEST(CResampleFloat, RefusesCallsOutsideItsLimits)
{
    Stream stream;
    std::vector<float> x(20000, 0.5f), out(20000);
    // Each refused call returns 0 outputs. The cases are 16385 frames (one over the block limit),
    // 2 channels (the resampler was created with 1), an input rate 257 times the output rate, and
    // a NaN rate.
    EXPECT_EQ(stream.resampler->process(x.data(), out.data(), 44100.0f, 8192.0f, 1, 16385), 0);
    EXPECT_EQ(stream.resampler->process(x.data(), out.data(), 44100.0f, 8192.0f, 2, 100), 0);
    EXPECT_EQ(stream.resampler->process(x.data(), out.data(), 8192.0f * 257.0f, 8192.0f, 1, 100), 0);
    EXPECT_EQ(stream.resampler->process(x.data(), out.data(), NAN, 8192.0f, 1, 100), 0);
    // A look-ahead still at its initial 12 shows that none of the refused calls changed the state.
    EXPECT_EQ(stream.resampler->getLookAhead(), 12); // nothing moved
}

TEST(CResampleInt, MatchesTheFloatResamplerWithinItsPrecision)
{
    const auto x = sine(440.0, 44100.0, 8820, 0.5);
    std::vector<std::int16_t> xi(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        xi[k] = static_cast<std::int16_t>(std::lround(x[k] * 32767.0f));
    CResampleBase<std::int16_t>* ints = nullptr;
    ASSERT_EQ(createResampler(ints, 5, 16384, 1, resampleIntType, false), 0);
    std::vector<std::int16_t> yi(4096);
    const int made = ints->process(xi.data(), yi.data(), 44100.0f, 8192.0f, 1, static_cast<int>(xi.size()));
    releaseResampler(ints);

    Stream stream;
    std::vector<float> y(4096);
    // From the same 8820 input samples, both resamplers must produce the same number of outputs.
    ASSERT_EQ(stream.resampler->process(x.data(), y.data(), 44100.0f, 8192.0f, 1, static_cast<int>(x.size())), made);
    for (int k = 0; k < made; ++k)
        EXPECT_NEAR(yi[static_cast<size_t>(k)] / 32767.0f, y[static_cast<size_t>(k)], 0.002f) << k;
}

TEST(CResampleFloat, ResetReturnsToTheStateAfterInit)
{
    const auto x = sine(700.0, 48000.0, 4800);
    Stream stream;
    const auto first = stream.run(x, 480, 48000.0f, 8192.0f);
    // After reset the output must equal the first run exactly, with no tolerance.
    stream.resampler->reset();
    EXPECT_EQ(stream.run(x, 480, 48000.0f, 8192.0f), first);
}

TEST(CFastResample, StepOneDelaysByTwoSamples)
{
    for (const int kind : {CFastResample::hermite, 0})
    {
        CFastResample fast(1, 256, kind);
        fast.allocate();
        auto x = sine(300.0, 8192.0, 512);
        std::vector<float> y;
        std::vector<float> block(256);
        // Blocks of 100 over 512 samples end with a block of 12, and the delay has to carry across
        // each call.
        for (int start = 0; start < 512; start += 100)
        {
            const int n = std::min(100, 512 - start);
            std::copy_n(x.begin() + start, n, block.begin());
            float* io[1] = {block.data()};
            ASSERT_EQ(fast.outputCount(n, 1.0f), n);
            // Input and output are the same array, so each block is overwritten by its result.
            ASSERT_EQ(fast.process(io, n, io, 1.0f), n); // in place
            y.insert(y.end(), block.begin(), block.begin() + n);
        }
        EXPECT_EQ(y[0], 0.0f);
        EXPECT_EQ(y[1], 0.0f);
        for (size_t k = 2; k < y.size(); ++k)
            ASSERT_FLOAT_EQ(y[k], x[k - 2]) << kind << " at " << k;
    }
}

TEST(CFastResample, InterpolatesATone)
{
    CFastResample fast(1, 8192, CFastResample::hermite);
    fast.allocate();
    const double step = 44100.0 / 8192.0;
    auto x = sine(200.0, 44100.0, 8192);
    std::vector<float> y(2000);
    float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    const int made = fast.process(in, 8192, out, static_cast<float>(step));
    // 8192 inputs at step ≈ 5.383 give about 1522 outputs.
    EXPECT_NEAR(made, 8192 / step, 1.0);
    for (int k = 1; k < made; ++k)
    {
        // Output k lies at input position k × step minus the two-sample delay, with step rounded
        // to float as process receives it. Output 0 would lie at −2, before the input, which is
        // why k starts at 1.
        const double position = k * static_cast<double>(static_cast<float>(step)) - 2.0;
        EXPECT_NEAR(y[static_cast<size_t>(k)], std::sin(2.0 * std::numbers::pi * 200.0 * position / 44100.0), 1e-3)
            << k;
    }
}
} // namespace
