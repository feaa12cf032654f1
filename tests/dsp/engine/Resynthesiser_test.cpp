#include "dsp/engine/Resynthesiser.h"

#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"
#include "tests/dsp/engine/TestSignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{
using Audio = std::vector<std::vector<float>>; // per channel

// The normalisation leaves out the newest frame's own window square: a gain ripple of at most
// 0.7 % (w(H)^2 / 2.98 for Hann at H = N/8), about 0.3 % RMS, plus single-precision FFT noise.
constexpr double resynthesisIdentityRms = 0.01;
// Sum of seven squares in single precision against the same sum of the exact Hann in double.
constexpr double normRelative = 1e-5;
// Over 40 000 samples of a clean tone, zero crossings resolve far below this.
constexpr double resynthesisCents = 3.0;
// Float spectra of magnitude ~100 after an interpolation, a rotation and a phase assignment.
constexpr double shiftRelative = 1e-5;
constexpr double shiftRadians = 1e-4;

struct Config
{
    float sampleRate;
    int fftSize;
    int hopSize;
    int channels;
};

constexpr Config small{11025.0f, 2048, 256, 1};
constexpr Config standard{44100.0f, 4096, 512, 1};

// The analyser's view of one frame: the Hann-windowed FFT of N samples per channel with its time
// origin moved to the frame centre by (cos kP, sin kP), P = (N - 1) / 2 * 2pi / N.
class CentredSpectrum
{
public:
    explicit CentredSpectrum(int fftSizeIn) : fftSize(fftSizeIn), packed(static_cast<std::size_t>(fftSizeIn))
    {
        if (tvrfTable().createFft(fft, fftSize, 1, 2) != 0 || fft == nullptr)
            throw std::runtime_error("no FFT");
        const int bins = fftSize / 2 + 1;
        rotation.resize(bins);
        const float p = static_cast<float>(fftSize - 1) * 0.5f * 6.2831855f / static_cast<float>(fftSize);
        for (int k = 0; k < bins; ++k)
        {
            const float kp = static_cast<float>(k) * p;
            *rotation.element(k).re = std::cos(kp);
            *rotation.element(k).im = std::sin(kp);
        }
    }
    ~CentredSpectrum() { tvrfTable().destroyFft(fft); }
    CentredSpectrum(const CentredSpectrum&) = delete;
    CentredSpectrum& operator=(const CentredSpectrum&) = delete;

    void analyse(const float* x, ComplexVector& spectrum)
    {
        fft->forward(packed.data(), x);
        spectrum.fromPacked(packed.data());
        spectrum.multiply(rotation);
    }

private:
    int fftSize;
    std::vector<float> packed;
    CtvrfFFT_If* fft = nullptr;
    ComplexVector rotation;
};

// Input samples that frames 0 .. frames - 1, a hop apart, cover.
int samplesFor(int frames, const Config& c)
{
    return (frames - 1) * c.hopSize + c.fftSize;
}

// One peak whose region is every bin.
struct WholePeak
{
    int bin = 100;
    float hz = 0.0f;
    int state = peakStateSteady;
    float ratio = 1.0f;
    float gain = 1.0f;
};

// A resynthesiser with a frame pool run like the engine runs it: frames built from audio a hop
// apart, every frame that leaves the ring goes back to the pool, the hops are collected.
class Bench
{
public:
    explicit Bench(const Config& c)
        : cfg(c),
          analysis(c.fftSize),
          hops(new Vector<float>[c.channels]),
          output(c.channels)
    {
        if (!synth.init(c.sampleRate, c.fftSize, c.hopSize, c.channels, 300.0f))
            throw std::runtime_error("no resynthesiser");
        for (int i = 0; i <= synth.getRingSize(); ++i)
        {
            pool.push_back(std::make_unique<AnalysisFrame>());
            pool.back()->init(c.fftSize, c.fftSize / 4, c.channels);
            freeFrames.push_back(pool.back().get());
        }
        for (int ch = 0; ch < c.channels; ++ch)
            hops[ch].allocate(c.hopSize);
    }

    // Frame j of audio (samples jH .. jH + N - 1) with one whole peak.
    AnalysisFrame& frame(const Audio& audio, int j, const WholePeak& peak)
    {
        if (freeFrames.empty())
            throw std::runtime_error("pool exhausted");
        AnalysisFrame& f = *freeFrames.back();
        freeFrames.pop_back();
        for (int ch = 0; ch < cfg.channels; ++ch)
            analysis.analyse(audio[static_cast<std::size_t>(ch)].data() + static_cast<std::ptrdiff_t>(j) * cfg.hopSize,
                             f.spectra[ch]);
        f.frequency.fill(peak.hz);
        f.peaks.clear();
        SpectralPeak p;
        p.start = 0;
        p.bin = peak.bin;
        p.end = cfg.fftSize / 2;
        p.frequency = peak.hz;
        p.state = peak.state;
        p.ratio = peak.ratio;
        p.gain = peak.gain;
        f.peaks.push_back(p);
        return f;
    }

