#pragma once

// Test signals with a known answer for the engine's analysis tests: sums of sinusoids generated in
// double precision, their Hann-windowed spectrum through the project's FFT into an AnalysisFrame,
// and a plain local-maximum peak list at bin-centre frequencies (exact for partials on bins).

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"
#include "tests/dsp/vector/ReferenceDft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <utility>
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

// The DTFT of x at `cycles` cycles over its length, X = sum x_j e^(-2 pi i cycles j / n), by
// repeated rotation: drift over 10^5 steps stays near 1e-11.
// The products are written out: the same arithmetic as std::complex's, kept inline when the tests
// are compiled for debugging.
inline std::complex<double> dtftAt(const std::vector<double>& x, double cycles)
{
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * cycles / static_cast<double>(x.size()));
    const double stepRe = step.real();
    const double stepIm = step.imag();
    double rotorRe = 1.0;
    double rotorIm = 0.0;
    double sumRe = 0.0;
    double sumIm = 0.0;
    for (const double v : x)
    {
        sumRe += v * rotorRe;
        sumIm += v * rotorIm;
        const double re = rotorRe * stepRe - rotorIm * stepIm;
        rotorIm = rotorRe * stepIm + rotorIm * stepRe;
        rotorRe = re;
    }
    return {sumRe, sumIm};
}

// Bin k of the n-point DFT of x, X_k = sum x_j e^(-2 pi i k j / n).
inline std::complex<double> dftBin(const std::vector<double>& x, int k)
{
    return dtftAt(x, k);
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

// Energy of the n-point DFT of windowed (n its length, a power of two) in bins first .. last of each
// band against the energy everywhere else, in dB: each bin counted once with its mirror n - k, the
// total from Parseval's theorem. The bins come from one double-precision FFT (each within about
// 1e-15 of the frame's norm), which costs what seven bins summed one by one would.
inline double bandShareDb(const std::vector<double>& windowed, const std::vector<std::pair<int, int>>& bands)
{
    const int n = static_cast<int>(windowed.size());
    if (n < 2 || (n & (n - 1)) != 0)
        throw std::invalid_argument("the band share needs a power of two");
    const std::vector<std::complex<double>> spectrum = referenceDft::fft({windowed.begin(), windowed.end()}, -1);
    double total = 0.0;
    for (const double v : windowed)
        total += v * v;
    total *= n; // the sum of |X_k|^2 over all n bins
    std::vector<bool> counted(static_cast<std::size_t>(n / 2), false);
    double inBands = 0.0;
    for (const auto& [first, last] : bands)
    {
        for (int k = std::max(1, first); k <= std::min(n / 2 - 1, last); ++k)
        {
            if (counted[static_cast<std::size_t>(k)])
                continue;
            counted[static_cast<std::size_t>(k)] = true;
            inBands += 2.0 * std::norm(spectrum[static_cast<std::size_t>(k)]); // bin k and its mirror n - k
        }
    }
    return 10.0 * std::log10(inBands / std::max(total - inBands, 1e-300));
}

// Energy of x[0 .. n) within halfWidthHz of any of the given frequencies against the energy
// everywhere else, in dB: a Hann-windowed DFT in double precision on the bins of an n-point
// transform. Independent of the engine's FFT and analysis.
inline double bandEnergyDb(const float* x, int n, double sampleRate, const std::vector<double>& centresHz,
                           double halfWidthHz)
{
    std::vector<std::pair<int, int>> bands;
    for (const double centre : centresHz)
        bands.emplace_back(static_cast<int>(std::ceil((centre - halfWidthHz) * n / sampleRate)),
                           static_cast<int>(std::floor((centre + halfWidthHz) * n / sampleRate)));
    return bandShareDb(hannWindowed(x, n), bands);
}

// x[0 .. n) times a Blackman window of n points, in double precision: side lobes 58 dB down, so
// that what lies a few bins from a partial is measured apart from it.
inline std::vector<double> blackmanWindowed(const float* x, int n)
{
    std::vector<double> windowed(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = 2.0 * std::numbers::pi * i / n;
        windowed[static_cast<std::size_t>(i)] = (0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t)) * x[i];
    }
    return windowed;
}

// Purity of x[0 .. n): the energy within halfWidthBins bins of the bins nearest the given
// frequencies against the energy everywhere else, in dB, of the Blackman-windowed n-point DFT in
// double precision. Independent of the engine's FFT and analysis.
inline double purityDb(const float* x, int n, double sampleRate, const std::vector<double>& centresHz,
                       int halfWidthBins)
{
    std::vector<std::pair<int, int>> bands;
    for (const double centre : centresHz)
    {
        const int nearest = static_cast<int>(std::lround(centre * n / sampleRate));
        bands.emplace_back(nearest - halfWidthBins, nearest + halfWidthBins);
    }
    return bandShareDb(blackmanWindowed(x, n), bands);
}

// Frequency of the spectral line of x[0 .. n) nearest nearHz (within a bin): the maximum of the
// Blackman-windowed DTFT in double precision, found by parabolas through its log magnitude on
// steps that shrink from half a bin to 1e-6 bin. For one clean line the error stays far below
// 0.001 cent over 16384 samples. Independent of the engine.
inline double lineFrequency(const float* x, int n, double sampleRate, double nearHz)
{
    const std::vector<double> windowed = blackmanWindowed(x, n);
    auto logMagnitude = [&](double cycles) { return std::log(std::abs(dtftAt(windowed, cycles)) + 1e-300); };
    double cycles = nearHz * n / sampleRate;
    for (double step = 0.5; step > 1e-6; step *= 0.3)
    {
        const double below = logMagnitude(cycles - step);
        const double here = logMagnitude(cycles);
        const double above = logMagnitude(cycles + step);
        const double curvature = below - 2.0 * here + above;
        const double offset = curvature < 0.0 ? 0.5 * (below - above) / curvature : 0.0;
        cycles += std::clamp(offset, -1.0, 1.0) * step;
    }
    return cycles * sampleRate / n;
}
} // namespace testSignals
