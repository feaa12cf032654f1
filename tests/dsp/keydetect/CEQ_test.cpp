/*
 * Checks CEQ filters against expected magnitudes by running a sine through the filter and
 * measuring the tone amplitude that comes out. The high-pass is compared with the analytic
 * Butterworth response, constant input must decay, a corner too low for the band switches to
 * bypass, and planar and interleaved layouts must agree. Shelves and a peak at 0 dB must pass the
 * tone unchanged, and a +6 dB peak must give the matching linear gain. Each test follows create,
 * setParams, process, release, and a second release is refused.
 */
#include "dsp/keydetect/CEQ.h"

#include "dsp/vector/platform/Status.h"
#include "tests/dsp/keydetect/KeySignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using tvrtKeRoN::CEQ;

// Used both for the reference curves and as the rate passed to create.
constexpr double rate = 8192.0;

// |H| of a second-order Butterworth high-pass at fc, mapped by the bilinear transform (prewarped so
// that the corner stays at fc): 1 / sqrt(1 + (tan(pi fc / fs) / tan(pi f / fs))^4).
double butterworthHighPass(double f, double fc)
{
    const double ratio = std::tan(std::numbers::pi * fc / rate) / std::tan(std::numbers::pi * f / rate);
    return 1.0 / std::sqrt(1.0 + std::pow(ratio, 4.0));
}

double measuredGain(CEQ& eq, double hz)
{
    // Eight seconds of sine, 65536 samples, are filtered in place because the same pointer is
    // passed as input and output.
    auto x = keySignals::sine(hz, rate, 8 * 8192);
    eq.processInterleaved(x.data(), x.data(), static_cast<int>(x.size()));
    return keySignals::toneAmplitude(x, hz, rate, 4 * 8192);
}

TEST(CEQ, HighPassAt75HzFollowsTheButterworthResponse)
{
    for (const double hz : {30.0, 75.0, 150.0, 1000.0, 3000.0})
    {
        CEQ* eq = nullptr;
        // create takes the rate, the channel count and the filter type, and returns 0 on success.
        ASSERT_EQ(CEQ::create(eq, 8192, 1, CEQ::highPass), 0);
        // The second argument is a gain in dB, as the 6 dB peak test below shows.
        eq->setParams(75.0f, 0.0f, 1.0f);
        EXPECT_NEAR(measuredGain(*eq, hz), butterworthHighPass(hz, 75.0), 2e-3) << hz;
        CEQ::release(eq);
    }
    EXPECT_NEAR(20.0 * std::log10(butterworthHighPass(75.0, 75.0)), -3.01, 0.01);
}

TEST(CEQ, ConstantInputDecaysToZero)
{
    CEQ* eq = nullptr;
    CEQ::create(eq, 8192, 1, CEQ::highPass);
    eq->setParams(75.0f, 0.0f, 1.0f);
    // A high-pass removes a constant level, so after one second the last sample must be close to
    // zero.
    std::vector<float> x(8192, 0.7f);
    eq->processInterleaved(x.data(), x.data(), 8192);
    EXPECT_LT(std::abs(x.back()), 1e-4f);
    CEQ::release(eq);
}

TEST(CEQ, CornerBelowTheShapeableBandIsBypassed)
{
    CEQ* eq = nullptr;
    CEQ::create(eq, 8192, 2, CEQ::highPass);
    // 40 / 8192 is about 0.0049 of the rate, which the filter treats as a bypass: its output
    // equals its input and getParams reports 0 Hz.
    eq->setParams(40.0f, 0.0f, 1.0f); // 0.0049 of the rate
    const auto x = keySignals::sine(20.0, rate, 2048);
    std::vector<float> y(x.size());
    // 1024 frames of two channels use all 2048 interleaved samples.
    eq->processInterleaved(x.data(), y.data(), 1024);
    EXPECT_EQ(x, y);
    EXPECT_TRUE(eq->isBypassed());
    float hz = -1.0f;
    // Null pointers skip the outputs that are not wanted.
    eq->getParams(&hz, nullptr, nullptr);
    EXPECT_EQ(hz, 0.0f);
    CEQ::release(eq);
}

TEST(CEQ, PlanarAndInterleavedChannelsAreFilteredApart)
{
    CEQ* planar = nullptr;
    CEQ* interleaved = nullptr;
    CEQ::create(planar, 8192, 2, CEQ::lowPass);
    CEQ::create(interleaved, 8192, 2, CEQ::lowPass);
    planar->setParams(500.0f, 0.0f, 1.0f);
    interleaved->setParams(500.0f, 0.0f, 1.0f);
    auto left = keySignals::sine(300.0, rate, 512);
    auto right = keySignals::sine(2000.0, rate, 512);
    std::vector<float> both(1024);
    for (size_t k = 0; k < 512; ++k)
    {
        both[2 * k] = left[k];
        both[2 * k + 1] = right[k];
    }
    // The same buffers serve as input and output, so each channel is filtered in place.
    float* channels[2] = {left.data(), right.data()};
    planar->processPlanar(channels, channels, 512);
    interleaved->processInterleaved(both.data(), both.data(), 512);
    for (size_t k = 0; k < 512; ++k)
    {
        // Agreement to within 1e-6 shows that each interleaved channel keeps its own filter state.
        EXPECT_NEAR(both[2 * k], left[k], 1e-6f);
        EXPECT_NEAR(both[2 * k + 1], right[k], 1e-6f);
    }
    CEQ::release(planar);
    CEQ::release(interleaved);
}

TEST(CEQ, ShelvesAndPeaksAtZeroDecibelsPassUnchanged)
{
    for (const int type : {CEQ::lowShelf, CEQ::highShelf, CEQ::peaking})
    {
        CEQ* eq = nullptr;
        CEQ::create(eq, 8192, 1, type);
        eq->setParams(600.0f, 0.0f, 1.0f);
        EXPECT_NEAR(measuredGain(*eq, 600.0), 1.0, 1e-3) << type;
        CEQ::release(eq);
    }
    CEQ* peak = nullptr;
    CEQ::create(peak, 8192, 1, CEQ::peaking);
    peak->setParams(600.0f, 6.0f, 1.0f);
    // 6 dB corresponds to a linear gain of 10^0.3, about 1.995.
    EXPECT_NEAR(measuredGain(*peak, 600.0), std::pow(10.0, 6.0 / 20.0), 1e-2);
    CEQ::release(peak);
    // A second release of the same pointer reports invalidArgument.
    EXPECT_EQ(CEQ::release(peak), tvrfStatus::invalidArgument);
}
} // namespace
