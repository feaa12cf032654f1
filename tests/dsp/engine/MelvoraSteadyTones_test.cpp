#include "dsp/engine/Melvora.h"

#include "tests/dsp/engine/EngineRun.h"
#include "tests/dsp/engine/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// Steady tones through the whole engine, over the noise floors real recordings carry, measured by
// estimators independent of the engine (TestSignals.h).
namespace
{
using engineRun::Audio;
using engineRun::EngineHandle;
using engineRun::run;

constexpr float rate = 44100.0f;
constexpr int block = 1024;
constexpr int latency = 6656; // at 44100 Hz
constexpr int analysisSize = 4096;
constexpr int analysisHop = 512;
// Output from here on has left the start behind (first frames in release, tracks forming).
constexpr int settle = latency + 13230; // + 0.3 s

enum class Floor
{
    none, // float arithmetic alone
    quantised16,
    noise80dB, // white noise at -80 dBFS RMS, then 16-bit quantisation
};

std::string floorName(Floor floor)
{
    switch (floor)
    {
    case Floor::none:
        return "float";
    case Floor::quantised16:
        return "16-bit";
    case Floor::noise80dB:
        return "16-bit with noise at -80 dBFS";
    }
    return "";
}

constexpr Floor floors[] = {Floor::none, Floor::quantised16, Floor::noise80dB};

std::vector<float> withFloor(std::vector<float> x, Floor floor)
{
    if (floor == Floor::noise80dB)
        testSignals::addWhiteNoise(x, 1e-4, 1212u);
    if (floor != Floor::none)
        for (float& v : x)
            v = std::round(v * 32768.0f) / 32768.0f;
    return x;
}

using testSignals::cents;

// Equal-tempered note n semitones above A4 = 440 Hz.
double note(int n)
{
    return 440.0 * std::pow(2.0, n / 12.0);
}

struct SteadySine
{
    const char* name;
    double inputHz;
    double targetHz;
    float sensitivity;
};

void PrintTo(const SteadySine& c, std::ostream* os)
{
    *os << c.name;
}

class SteadySineAboveTheCandidates : public testing::TestWithParam<SteadySine>
{
};

// Sines above the top of the fundamental search (1000 Hz) at PitchCorrect 100 % and Smoothing 0
// reach the note they lie in, or stay where they are above every note region (3000 Hz), and stay
// there: a noise peak far below such a sine must never impose its own jittering frequency on it.
// Measured every 10 ms over 4096-sample windows: the median within 1 cent, the spread below 2 cents;
// and at least 40 dB of the energy in the main peak, what lies within 2 % (34 cents) of the target.
TEST_P(SteadySineAboveTheCandidates, ComesOutSteadyAtItsTarget)
{
    const SteadySine& c = GetParam();
    constexpr int track = 4096;
    constexpr int step = 441;       // 10 ms
    constexpr int measured = 26460; // 0.6 s
    const double lo = c.targetHz * 0.98;
    const double hi = c.targetHz * 1.02;
    const std::vector<float> sine = testSignals::sumOfSines(settle + measured, rate, {{c.inputHz, 0.5}});

    for (const Floor floor : floors)
    {
        SCOPED_TRACE(floorName(floor));
        EngineHandle e(block, rate, 1);
        ASSERT_EQ(e.status, 0);
        ASSERT_EQ(e->setPitchCorrect(1.0f), 0);
        ASSERT_EQ(e->setSmoothing(0.0f), 0);
        ASSERT_EQ(e->setSensitivity(c.sensitivity), 0);
        const std::vector<float> out = run(*e, Audio{withFloor(sine, floor)}, block).out[0];
        ASSERT_GE(static_cast<int>(out.size()), settle + measured - block);
        const float* steady = out.data() + settle;
        const int length = static_cast<int>(out.size()) - settle;

        std::vector<double> offsets;
        for (int start = 0; start + track <= length; start += step)
            offsets.push_back(cents(testSignals::peakFrequency(steady + start, track, rate, lo, hi), c.targetHz));
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
        const double median = offsets[offsets.size() / 2];
        EXPECT_NEAR(median, 0.0, 1.0) << "cents from " << c.targetHz << " Hz";
        EXPECT_LT(*high - *low, 2.0) << "spread of the 10 ms track, cents";
        EXPECT_GE(testSignals::bandEnergyDb(steady, 16384, rate, {c.targetHz}, c.targetHz * 0.02), 40.0)
            << "dB of the energy in the main peak";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, SteadySineAboveTheCandidates,
    testing::Values(SteadySine{"F6Minus28Cents", note(20) * std::pow(2.0, -28 / 1200.0), note(20), 0.25f},
                    SteadySine{"F6", note(20), note(20), 0.25f},
                    SteadySine{"D6Plus25Cents", note(17) * std::pow(2.0, 25 / 1200.0), note(17), 0.25f},
                    SteadySine{"B6Plus25Cents", note(26) * std::pow(2.0, 25 / 1200.0), note(26), 0.25f},
                    SteadySine{"E7Minus25Cents", note(31) * std::pow(2.0, -25 / 1200.0), note(31), 0.25f},
                    SteadySine{"AboveEveryRegionSensitivity0", 3200.0, 3200.0, 0.0f},
                    SteadySine{"AboveEveryRegionSensitivity25", 3200.0, 3200.0, 0.25f},
                    SteadySine{"AboveEveryRegionSensitivity50", 3200.0, 3200.0, 0.5f},
                    SteadySine{"AboveEveryRegionSensitivity100", 3200.0, 3200.0, 1.0f}),
    [](const testing::TestParamInfo<SteadySine>& info) { return std::string(info.param.name); });

// What the engine's path gives a steady input whose peaks all keep ratio 1 and gain 1: the input,
// delayed, times the overlap-add ripple. Output sample t of a hop carries the Hann-squared
// contributions of the eight frames over it, divided by those of all but the newest frame; the
// window is 0.5 (1 - cos(2 pi (i + 1) / (N + 1))), and input sample t sits at t mod H in its hop
// (the input starts after N/2 = 4H zeros).
std::vector<float> identityPath(const std::vector<float>& in, int outputLength)
{
    auto window = [](int i) { return 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i + 1) / (analysisSize + 1))); };
    std::vector<double> ripple(analysisHop);
    for (int i = 0; i < analysisHop; ++i)
    {
        double older = 0.0;
        for (int k = 1; k < analysisSize / analysisHop; ++k)
            older += window(i + k * analysisHop) * window(i + k * analysisHop);
        ripple[static_cast<std::size_t>(i)] = (older + window(i) * window(i)) / older;
    }
    std::vector<float> out(static_cast<std::size_t>(outputLength), 0.0f);
    for (int t = latency; t < outputLength; ++t)
        out[static_cast<std::size_t>(t)] = static_cast<float>(
            in[static_cast<std::size_t>(t - latency)] * ripple[static_cast<std::size_t>((t - latency) % analysisHop)]);
    return out;
}