    void run(AnalysisFrame* f)
    {
        if (AnalysisFrame* leaving = synth.synthesize(f, hops.get()))
            freeFrames.push_back(leaving);
        for (int ch = 0; ch < cfg.channels; ++ch)
            output[static_cast<std::size_t>(ch)].insert(output[static_cast<std::size_t>(ch)].end(), hops[ch].getData(),
                                                        hops[ch].getData() + cfg.hopSize);
    }

    // Runs N/H - 1 silent steady frames and returns channel 0's last N/H hops: everything the frame
    // synthesised last put into the overlap-add, which its own first hop shows only faintly.
    std::vector<float> lastFrameWhole()
    {
        const int hopsPerFrame = cfg.fftSize / cfg.hopSize;
        const Audio silence(static_cast<std::size_t>(cfg.channels),
                            std::vector<float>(static_cast<std::size_t>(samplesFor(hopsPerFrame, cfg)), 0.0f));
        for (int j = 0; j + 1 < hopsPerFrame; ++j)
            run(&frame(silence, j, {.bin = 10, .hz = 100.0f}));
        return {output[0].end() - hopsPerFrame * cfg.hopSize, output[0].end()};
    }

    Config cfg;
    Resynthesiser synth;
    CentredSpectrum analysis;
    std::vector<std::unique_ptr<AnalysisFrame>> pool;
    std::vector<AnalysisFrame*> freeFrames;
    std::unique_ptr<Vector<float>[]> hops;
    Audio output;
};

// x preceded by N/2 zeros, as the engine's input buffer starts; frame j then covers input samples
// jH - N/2 .. jH + N/2 - 1, and an output delayed by N/2 lines up with this padded signal.
std::vector<float> padded(const std::vector<float>& x, int fftSize)
{
    std::vector<float> p(static_cast<std::size_t>(fftSize / 2), 0.0f);
    p.insert(p.end(), x.begin(), x.end());
    return p;
}

std::vector<float> noise(int n, double rms, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> dist(0.0, rms);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x)
        v = static_cast<float>(dist(rng));
    return x;
}

std::vector<float> sum(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> s(a);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] += b[i];
    return s;
}

double binHz(int k, const Config& c)
{
    return testSignals::binHz(k, c.fftSize, c.sampleRate);
}

// RMS of (y - g x) over RMS of g x, for samples [from, to).
double relativeError(const std::vector<float>& y, const std::vector<float>& x, double g, int from, int to)
{
    double e = 0.0;
    double r = 0.0;
    for (int n = from; n < to; ++n)
    {
        const double want = g * x[static_cast<std::size_t>(n)];
        const double d = y[static_cast<std::size_t>(n)] - want;
        e += d * d;
        r += want * want;
    }
    return std::sqrt(e / r);
}

// Amplitude and phase of the component at hz in x[from .. to), by a Hann-weighted correlation
// (2 / sum w normalises a sine of amplitude A to A).
std::complex<double> tone(const std::vector<float>& x, int from, int to, double hz, double sampleRate)
{
    std::complex<double> acc;
    double weights = 0.0;
    const int n = to - from;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i + 0.5) / n));
        const double t = from + i;
        acc += w * static_cast<double>(x[static_cast<std::size_t>(from + i)]) *
               std::polar(1.0, -2.0 * std::numbers::pi * hz * t / sampleRate);
        weights += w;
    }
    return acc * (2.0 / weights);
}

using testSignals::cents;

TEST(Resynthesiser, RingSizeAndLatencyFollowTheRateAndHop)
{
    struct Case
    {
        Config config;
        int ring;
    };
    // R = ceil(0.3 s / hop) + N/H + 1.
    const Case cases[] = {{{11025.0f, 2048, 256, 1}, 22},  {{22050.0f, 2048, 256, 1}, 35},
                          {{44100.0f, 4096, 512, 2}, 35},  {{48000.0f, 4096, 512, 2}, 38},
                          {{96000.0f, 8192, 1024, 1}, 38}, {{192000.0f, 16384, 2048, 2}, 38}};
    for (const Case& c : cases)
    {
        Resynthesiser r;
        ASSERT_TRUE(r.init(c.config.sampleRate, c.config.fftSize, c.config.hopSize, c.config.channels, 300.0f));
        EXPECT_EQ(r.getRingSize(), c.ring) << c.config.sampleRate;
        EXPECT_EQ(r.latency(), c.config.fftSize / 2);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad
    {
        float sampleRate;
        int fftSize, hopSize, channels;
        float ringMs;
    };
    const Bad bad[] = {{nan, 4096, 512, 1, 300.0f},      {0.0f, 4096, 512, 1, 300.0f},
                       {44100.0f, 3000, 375, 1, 300.0f}, {44100.0f, 4096, 0, 1, 300.0f},
                       {44100.0f, 4096, 512, 0, 300.0f}, {44100.0f, 4096, 512, 1, -1.0f},
                       {44100.0f, 4096, 512, 1, nan}};
    for (const Bad& b : bad)
    {
        Resynthesiser r;
        EXPECT_FALSE(r.init(b.sampleRate, b.fftSize, b.hopSize, b.channels, b.ringMs));
        EXPECT_FALSE(r.isInitialised());
    }
}

TEST(Resynthesiser, NormHoldsTheReciprocalOfTheOtherSevenWindowSquares)
{
    for (const int n : {2048, 4096, 8192})
    {
        const int h = n / 8;
        Resynthesiser r;
        ASSERT_TRUE(r.init(44100.0f, n, h, 1, 300.0f));
        const Vector<float>& norm = r.getNorm();
        ASSERT_EQ(norm.getSize(), n);
        for (int i = 0; i < h; ++i)
        {
            double squares = 0.0;
            for (int k = 1; k <= 7; ++k)
            {
                const double w = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i + k * h + 1) / (n + 1)));
                squares += w * w;
            }
            ASSERT_NEAR(norm[i], 1.0 / squares, normRelative / squares) << n << ", " << i;
        }
    }
}

