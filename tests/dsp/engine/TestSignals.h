#pragma once

// Test signals with a known answer for the engine's analysis tests: sums of sinusoids generated in
// double precision, their Hann-windowed spectrum through the project's FFT into an AnalysisFrame,
// and a plain local-maximum peak list at bin-centre frequencies (exact for partials on bins).

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace testSignals
{
struct Partial
{
    double hz;
    double amplitude;
    double phase = 0.0; // radians at sample 0
};

inline std::vector<float> sumOfSines(int n, double sampleRate, const std::vector<Partial>& partials)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (const Partial& p : partials)
            s += p.amplitude * std::sin(2.0 * std::numbers::pi * p.hz * i / sampleRate + p.phase);
        x[static_cast<std::size_t>(i)] = static_cast<float>(s);
    }
    return x;
}

// Partials h = first .. last of f0, amplitude amplitudeOf(h).
template <typename Amplitude>
std::vector<Partial> harmonics(double f0, int first, int last, Amplitude amplitudeOf)
{
    std::vector<Partial> partials;
    for (int h = first; h <= last; ++h)
        partials.push_back({f0 * h, amplitudeOf(h)});
    return partials;
}

// A sinusoid that is silent before sample onset, rises over fade samples along a raised cosine
// and then holds amplitude.
inline std::vector<float> fadedInSine(int n, double sampleRate, double hz, double amplitude, int onset, int fade)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = onset; i < n; ++i)
    {
        const double rise = i - onset < fade ? 0.5 - 0.5 * std::cos(std::numbers::pi * (i - onset) / fade) : 1.0;
        const double s = std::sin(2.0 * std::numbers::pi * hz * i / sampleRate);
        x[static_cast<std::size_t>(i)] = static_cast<float>(rise * amplitude * s);
    }
    return x;
}

// Adds Gaussian white noise of standard deviation sigma, the same for the same seed: a recording's
// noise floor, which real spectra always have.
inline void addWhiteNoise(std::vector<float>& x, double sigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (float& v : x)
        v = static_cast<float>(v + noise(random));
}

// How far `hz` lies above `reference`, in cents.
inline double cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

// Centre frequency of bin k of an N-point FFT.
inline double binHz(int k, int fftSize, double sampleRate)
{
    return k * sampleRate / fftSize;
}

// The Hann-windowed forward FFT of N samples (createFft(N, 1, 2)).
class HannSpectrum
{
public:
    explicit HannSpectrum(int fftSizeIn) : fftSize(fftSizeIn), packed(static_cast<std::size_t>(fftSizeIn))
    {
        if (tvrfTable().createFft(fft, fftSize, 1, 2) != 0 || fft == nullptr)
            throw std::runtime_error("no FFT");
    }
    ~HannSpectrum() { tvrfTable().destroyFft(fft); }
    HannSpectrum(const HannSpectrum&) = delete;
    HannSpectrum& operator=(const HannSpectrum&) = delete;

    // frame.spectra[0] and frame.magnitude from the first N samples of x; frame is initialised for N.
    void analyse(const std::vector<float>& x, AnalysisFrame& frame)
    {
        fft->forward(packed.data(), x.data());
        frame.spectra[0].fromPacked(packed.data());
        frame.spectra[0].magnitude(frame.magnitude);
    }

private:
    int fftSize;
    std::vector<float> packed;
    CtvrfFFT_If* fft = nullptr;
};

// Replaces frame.peaks by every bin 1 .. N/2 - 1 above its lower neighbour and not below its upper
// one (the lower bin of a flat top), at its bin-centre frequency and magnitude; each peak's region is
// its own bin only. Stops at the frame's peak capacity.
inline void localMaximumPeaks(AnalysisFrame& frame, int fftSize, double sampleRate)
{
    frame.peaks.clear();
    const Vector<float>& m = frame.magnitude;
    for (int k = 1; k + 1 < m.getSize() && static_cast<int>(frame.peaks.size()) < frame.peakCapacity; ++k)
    {
        if (m[k] > m[k - 1] && m[k] >= m[k + 1])
        {
            SpectralPeak p;
            p.start = p.bin = p.end = k;
            p.frequency = static_cast<float>(binHz(k, fftSize, sampleRate));
            p.magnitude = m[k];
            frame.peaks.push_back(p);
        }
    }
}

