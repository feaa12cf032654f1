#include "dsp/engine/FrequencyEstimator.h"

#include "dsp/engine/ComplexVector.h"
#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/engine/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace
{
// Float phases near 2 pi carry about 5e-7 rad of rounding, the kernel's phase about 22 bits, and the
// expected advance of a high bin (k pi/4, up to ~3000 rad) rounds to ~1e-4 rad; one radian per hop
// is N / (2 pi H) = 1.27 bins at H = N/8. Measured errors stay below 2e-4 bin (the largest at low
// bins, where the tone's negative-frequency image leaks in).
constexpr double binTolerance = 1e-3;
constexpr int framesToRun = 6;

struct EstimatorTone
{
    double sampleRate;
    int fftSize;
    double bin; // the tone's frequency in bins
};

void PrintTo(const EstimatorTone& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, N " << c.fftSize << ", bin " << c.bin;
}

class FrequencyEstimatorTone : public testing::TestWithParam<EstimatorTone>
{
};

// A stationary sinusoid advances every bin's phase by its own frequency, so every bin of its main
// lobe and first side lobes reads the tone's frequency from the second frame on; a tone exactly on
// bin k reads k * sampleRate / N there.
TEST_P(FrequencyEstimatorTone, EveryBinNearTheToneReadsItsFrequency)
{
    const EstimatorTone& c = GetParam();
    const int n = c.fftSize;
    const int hop = n / 8;
    const int bins = n / 2 + 1;
    const double hz = testSignals::binHz(1, n, c.sampleRate) * c.bin;
    const std::vector<float> x = testSignals::sumOfSines(n + hop * framesToRun, c.sampleRate, {{hz, 0.5, 0.3}});

    FrequencyEstimator estimator;
    ASSERT_TRUE(estimator.init(static_cast<float>(c.sampleRate), n, hop));
    CtvrfFFT_If* fft = nullptr;
    ASSERT_EQ(tvrfTable().createFft(fft, n, 1, 2), 0);
    std::vector<float> packed(static_cast<std::size_t>(n));
    ComplexVector spectrum;
    spectrum.resize(bins);
    Vector<float> magnitude, phase, frequency;
    magnitude.allocate(bins);
    phase.allocate(bins);
    frequency.allocate(bins);

    const double binWidth = c.sampleRate / n;
    double worst = 0.0;
    for (int frame = 0; frame < framesToRun; ++frame)
    {
        fft->forward(packed.data(), x.data() + frame * hop);
        spectrum.fromPacked(packed.data());
        spectrum.magnitude(magnitude);
        spectrum.phase(phase);
        estimator.estimate(phase, frequency);
        if (frame == 0)
            continue;
        const int centre = static_cast<int>(std::lround(c.bin));
        for (int k = centre - 3; k <= centre + 3; ++k)
        {
            if (magnitude[k] < 1e-3f * magnitude[centre])
                continue; // the nulls of a bin-centred tone carry no phase
            const double error = std::abs(frequency[k] - hz) / binWidth;
            worst = std::max(worst, error);
            EXPECT_LT(error, binTolerance) << "frame " << frame << ", bin " << k;
        }
    }
    RecordProperty("worstErrorInBins", std::to_string(worst));
    tvrfTable().destroyFft(fft);
}

INSTANTIATE_TEST_SUITE_P(Tones, FrequencyEstimatorTone,
                         testing::Values(EstimatorTone{44100, 4096, 100.0}, EstimatorTone{44100, 4096, 100.5},
                                         EstimatorTone{44100, 4096, 100.25}, EstimatorTone{44100, 4096, 37.63},
                                         EstimatorTone{44100, 4096, 1500.91}, EstimatorTone{48000, 4096, 12.0},
                                         EstimatorTone{22050, 2048, 255.5}, EstimatorTone{96000, 8192, 3000.3}));

TEST(FrequencyEstimator, WrapsTheDeviationAndScalesToHertz)
{
    // N 16, H 2, 16 Hz: bin k expects an advance of k pi/4 per hop; one radian per hop is
    // 16 / (2 pi 2) Hz. Deviations beyond pi either way come back shifted by 2 pi.
    constexpr float pi = 3.14159265f;
    constexpr float tolerance = 1e-4f; // a few ulp of phases below 2 pi, times 1.27 Hz per radian
    FrequencyEstimator estimator;
    ASSERT_TRUE(estimator.init(16.0f, 16, 2));
    Vector<float> phase, frequency;
    phase.allocate(9);
    frequency.allocate(9);
    estimator.estimate(phase, frequency); // remembers zero phases

    struct Case
    {
        int bin;
        float deviation, wrapped;
    };
    const Case cases[] = {{1, 0.5f, 0.5f}, {2, 3.5f, 3.5f - 2.0f * pi}, {3, -3.5f, 2.0f * pi - 3.5f}, {4, 0.0f, 0.0f}};
    for (const Case& c : cases)
        phase[c.bin] = c.bin * pi / 4.0f + c.deviation;
    estimator.estimate(phase, frequency);
    const float hzPerRadian = 16.0f / (2.0f * 2.0f * pi);
    for (const Case& c : cases)
        EXPECT_NEAR(frequency[c.bin], (c.bin * pi / 4.0f + c.wrapped) * hzPerRadian, tolerance) << c.bin;
}

TEST(FrequencyEstimator, RefusesInvalidSizes)
{
    FrequencyEstimator estimator;
    EXPECT_FALSE(estimator.init(0.0f, 4096, 512));
    EXPECT_FALSE(estimator.init(NAN, 4096, 512));
    EXPECT_FALSE(estimator.init(44100.0f, 1, 512));
    EXPECT_FALSE(estimator.init(44100.0f, 4096, 0));
}
TEST(FrequencyEstimator, AFailedReinitEstimatesNothing)
{
    Vector<float> phase, frequency;
    phase.allocate(2049);
    frequency.allocate(2049);
    frequency.fill(-1.0f);
    for (int allowed = 0; allowed < 2; ++allowed)
    {
        FrequencyEstimator estimator;
        ASSERT_TRUE(estimator.init(44100.0f, 64, 8));
        {
            ScopedHookLedger ledger(allowed);
            EXPECT_THROW(estimator.init(44100.0f, 4096, 512), std::bad_alloc);
        }
        estimator.estimate(phase, frequency);
        EXPECT_EQ(frequency[0], -1.0f) << allowed;
        EXPECT_EQ(frequency[2048], -1.0f) << allowed;
    }
}
} // namespace