// src[i] = q(i) + 0i for a quadratic q, so that the interpolation's bin offset u and weight w are
// both visible in the result.
class ResynthesiserShiftRegion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(synth.init(standard.sampleRate, standard.fftSize, standard.hopSize, 2, 300.0f));
        src.reset(new ComplexVector[2]);
        for (int c = 0; c < 2; ++c)
        {
            src[c].resize(bins);
            for (int i = 0; i < bins; ++i)
            {
                *src[c].element(i).re = value(i);
                *src[c].element(i).im = 0.0f;
            }
        }
    }

    static float value(int i) { return static_cast<float>(1 + (i - 60) * (i - 60)); }

    std::complex<double> shifted(int c, int j) const
    {
        const ComplexVector& s = synth.shiftedSpectrum(c);
        return {s.getRe()[2 * j], s.getIm()[2 * j]};
    }

    static double wrap(double phi) { return std::remainder(phi, 2.0 * std::numbers::pi); }

    static constexpr int bins = standard.fftSize / 2 + 1;
    Resynthesiser synth;
    std::unique_ptr<ComplexVector[]> src;
};

TEST_F(ResynthesiserShiftRegion, OneSemitoneUpAtBinHundredShiftsByAboutSixBins)
{
    const double ratio = std::pow(2.0, 1.0 / 12.0);
    SpectralPeak p;
    p.start = 90;
    p.bin = 100;
    p.end = 110;
    p.frequency = static_cast<float>(binHz(100, standard));
    p.ratio = static_cast<float>(ratio);
    p.state = peakStateSteady;
    p.stateChanged = true; // phases advanced as a whole: d * 2pi / N * H
    const Resynthesiser::Span span = synth.shiftRegion(src.get(), p);

    const double d = 100.0 * (ratio - 1.0);
    ASSERT_NEAR(d, 5.95, 0.01);
    const int u = 6;
    const double w = u - d;
    ASSERT_NEAR(w, 0.05, 0.01);
    // From ceil(start - 1 + d) = 95 to floor(end + d) = 115, plus one extrapolated bin on top since
    // the region overshoots bin 115 by 0.95 of a bin.
    EXPECT_EQ(span.first, 95);
    EXPECT_EQ(span.last, 116);
    const double rotation = wrap(d * 2.0 * std::numbers::pi / standard.fftSize * standard.hopSize);
    for (int c = 0; c < 2; ++c)
    {
        for (int j = 95; j <= 115; ++j)
        {
            const double want = (1.0 - w) * value(j - u) + w * value(j - u + 1);
            ASSERT_NEAR(std::abs(shifted(c, j)), want, shiftRelative * want) << c << ", " << j;
            ASSERT_NEAR(wrap(std::arg(shifted(c, j)) - rotation), 0.0, shiftRadians) << c << ", " << j;
        }
        // Magnitude extrapolated from bins 109 and 110 by the fractional part of the lower edge.
        const double t = 95.0 - (89.0 + d);
        const double top = (value(110) - value(109)) * t + value(110);
        EXPECT_NEAR(std::abs(shifted(c, 116)), top, shiftRelative * top) << c;
        EXPECT_NEAR(wrap(std::arg(shifted(c, 116)) - rotation), 0.0, shiftRadians) << c;
    }
}

TEST_F(ResynthesiserShiftRegion, ARegionShiftedBelowBinZeroStartsAtBinZero)
{
    SpectralPeak p;
    p.start = 5;
    p.bin = 10;
    p.end = 15;
    p.frequency = static_cast<float>(binHz(10, standard));
    p.ratio = 0.5f; // d = -5: the lower edge 4 - 5 falls below bin 0
    p.state = peakStateSteady;
    p.stateChanged = true;
    const Resynthesiser::Span span = synth.shiftRegion(src.get(), p);
    EXPECT_EQ(span.first, 0);
    EXPECT_EQ(span.last, 10);
    const double rotation = wrap(-5.0 * 2.0 * std::numbers::pi / standard.fftSize * standard.hopSize);
    for (int j = 0; j <= 10; ++j)
    {
        EXPECT_NEAR(std::abs(shifted(0, j)), value(j + 5), shiftRelative * value(j + 5)) << j;
        EXPECT_NEAR(wrap(std::arg(shifted(0, j)) - rotation), 0.0, shiftRadians) << j;
    }
}