// Frequency of a clean periodic signal from its upward zero crossings (linearly interpolated):
// whole periods between the first and the last crossing over their time. 0 with fewer than two
// crossings. Independent of any spectral analysis; over hundreds of periods it resolves well
// below a cent.
inline double zeroCrossingFrequency(const float* x, int n, double sampleRate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (i - 1) + static_cast<double>(x[i - 1]) / (static_cast<double>(x[i - 1]) - x[i]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

// x[0 .. n) times a Hann window of n points (zero at the first sample), in double precision.
inline std::vector<double> hannWindowed(const float* x, int n)
{
    std::vector<double> windowed(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        windowed[static_cast<std::size_t>(i)] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n)) * x[i];
    return windowed;
}

// Bin k of the n-point DFT of x, X_k = sum x_j e^(-2 pi i k j / n), by repeated rotation: drift over
// 10^5 steps stays near 1e-11.
inline std::complex<double> dftBin(const std::vector<double>& x, int k)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * k / static_cast<double>(x.size()));
    std::complex<double> rotor = 1.0;
    std::complex<double> sum = 0.0;
    for (const double v : x)
    {
        sum += v * rotor;
        rotor *= step;
    }
    return sum;
}

// Frequency of the strongest spectral line between loHz and hiHz of x[0 .. n): a Hann-windowed DFT
// in double precision evaluated on the bins of an n-point transform, refined by a parabola through
// the log magnitudes of the top bin and its neighbours. For one clean line over n samples the bias
// stays below 0.02 bin. Independent of the engine's FFT and analysis.
inline double peakFrequency(const float* x, int n, double sampleRate, double loHz, double hiHz)
{
    const std::vector<double> windowed = hannWindowed(x, n);
    auto logMagnitude = [&](int k) { return std::log(std::abs(dftBin(windowed, k)) + 1e-300); };
    const int first = static_cast<int>(std::ceil(loHz * n / sampleRate));
    const int last = static_cast<int>(std::floor(hiHz * n / sampleRate));
    int best = first;
    double bestValue = -1e300;
    for (int k = first; k <= last; ++k)
    {
        const double v = logMagnitude(k);
        if (v > bestValue)
        {
            bestValue = v;
            best = k;
        }
    }
    const double below = logMagnitude(best - 1);
    const double above = logMagnitude(best + 1);
    const double curvature = below - 2.0 * bestValue + above;
    const double offset = curvature < 0.0 ? 0.5 * (below - above) / curvature : 0.0;
    return (best + offset) * sampleRate / n;
}

// Energy of x[0 .. n) within halfWidthHz of any of the given frequencies against the energy
// everywhere else, in dB: a Hann-windowed DFT in double precision on the bins of an n-point
// transform, the total from Parseval's theorem. Independent of the engine's FFT and analysis.
inline double bandEnergyDb(const float* x, int n, double sampleRate, const std::vector<double>& centresHz,
                           double halfWidthHz)
{
    const std::vector<double> windowed = hannWindowed(x, n);
    double total = 0.0;
    for (const double v : windowed)
        total += v * v;
    total *= n; // the sum of |X_k|^2 over all n bins
    std::vector<bool> counted(static_cast<std::size_t>(n / 2), false);
    double inBands = 0.0;
    for (const double centre : centresHz)
    {
        const int first = std::max(1, static_cast<int>(std::ceil((centre - halfWidthHz) * n / sampleRate)));
        const int last = std::min(n / 2 - 1, static_cast<int>(std::floor((centre + halfWidthHz) * n / sampleRate)));
        for (int k = first; k <= last; ++k)
        {
            if (counted[static_cast<std::size_t>(k)])
                continue;
            counted[static_cast<std::size_t>(k)] = true;
            inBands += 2.0 * std::norm(dftBin(windowed, k)); // bin k and its mirror n - k
        }
    }
    return 10.0 * std::log10(inBands / std::max(total - inBands, 1e-300));
}
} // namespace testSignals