// Harmonic-to-noise ratio of a steady stretch: the energy within 20 Hz of each partial against
// the rest (which holds the ripple's sidebands 86 Hz from each partial).
double harmonicToNoiseDb(const float* x, double f0, int partials)
{
    std::vector<double> centres;
    for (int h = 1; h <= partials; ++h)
        centres.push_back(f0 * h);
    return testSignals::bandEnergyDb(x, 16384, rate, centres, 20.0);
}

struct SteadyHarmonicCase
{
    double f0;
    float transients;
};

void PrintTo(const SteadyHarmonicCase& c, std::ostream* os)
{
    *os << c.f0 << " Hz at Transients " << c.transients;
}

class SteadyHarmonicTone : public testing::TestWithParam<SteadyHarmonicCase>
{
};

// A steady harmonic tone at PitchCorrect 0 has no transient: the regions of noise and side lobes
// far below it must not vote it into attack and release, whose release gain (-9 dB at
// Transients 0, +9 dB at 150) would modulate it.
TEST_P(SteadyHarmonicTone, KeepsTheHarmonicToNoiseRatioOfTheIdentityPath)
{
    const SteadyHarmonicCase& c = GetParam();
    constexpr int partials = 8;
    constexpr int length = settle + 16384 + block;
    const std::vector<float> tone =
        testSignals::sumOfSines(length, rate, testSignals::harmonics(c.f0, 1, partials, [](int h) { return 0.3 / h; }));

    for (const Floor floor : floors)
    {
        SCOPED_TRACE(floorName(floor));
        const std::vector<float> in = withFloor(tone, floor);
        EngineHandle e(block, rate, 1);
        ASSERT_EQ(e.status, 0);
        ASSERT_EQ(e->setTransients(c.transients), 0);
        const std::vector<float> out = run(*e, Audio{in}, block).out[0];
        ASSERT_GE(static_cast<int>(out.size()), settle + 16384);
        const std::vector<float> identity = identityPath(in, static_cast<int>(out.size()));

        const double expected = harmonicToNoiseDb(identity.data() + settle, c.f0, partials);
        EXPECT_NEAR(harmonicToNoiseDb(out.data() + settle, c.f0, partials), expected, 3.0) << "dB";
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, SteadyHarmonicTone,
                         testing::Values(SteadyHarmonicCase{220.0, 0.0f}, SteadyHarmonicCase{220.0, 1.0f},
                                         SteadyHarmonicCase{220.0, 1.5f}, SteadyHarmonicCase{452.0, 0.0f},
                                         SteadyHarmonicCase{452.0, 1.0f}, SteadyHarmonicCase{452.0, 1.5f},
                                         SteadyHarmonicCase{880.0, 0.0f}, SteadyHarmonicCase{880.0, 1.0f},
                                         SteadyHarmonicCase{880.0, 1.5f}),
                         [](const testing::TestParamInfo<SteadyHarmonicCase>& info)
                         {
                             return std::to_string(static_cast<int>(info.param.f0)) + "HzTransients" +
                                    std::to_string(static_cast<int>(info.param.transients * 100.0f));
                         });
// A tone whose partials follow f0(t) = 220 Hz swung 50 cents either way at 5.5 Hz (phase summed per
// sample in double precision).
std::vector<float> vibratoTone(int n, int partials)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= partials; ++h)
            v += 0.3 / h * std::sin(h * phase);
        x[static_cast<std::size_t>(i)] = static_cast<float>(v);
        const double swing = 0.5 / 12.0 * std::sin(2.0 * std::numbers::pi * 5.5 * i / rate);
        phase += 2.0 * std::numbers::pi * 220.0 * std::pow(2.0, swing) / rate;
    }
    return x;
}