TEST_F(ResynthesiserShiftRegion, PhaseLockingGivesTheRegionOnePhaseAndKeepsTheOtherChannelsOffset)
{
    // Channel 1 leads channel 0 by 0.7 rad at every bin.
    for (int i = 0; i < bins; ++i)
    {
        *src[1].element(i).re = value(i) * std::cos(0.7f);
        *src[1].element(i).im = value(i) * std::sin(0.7f);
    }
    SpectralPeak p;
    p.start = 90;
    p.bin = 100;
    p.end = 110;
    p.frequency = static_cast<float>(binHz(100, standard));
    p.ratio = 1.25f;
    p.state = peakStateSteady; // not just changed: phase locked to the previous output (all 0 so far)
    const Resynthesiser::Span span = synth.shiftRegion(src.get(), p);
    ASSERT_LE(span.first, span.last);
    const double theta = wrap(standard.hopSize * (1.25 * p.frequency / standard.sampleRate) * 2.0 * std::numbers::pi);
    for (int j = span.first; j <= span.last; ++j)
    {
        EXPECT_NEAR(wrap(std::arg(shifted(0, j)) - theta), 0.0, shiftRadians) << j;
        EXPECT_NEAR(wrap(std::arg(shifted(1, j)) - theta - 0.7), 0.0, shiftRadians) << j;
        EXPECT_NEAR(std::abs(shifted(1, j)), std::abs(shifted(0, j)), shiftRelative * std::abs(shifted(0, j))) << j;
    }
}

struct ResynthesisIdentityCase
{
    Config config;
    float gain;
};

class SteadyIdentity : public ::testing::TestWithParam<ResynthesisIdentityCase>
{
};

TEST_P(SteadyIdentity, UnshiftedFramesGiveTheInputDelayedByHalfAFrame)
{
    const Config c = GetParam().config;
    const float gain = GetParam().gain;
    constexpr int frames = 48;
    const int n = samplesFor(frames, c);
    Audio input;
    for (int ch = 0; ch < c.channels; ++ch)
    {
        const std::vector<float> x = sum(
            testSignals::sumOfSines(
                n, c.sampleRate, {{220.5 + 37.0 * ch, 0.4, 0.3}, {1234.5, 0.2, 1.0 + ch}, {0.29 * c.sampleRate, 0.1}}),
            noise(n, 0.05, 7u + static_cast<unsigned>(ch)));
        input.push_back(padded(x, c.fftSize));
    }
    Bench bench(c);
    for (int j = 0; j < frames; ++j)
        bench.run(&bench.frame(input, j, {.bin = 10, .hz = static_cast<float>(binHz(10, c)), .gain = gain}));

    EXPECT_EQ(bench.synth.latency(), c.fftSize / 2);
    // From the first hop that all eight overlapping frames reach.
    const int from = c.fftSize;
    const int to = frames * c.hopSize;
    for (int ch = 0; ch < c.channels; ++ch)
        EXPECT_LT(relativeError(bench.output[static_cast<std::size_t>(ch)], input[static_cast<std::size_t>(ch)], gain,
                                from, to),
                  resynthesisIdentityRms)
            << ch;
}

INSTANTIATE_TEST_SUITE_P(Resynthesiser, SteadyIdentity,
                         ::testing::Values(ResynthesisIdentityCase{{44100.0f, 4096, 512, 1}, 1.0f},
                                           ResynthesisIdentityCase{{44100.0f, 4096, 512, 2}, 1.0f},
                                           ResynthesisIdentityCase{{48000.0f, 4096, 512, 2}, 0.5f},
                                           ResynthesisIdentityCase{{11025.0f, 2048, 256, 1}, 1.0f}));

