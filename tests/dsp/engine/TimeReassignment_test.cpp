#include "dsp/engine/TimeReassignment.h"

#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/engine/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <new>
#include <numbers>
#include <vector>

namespace
{
// One frame through the project's Hann FFT and the reassignment; position(k) = reassigned / |X|^2.
class ReassignedFrame
{
public:
    explicit ReassignedFrame(int n) : fftSize(n), spectrum(n), packed(static_cast<std::size_t>(n))
    {
        input.allocate(n);
        frame.init(n, n / 4, 1);
        reassigned.allocate(n / 2 + 1);
        initialised = reassignment.init(n);
    }

    void run(const std::vector<float>& x)
    {
        for (int i = 0; i < fftSize; ++i)
            input[i] = x[static_cast<std::size_t>(i)];
        spectrum.analyse(x, frame);
        reassignment.transform(input, frame.spectra[0]);
        for (int k = 0; k <= fftSize / 2; ++k)
            reassigned[k] = reassignment.sum(k, k);
    }

    double energy(int k) { return std::pow(static_cast<double>(frame.magnitude[k]), 2.0); }
    double position(int k) { return reassigned[k] / energy(k); }
    int peakBin()
    {
        int best = 1;
        for (int k = 1; k < fftSize / 2; ++k)
            if (frame.magnitude[k] > frame.magnitude[best])
                best = k;
        return best;
    }

    int fftSize;
    bool initialised;
    testSignals::HannSpectrum spectrum;
    std::vector<float> packed;
    Vector<float> input;
    AnalysisFrame frame;
    Vector<float> reassigned;
    TimeReassignment reassignment;
};

// The frame's Hann window, written out: 0.5 (1 - cos(2 pi (i + 1) / (N + 1))).
double hann(int i, int n)
{
    return 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i + 1) / (n + 1)));
}

// A frame of white noise of unit deviation.
std::vector<float> noiseFrame(int n, unsigned seed)
{
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    testSignals::addWhiteNoise(x, 1.0, seed);
    return x;
}

double ramp(int i, int n)
{
    return i * 2.0 / (n - 1) - 1.0;
}

TEST(TimeReassignment, AnImpulseSitsAtItsRampValueInEveryBin)
{
    // X = w_j e^(-i w j) and X_r = r_j X, so every bin gives r_j = 2j/(N - 1) - 1 exactly.
    constexpr double tolerance = 1e-5; // two float products and a float FFT of one nonzero sample
    constexpr int n = 1024;
    ReassignedFrame f(n);
    ASSERT_TRUE(f.initialised);
    for (int j : {1, 100, 511, 512, 900, 1023})
    {
        std::vector<float> x(n, 0.0f);
        x[static_cast<std::size_t>(j)] = 1.0f;
        f.run(x);
        for (int k = 0; k <= n / 2; ++k)
            ASSERT_NEAR(f.position(k), ramp(j, n), tolerance) << "impulse " << j << ", bin " << k;
    }
}

TEST(TimeReassignment, MatchesADoublePrecisionDftOfAnyFrame)
{
    // Re X Re X_r + Im X Im X_r with X and X_r from a direct DFT of the Hann-windowed frame and
    // ramped frame; relative to the frame's largest |X|^2, float FFT rounding is near 1e-6.
    constexpr double tolerance = 2e-5;
    constexpr int n = 256;
    ReassignedFrame f(n);
    ASSERT_TRUE(f.initialised);
    const std::vector<float> x = noiseFrame(n, 7);
    f.run(x);

    std::vector<double> expected(n / 2 + 1);
    double largest = 0.0;
    for (int k = 0; k <= n / 2; ++k)
    {
        std::complex<double> plain, ramped;
        for (int i = 0; i < n; ++i)
        {
            const std::complex<double> e = std::polar(1.0, -2.0 * std::numbers::pi * i * k / n);
            plain += hann(i, n) * x[static_cast<std::size_t>(i)] * e;
            ramped += hann(i, n) * ramp(i, n) * x[static_cast<std::size_t>(i)] * e;
        }
        expected[static_cast<std::size_t>(k)] = plain.real() * ramped.real() + plain.imag() * ramped.imag();
        largest = std::max(largest, std::norm(plain));
    }
    for (int k = 0; k <= n / 2; ++k)
        EXPECT_NEAR(f.reassigned[k], expected[static_cast<std::size_t>(k)], tolerance * largest) << k;
}