// Below the top of the fundamental search the fundamental's track decides the partials' ratios, as
// before: at PitchCorrect 100 % and Smoothing 0 a 452 Hz tone is pulled to A4 with its partials,
// and a vibrato of 50 cents around A3 is held on A3, over every floor.
TEST(EngineBelowTheTop, TrackedTonesTakeTheirFundamentalsCorrection)
{
    constexpr int measured = 44100;
    const std::vector<float> detuned = testSignals::sumOfSines(
        settle + measured, rate, testSignals::harmonics(452.0, 1, 4, [](int h) { return 0.3 / h; }));
    const std::vector<float> vibrato = vibratoTone(settle + measured, 6);

    for (const Floor floor : floors)
    {
        SCOPED_TRACE(floorName(floor));
        for (const std::vector<float>* tone : {&detuned, &vibrato})
        {
            const bool isVibrato = tone == &vibrato;
            EngineHandle e(block, rate, 1);
            ASSERT_EQ(e.status, 0);
            ASSERT_EQ(e->setPitchCorrect(1.0f), 0);
            ASSERT_EQ(e->setSmoothing(0.0f), 0);
            const std::vector<float> out = run(*e, Audio{withFloor(*tone, floor)}, block).out[0];
            const float* steady = out.data() + settle;
            const int length = static_cast<int>(out.size()) - settle;
            const double f0 = isVibrato ? 220.0 : 440.0;
            for (int h = 1; h <= 3; ++h)
            {
                const double target = f0 * h;
                if (!isVibrato)
                {
                    const double hz = testSignals::peakFrequency(steady, length, rate, target * 0.9, target * 1.1);
                    EXPECT_NEAR(cents(hz, target), 0.0, 2.0) << "partial " << h;
                    continue;
                }
                // Every 10 ms over 46 ms windows; the input swings 50 cents.
                for (int start = 0; start + 2048 <= length; start += 441)
                {
                    const double hz =
                        testSignals::peakFrequency(steady + start, 2048, rate, target * 0.94, target * 1.06);
                    ASSERT_NEAR(cents(hz, target), 0.0, 8.0) << "vibrato, partial " << h << " at " << start;
                }
            }
        }
    }
}

} // namespace