// A hop sums only the frames that overlap it: the frames before them leave no trace in it, at hops
// that divide the frame and at hops that do not, up to more than half a frame.
TEST(Resynthesiser, AHopHoldsNothingOfTheFramesBeforeTheOnesOverlappingIt)
{
    for (const int hop : {32, 128, 160, 192})
    {
        const Config c{11025.0f, 256, hop, 2};
        const int overlapping = (c.fftSize + hop - 1) / hop;
        const int earlierFrames = 5;
        const int frames = overlapping + 3;
        const WholePeak peak{.bin = 10, .hz = static_cast<float>(binHz(10, c))};
        const Audio earlier{noise(samplesFor(earlierFrames, c), 0.3, 3u), noise(samplesFor(earlierFrames, c), 0.3, 4u)};
        const Audio later{noise(samplesFor(frames, c), 0.3, 5u), noise(samplesFor(frames, c), 0.3, 6u)};
        Bench fresh(c);
        Bench used(c);
        for (int j = 0; j < earlierFrames; ++j)
            used.run(&used.frame(earlier, j, peak));
        for (int j = 0; j < frames; ++j)
        {
            fresh.run(&fresh.frame(later, j, peak));
            used.run(&used.frame(later, j, peak));
        }
        // From the hop of the first frame that only later frames overlap.
        const std::size_t from = static_cast<std::size_t>((overlapping - 1) * hop);
        const std::size_t skipped = static_cast<std::size_t>(earlierFrames * hop);
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            const std::vector<float>& a = fresh.output[ch];
            const std::vector<float>& b = used.output[ch];
            ASSERT_EQ(a.size() + skipped, b.size());
            EXPECT_TRUE(
                std::any_of(a.begin() + static_cast<std::ptrdiff_t>(from), a.end(), [](float v) { return v != 0.0f; }))
                << "hop " << hop;
            EXPECT_EQ(std::memcmp(a.data() + from, b.data() + skipped + from, (a.size() - from) * sizeof(float)), 0)
                << "hop " << hop << ", channel " << ch;
        }
    }
}

struct PitchCase
{
    int bin;
    double ratio;
};

class SteadyShift : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(SteadyShift, ASineAtABinComesOutAtRatioTimesItsFrequency)
{
    const Config c{44100.0f, 4096, 512, 2};
    const double hz = binHz(GetParam().bin, c);
    const double ratio = GetParam().ratio;
    constexpr int frames = 100;
    constexpr double sidePhase = 1.0;
    const int n = samplesFor(frames, c);
    const Audio input{padded(testSignals::sumOfSines(n, c.sampleRate, {{hz, 0.5}}), c.fftSize),
                      padded(testSignals::sumOfSines(n, c.sampleRate, {{hz, 0.25, sidePhase}}), c.fftSize)};
    Bench bench(c);
    const WholePeak peak{.bin = GetParam().bin, .hz = static_cast<float>(hz), .ratio = static_cast<float>(ratio)};
    for (int j = 0; j < frames; ++j)
        bench.run(&bench.frame(input, j, peak));

    const int from = 2 * c.fftSize;
    const int to = frames * c.hopSize;
    const std::vector<float>& left = bench.output[0];
    const double measured = testSignals::zeroCrossingFrequency(left.data() + from, to - from, c.sampleRate);
    EXPECT_NEAR(cents(measured, ratio * hz), 0.0, resynthesisCents) << measured;
    const double measuredRight =
        testSignals::zeroCrossingFrequency(bench.output[1].data() + from, to - from, c.sampleRate);
    EXPECT_NEAR(cents(measuredRight, ratio * hz), 0.0, resynthesisCents) << measuredRight;