TEST(TimeReassignment, ARegionSumsItsBinsInOrder)
{
    // Exactly the values of its bins added from bin start up, the real DC and Nyquist bins included.
    constexpr int n = 256;
    constexpr int last = n / 2;
    ReassignedFrame f(n);
    ASSERT_TRUE(f.initialised);
    f.run(noiseFrame(n, 11));
    struct Region
    {
        int start, end;
    };
    const Region regions[] = {{0, 0}, {0, 6}, {3, 9}, {40, 40}, {last - 5, last}, {last, last}, {0, last}, {7, 6}};
    for (const Region& r : regions)
    {
        float expected = 0.0f;
        for (int k = r.start; k <= r.end; ++k)
            expected += f.reassigned[k];
        EXPECT_EQ(f.reassignment.sum(r.start, r.end), expected) << r.start << ".." << r.end;
    }
}

struct PlacementCase
{
    const char* name;
    double centre;          // burst centre as a fraction of the frame; < 0: a steady tone over the whole frame
    double lowest, highest; // bounds of -T/E at the tone's peak bin
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimeReassignmentPlacement : public testing::TestWithParam<PlacementCase>
{
};

// A 2 kHz tone in a Hann-shaped burst of N/4 samples, or held steady. The burst's energy centre
// sits at its ramp value less the pull of the frame window (which weighs the middle more);
// -T/E < -0.3, the threshold at Transients 1.0, holds only for energy late in the frame.
TEST_P(TimeReassignmentPlacement, LateEnergyGivesNegativeMinusTOverE)
{
    const PlacementCase& c = GetParam();
    constexpr int n = 4096;
    constexpr double sampleRate = 44100.0;
    ReassignedFrame f(n);
    ASSERT_TRUE(f.initialised);
    std::vector<float> x = testSignals::sumOfSines(n, sampleRate, {{2000.3, 0.5}});
    if (c.centre >= 0.0)
    {
        const double first = c.centre * n - n / 8.0;
        for (int i = 0; i < n; ++i)
        {
            const double u = (i - first) / (n / 4.0);
            const double envelope = u > 0.0 && u < 1.0 ? std::pow(std::sin(std::numbers::pi * u), 2.0) : 0.0;
            x[static_cast<std::size_t>(i)] *= static_cast<float>(envelope);
        }
    }
    f.run(x);
    const int k = f.peakBin();
    const double minusTOverE = -f.position(k);
    EXPECT_GT(minusTOverE, c.lowest);
    EXPECT_LT(minusTOverE, c.highest);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, TimeReassignmentPlacement,
    testing::Values(PlacementCase{"Steady", -1.0, -0.01, 0.01}, PlacementCase{"Centred", 0.5, -0.01, 0.01},
                    PlacementCase{"LastEighth", 0.875, -0.8, -0.5}, PlacementCase{"LastQuarter", 0.75, -0.6, -0.3},
                    PlacementCase{"FirstQuarter", 0.25, 0.3, 0.6}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(TimeReassignment, StaysSafeWhenAReinitRunsOutOfMemory)
{
    // Whichever allocation fails (the FFT's own or a work vector), transform afterwards either
    // still works at the old size or does nothing, and a later init recovers.
    constexpr int n = 256;
    std::vector<float> impulse(n, 0.0f);
    impulse[200] = 1.0f;
    for (int allowed = 0;; ++allowed)
    {
        ReassignedFrame f(n);
        ASSERT_TRUE(f.initialised);
        bool failed = false;
        {
            ScopedHookLedger ledger(allowed);
            try
            {
                f.reassignment.init(4 * n);
            }
            catch (const std::bad_alloc&)
            {
                failed = true;
            }
        }
        if (!failed)
        {
            EXPECT_GE(allowed, 6); // the FFT object and its arrays, then the work vectors
            break;
        }
        f.run(impulse);
        ASSERT_TRUE(f.reassignment.init(n));
        f.run(impulse);
        EXPECT_NEAR(f.position(5), ramp(200, n), 1e-5) << allowed;
    }
}

TEST(TimeReassignment, RefusesSizesTheFftRefuses)
{
    TimeReassignment reassignment;
    EXPECT_FALSE(reassignment.init(1000));
    EXPECT_FALSE(reassignment.init(2));
    // Before a successful init there is nothing to sum.
    Vector<float> input;
    input.allocate(8);
    ComplexVector spectrum;
    spectrum.resize(5);
    spectrum.element(0).re[0] = 1.0f;
    input.fill(1.0f);
    reassignment.transform(input, spectrum);
    EXPECT_EQ(reassignment.sum(0, 4), 0.0f);
}
} // namespace