    // The second channel keeps its level and phase relative to the first.
    const std::complex<double> l = tone(left, from, to, ratio * hz, c.sampleRate);
    const std::complex<double> r = tone(bench.output[1], from, to, ratio * hz, c.sampleRate);
    EXPECT_NEAR(std::abs(r / l), 0.5, 0.02);
    EXPECT_NEAR(std::remainder(std::arg(r / l) - sidePhase, 2.0 * std::numbers::pi), 0.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Resynthesiser, SteadyShift,
                         ::testing::Values(PitchCase{100, std::pow(2.0, 1.0 / 12.0)},
                                           PitchCase{100, std::pow(2.0, -5.0 / 12.0)},
                                           PitchCase{37, std::pow(2.0, 7.0 / 12.0)},
                                           PitchCase{240, std::pow(2.0, -12.0 / 12.0)}));

// Frames of unrelated noise, so that any frame's own region differs from every other frame's.
Audio noiseAudio(const Config& c, int frames)
{
    return {noise(samplesFor(frames, c), 0.3, 11u)};
}

// Runs a sequence of peak states through a bench, every frame from the same noise.
std::vector<float> lastFrameOf(const Config& c, const Audio& audio, const std::vector<int>& states)
{
    Bench bench(c);
    for (std::size_t j = 0; j < states.size(); ++j)
        bench.run(&bench.frame(audio, static_cast<int>(j), {.bin = 10, .hz = 100.0f, .state = states[j]}));
    return bench.lastFrameWhole();
}

TEST(Resynthesiser, AgesCountModuloTheRing)
{
    const Config c = small;
    const int ringSize = Bench(c).synth.getRingSize();
    constexpr int lastSteady = 5;
    const int frames = lastSteady + ringSize + 1;
    const Audio audio = noiseAudio(c, frames);
    // Steady up to frame 5 (slot 5), then in attack: frame j is rebuilt from frame 5, also once the
    // slots wrap round to 0 .. 4 (age j - 5), until frame R + 5 lands in slot 5 again, where the
    // age is 0 and the region passes as it is.
    std::vector<int> attackAtR(static_cast<std::size_t>(frames), peakStateAttack);
    std::fill_n(attackAtR.begin(), lastSteady + 1, peakStateSteady);
    std::vector<int> steadyAtR = attackAtR;
    steadyAtR.back() = peakStateSteady;
    EXPECT_EQ(lastFrameOf(c, audio, attackAtR), lastFrameOf(c, audio, steadyAtR));

    // One frame earlier, in slot 4 (age R - 1, not -1), the region is rebuilt, not passed.
    std::vector<int> attackBefore(attackAtR.begin(), attackAtR.end() - 1);
    std::vector<int> steadyBefore = attackBefore;
    steadyBefore.back() = peakStateSteady;
    const std::vector<float> rebuilt = lastFrameOf(c, audio, attackBefore);
    const std::vector<float> passed = lastFrameOf(c, audio, steadyBefore);
    EXPECT_GT(relativeError(rebuilt, passed, 1.0, 0, static_cast<int>(passed.size())), 0.1);

    // The very first frame after init: every bin was last steady in slot 0, its own slot.
    EXPECT_EQ(lastFrameOf(c, audio, {peakStateAttack}), lastFrameOf(c, audio, {peakStateSteady}));
}

TEST(Resynthesiser, AttackRebuildsTheRegionFromItsLastSteadyFrame)
{
    const Config c = standard;
    constexpr int steadyFrames = 12;
    constexpr int attackFrames = 20; // within the ring, so the steady frame is still there
    constexpr int frames = steadyFrames + attackFrames;
    const int n = samplesFor(frames, c);
    const double hz = binHz(100, c);
    const std::vector<float> sine = testSignals::sumOfSines(n, c.sampleRate, {{hz, 0.5}});
    // An onset that the output must not carry: noise from the first attack frame on.
    std::vector<float> burst = noise(n, 0.3, 5u);
    std::fill(burst.begin(), burst.begin() + (steadyFrames - 1) * c.hopSize + c.fftSize / 2, 0.0f);
    const Audio clean{padded(sine, c.fftSize)};
    const Audio onset{padded(sum(sine, burst), c.fftSize)};

    for (const double ratio : {1.0, std::pow(2.0, 2.0 / 12.0)})
    {
        Bench reference(c);
        Bench attacked(c);
        for (int j = 0; j < frames; ++j)
        {
            const WholePeak steady{.bin = 100, .hz = static_cast<float>(hz), .ratio = static_cast<float>(ratio)};
            reference.run(&reference.frame(clean, j, steady));
            if (j < steadyFrames)
            {
                attacked.run(&attacked.frame(clean, j, steady));
                continue;
            }
            AnalysisFrame& f =
                attacked.frame(onset, j, {.bin = 100, .hz = static_cast<float>(hz), .state = peakStateAttack});
            attacked.run(&f);
            EXPECT_EQ(f.peaks[0].ratio, static_cast<float>(ratio)) << "the attack takes the steady peak's ratio";
        }
        const int to = frames * c.hopSize;
        if (ratio == 1.0)
        {
            // The steady sine continues, phase-advanced, as if no onset had come.
            EXPECT_LT(relativeError(attacked.output[0], reference.output[0], 1.0, c.fftSize, to),
                      resynthesisIdentityRms);
        }
        else
        {
            const int from = (steadyFrames + 8) * c.hopSize;
            const double measured =
                testSignals::zeroCrossingFrequency(attacked.output[0].data() + from, to - from, c.sampleRate);
            EXPECT_NEAR(cents(measured, ratio * hz), 0.0, resynthesisCents) << measured;
            EXPECT_NEAR(std::abs(tone(attacked.output[0], from, to, ratio * hz, c.sampleRate)),
                        std::abs(tone(reference.output[0], from, to, ratio * hz, c.sampleRate)), 0.02);
        }
    }
}

TEST(Resynthesiser, ReleaseShiftsOnlyTheSteadyPart)
{
    const Config c = standard;
    constexpr int steadyFrames = 12;
    constexpr int releaseFrames = 30; // within the ring
    constexpr int frames = steadyFrames + releaseFrames;
    const int n = samplesFor(frames, c);
    const double hzA = binHz(100, c);
    const double hzB = binHz(300, c);
    const double ratio = std::pow(2.0, 1.0 / 12.0);
    // B begins inside the first release frame: only A was there while the region was steady.
    std::vector<float> b = testSignals::sumOfSines(n, c.sampleRate, {{hzB, 0.3}});
    const int onsetB = (steadyFrames - 1) * c.hopSize + c.fftSize - c.fftSize / 2;
    std::fill(b.begin(), b.begin() + onsetB, 0.0f);
    const Audio audio{padded(sum(testSignals::sumOfSines(n, c.sampleRate, {{hzA, 0.5}}), b), c.fftSize)};

    Bench bench(c);
    for (int j = 0; j < frames; ++j)
    {
        const int state = j < steadyFrames ? peakStateSteady : peakStateRelease;
        bench.run(&bench.frame(
            audio, j, {.bin = 100, .hz = static_cast<float>(hzA), .state = state, .ratio = static_cast<float>(ratio)}));
    }
    // Frames that hold B whole, and every frame overlapping the output there.
    const int from = (steadyFrames + 16) * c.hopSize;
    const int to = frames * c.hopSize;
    const std::vector<float>& y = bench.output[0];
    // A moved by the ratio (its interpolated lobe loses a little level), A itself gone, B unshifted.
    EXPECT_NEAR(std::abs(tone(y, from, to, ratio * hzA, c.sampleRate)), 0.5, 0.05);
    EXPECT_LT(std::abs(tone(y, from, to, hzA, c.sampleRate)), 0.01);
    EXPECT_NEAR(std::abs(tone(y, from, to, hzB, c.sampleRate)), 0.3, 0.01);
    EXPECT_LT(std::abs(tone(y, from, to, ratio * hzB, c.sampleRate)), 0.01);
}

// A steady region with ratio 1 and gain 1 adds the frame's bins in its peak's turn, as a release
// region with ratio 1 does: where two regions shifted from either side land on it, the three sums
// come out with the same bits whatever the order of the peaks, and also when passed regions overlap
// (in part from either side, or from the same start).
TEST(Resynthesiser, PassedRegionsAddInTheirPeaksTurn)
{
    const Config c{11025.0f, 2048, 256, 2};
    const int bins = c.fftSize / 2 + 1;
    const float binHz = c.sampleRate / static_cast<float>(c.fftSize);
    struct Region
    {
        int start, bin, end;
        float ratio;
    };
    // q1 (shifted up about 5 bins) and q2 (down 6) both land on bins 49 .. 52 of p.
    const Region p{48, 52, 55, 1.0f}, q1{40, 44, 47, 1.12f}, q2{56, 60, 63, 0.9f};
    const Region below{0, 20, 39, 1.0f}, above{64, 100, bins - 1, 1.0f}, overlapping{50, 51, 53, 1.0f},
        sameStart{48, 49, 50, 1.0f}, reachingAbove{60, 62, 66, 1.0f};
    const std::vector<std::vector<Region>> orders = {{p, q1, q2, below, above},
                                                     {q1, p, q2, above, below},
                                                     {q1, q2, p, below, above},
                                                     {below, q2, above, q1, p},
                                                     {p, q1, overlapping, q2, below, above},
                                                     {above, p, q1, sameStart, q2, below},
                                                     {above, p, q1, q2, reachingAbove, below}};
    for (const std::vector<Region>& order : orders)
    {
        Audio out[2];
        for (int run = 0; run < 2; ++run)
        {
            Resynthesiser synth;
            ASSERT_TRUE(synth.init(c.sampleRate, c.fftSize, c.hopSize, c.channels, 300.0f));
            AnalysisFrame f;
            f.init(c.fftSize, c.fftSize / 4, c.channels);
            std::mt19937 random(5u);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            for (int ch = 0; ch < c.channels; ++ch)
            {
                for (int i = 0; i < 2 * bins; ++i)
                    f.spectra[ch].getRe()[i] = value(random);
            }
            f.frequency.fill(0.0f);
            for (const Region& r : order)
            {
                SpectralPeak peak;
                peak.start = r.start;
                peak.bin = r.bin;
                peak.end = r.end;
                peak.frequency = static_cast<float>(r.bin) * binHz;
                peak.ratio = r.ratio;
                peak.state = r.ratio == 1.0f && run == 1 ? peakStateRelease : peakStateSteady;
                f.peaks.push_back(peak);
            }
            Vector<float> hops[2];
            out[run].resize(static_cast<std::size_t>(c.channels));
            for (int ch = 0; ch < c.channels; ++ch)
                hops[ch].allocate(c.hopSize);
            // One frame length of hops, each locking its phases to the output before.
            for (int j = 0; j < c.fftSize / c.hopSize; ++j)
            {
                synth.synthesize(&f, hops);
                for (int ch = 0; ch < c.channels; ++ch)
                    out[run][static_cast<std::size_t>(ch)].insert(out[run][static_cast<std::size_t>(ch)].end(),
                                                                  hops[ch].getData(), hops[ch].getData() + c.hopSize);
            }
        }
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const std::vector<float>& held = out[0][static_cast<std::size_t>(ch)];
            const std::vector<float>& added = out[1][static_cast<std::size_t>(ch)];
            ASSERT_EQ(held.size(), added.size());
            EXPECT_EQ(std::memcmp(held.data(), added.data(), held.size() * sizeof(float)), 0)
                << "order " << &order - orders.data() << ", channel " << ch;
        }
    }
}

TEST(Resynthesiser, AfterAResetARegionWithoutItsSteadyFramePassesUnchanged)
{
    // Steady in slots 0 .. 4, then a reset empties them; the next frame lands in slot 0 and finds its
    // region last steady in slot 4, which holds nothing now.
    const Config c = small;
    const Audio audio = noiseAudio(c, 6);
    struct Case
    {
        int state;
        float ratio;
    };
    for (const Case k : {Case{peakStateAttack, 1.0f}, Case{peakStateAttack, 1.5f}, Case{peakStateRelease, 1.5f}})
    {
        Bench mended(c);
        Bench plain(c);
        for (int j = 0; j < 5; ++j)
        {
            for (Bench* b : {&mended, &plain})
                b->run(&b->frame(audio, j, {.bin = 10, .hz = 100.0f}));
        }
        for (Bench* b : {&mended, &plain})
        {
            b->synth.reset();
            b->freeFrames.clear();
            for (auto& f : b->pool)
                b->freeFrames.push_back(f.get());
        }
        mended.run(&mended.frame(audio, 5, {.bin = 10, .hz = 100.0f, .state = k.state, .ratio = k.ratio}));
        plain.run(&plain.frame(audio, 5, {.bin = 10, .hz = 100.0f}));
        EXPECT_EQ(mended.lastFrameWhole(), plain.lastFrameWhole()) << k.state << ", " << k.ratio;
    }
}

TEST(Resynthesiser, TheLeavingFrameComesBackRingSizeFramesAfterItArrived)
{
    const Config c = small;
    Resynthesiser synth;
    ASSERT_TRUE(synth.init(c.sampleRate, c.fftSize, c.hopSize, 1, 300.0f));
    const int ringSize = synth.getRingSize();
    std::vector<AnalysisFrame> frames(static_cast<std::size_t>(ringSize + 2));
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        frames[i].init(c.fftSize, c.fftSize / 4, 1);
        frames[i].index = 1000 + static_cast<int>(i); // the analyser's slot, not the resynthesiser's
    }
    Vector<float> hop;
    hop.allocate(c.hopSize);

    for (int i = 0; i < ringSize; ++i)
    {
        EXPECT_EQ(synth.synthesize(&frames[static_cast<std::size_t>(i)], &hop), nullptr) << i;
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].synthIndex, i);
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].index, 1000 + i);
    }
    EXPECT_EQ(synth.synthesize(&frames[static_cast<std::size_t>(ringSize)], &hop), &frames[0]);
    EXPECT_EQ(frames[static_cast<std::size_t>(ringSize)].synthIndex, 0);

    // No frame: zeros out, nothing enters, nothing leaves (frame 1 is handed back exactly once).
    hop.fill(1.0f);
    EXPECT_EQ(synth.synthesize(nullptr, &hop), nullptr);
    for (int i = 0; i < c.hopSize; ++i)
        ASSERT_EQ(hop[i], 0.0f) << i;
    EXPECT_EQ(synth.synthesize(&frames[static_cast<std::size_t>(ringSize + 1)], &hop), &frames[1]);

    // A frame sized for another FFT never enters: it comes straight back, with silence.
    AnalysisFrame foreign;
    foreign.init(2 * c.fftSize, c.fftSize / 2, 1);
    hop.fill(1.0f);
    EXPECT_EQ(synth.synthesize(&foreign, &hop), &foreign);
    for (int i = 0; i < c.hopSize; ++i)
        ASSERT_EQ(hop[i], 0.0f) << i;
    EXPECT_EQ(synth.synthesize(&frames[0], &hop), &frames[2]);

    // A reset empties the ring: nothing leaves for the next R frames.
    synth.reset();
    for (int i = 0; i < ringSize; ++i)
        EXPECT_EQ(synth.synthesize(&frames[static_cast<std::size_t>(i)], &hop), nullptr) << i;
    EXPECT_EQ(synth.synthesize(&frames[static_cast<std::size_t>(ringSize)], &hop), &frames[0]);
}

TEST(Resynthesiser, SynthesizeAndResetAllocateNothing)
{
    const Config c{44100.0f, 4096, 512, 2};
    const double hz = binHz(100, c);
    constexpr int frames = 40;
    const int n = samplesFor(frames, c);
    const std::vector<float> x = sum(testSignals::sumOfSines(n, c.sampleRate, {{hz, 0.5}}), noise(n, 0.05, 3u));
    const Audio audio{x, x};
    Bench bench(c);
    // Built beforehand: every path (steady shifted, attack shifted, release, no frame, reset).
    std::vector<AnalysisFrame*> sequence;
    for (int j = 0; j < frames; ++j)
    {
        const int state = j < 10   ? peakStateSteady
                          : j < 20 ? peakStateAttack
                          : j < 30 ? peakStateRelease
                                   : peakStateSteady;
        sequence.push_back(&bench.frame(
            audio, j, {.bin = 100, .hz = static_cast<float>(hz), .state = state, .ratio = 1.2f, .gain = 0.9f}));
        if (bench.freeFrames.empty())
            break;
    }
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        for (AnalysisFrame* f : sequence)
            bench.synth.synthesize(f, bench.hops.get());
        bench.synth.synthesize(nullptr, bench.hops.get());
        bench.synth.reset();
        bench.synth.synthesize(sequence.front(), bench.hops.get());
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace
