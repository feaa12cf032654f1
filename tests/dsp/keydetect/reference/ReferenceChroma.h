/*
 * Each processBlock call takes the next 4096 samples at 8192 Hz. It runs the resonator bank in 16
 * sub-blocks of 256, retuning after each one. It then forms a frame from the previous block and
 * this one, folds the frame into a chroma, and adds that chroma to the recent window and the
 * overall mean. A retune rebuilds the bins and the resonator coefficients; the new coefficients
 * wait as pending until the next sub-block starts. recentChroma and overallChroma only read and
 * normalise this state, and Margins keeps the smallest margins seen over all calls.
 */
#pragma once

// Double-precision model of the key detector's chroma analysis, written from the formulas and
// sharing no code with the detector: the resonator bank that follows the tuning, the Hann-windowed
// 8192-point spectrum of half-overlapping frames folded into 12 pitch classes (0 = A), and the
// averages over the last 15 frames and over all frames.
//
// The chroma bin centres follow their single-precision recurrence (each bin one float multiplication
// by the semitone above the last), since that recurrence is what places them.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <deque>
#include <numbers>
#include <vector>

namespace keyReference
{
using Chroma = std::array<double, 12>;

// Divides by the sum so the values add up to 1. A sum at or below 1e-36, as for an all-zero
// chroma, gives all zeros instead of a division by zero.
inline void normaliseSum(double* v, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    for (int i = 0; i < n; ++i)
        v[i] = sum <= 1e-36 ? 0.0 : v[i] / sum;
}

// In-place radix-2 transform with the negative exponent.
inline void fft(std::vector<std::complex<double>>& a)
{
    // n must be a power of two (8192 here). The first loop keeps j as the bit-reversed i by adding
    // one from the top bit down, and swaps each pair only once.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
        for (size_t start = 0; start < n; start += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                // The twiddle factor is computed anew for each butterfly rather than taken from a
                // table.
                const auto w =
                    std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(len));
                const auto u = a[start + k];
                const auto v = a[start + k + len / 2] * w;
                a[start + k] = u + v;
                a[start + k + len / 2] = u - v;
            }
}

// What the analysis decided close to a threshold, so that a test can tell a near tie (where float
// rounding may go either way) from a fault.
struct Margins
{
    // Both fields start at 1e9 and only ever shrink, so a value near 1e9 means no decision was
    // recorded.
    double tuningDeadBand = 1e9; // smallest | |deviation| - 0.005 |
    double peakTest = 1e9;       // smallest difference in a peak-or-edge comparison that decided
};

class ChromaAnalysis
{
public:
    // A block is half a second at 8192 Hz and a frame is two blocks, so consecutive frames overlap
    // by half. The 72 resonators form 24 semitone groups of three.
    static constexpr int rate = 8192;
    static constexpr int blockSize = 4096;
    static constexpr int frameLength = 2 * blockSize;
    static constexpr int subBlock = 256;
    static constexpr int resonators = 72;
    static constexpr int recentFrames = 15;

    explicit ChromaAnalysis(double tuningHz) : tuning(tuningHz), frame(frameLength, 0.0)
    {
        // The Hann window uses (i + 1) / (N + 1), so neither end sample gets weight zero.
        for (int i = 0; i < frameLength; ++i)
            window[static_cast<size_t>(i)] =
                0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i + 1) / (frameLength + 1)));
        placeBins();
        designResonators();
    }

    // One block of 4096 samples: tracks the tuning and returns the average of the last 15 frame
    // chromas (not normalised: frames before the first count as zeros).
    Chroma processBlock(const double* block)
    {
        for (int start = 0; start < blockSize; start += subBlock)
        {
            for (size_t k = 0; k < resonators; ++k)
            {
                auto& r = bank[k];
                // Coefficients from a retune take effect only here, at the start of a sub-block,
                // so each sub-block is filtered with one set of coefficients throughout.
                if (r.pending)
                {
                    r.a1 = r.newA1;
                    r.a2 = r.newA2;
                    r.g = r.newG;
                    r.pending = false;
                }
                for (int j = start; j < start + subBlock; ++j)
                {
                    const double y = r.g * block[j] + r.a1 * r.y1 + r.a2 * r.y2;
                    r.y2 = r.y1;
                    r.y1 = y;
                    // The envelope is a one-pole average of |y| with weight 0.05, and trackTuning
                    // compares these envelopes.
                    r.envelope = 0.95 * r.envelope + 0.05 * std::abs(y);
                }
            }
            trackTuning();
        }

        // The frame's first half still holds the previous block (zeros before the first call). The
        // current block goes into the second half before the chroma is taken, and only afterwards
        // into the first half for the next frame; swapping these two copies would lose the
        // previous block.
        std::copy_n(block, blockSize, frame.begin() + blockSize);
        const Chroma now = frameChroma();
        frames.push_back(now);
        if (frames.size() > recentFrames)
            frames.pop_front();
        const double count = static_cast<double>(++pushed);
        for (size_t c = 0; c < 12; ++c)
            overallMean[c] = ((count - 1.0) * overallMean[c] + now[c]) / count;
        std::copy_n(block, blockSize, frame.begin());

        Chroma recent{};
        for (const auto& f : frames)
            for (size_t c = 0; c < 12; ++c)
                recent[c] += f[c] / recentFrames;
        return recent;
    }

    Chroma recentChroma() const
    {
        Chroma recent{};
        for (const auto& f : frames)
            for (size_t c = 0; c < 12; ++c)
                recent[c] += f[c] / recentFrames;
        // Normalising cancels the division by 15.
        normaliseSum(recent.data(), 12);
        return recent;
    }

    Chroma overallChroma() const
    {
        Chroma overall = overallMean;
        normaliseSum(overall.data(), 12);
        return overall;
    }

    double tuningFrequency() const { return tuning; }
    const Margins& margins() const { return margin; }

private:
    struct Resonator
    {
        double a1 = 0, a2 = 0, g = 0, newA1 = 0, newA2 = 0, newG = 0, y1 = 0, y2 = 0, envelope = 0;
        bool pending = false;
    };

    void placeBins()
    {
        // At 8192 Hz with 8192 points a bin is 1 Hz wide, so at a tuning of 440 the first centre
        // is bin 110. The 48 centres span four octaves, each one the last times a semitone in
        // float.
        float b = static_cast<float>(tuning * 110.0 / 440.0 / rate * frameLength);
        for (auto& bin : bins)
        {
            bin = b;
            b *= 1.0594631f;
        }
    }

    void designResonators()
    {
        double a = 220.0 * tuning / 440.0;
        // beta sets the pole radius r = exp(beta) and the bandwidth in Hz. beta grows by a
        // semitone with each group, so the bandwidth stays proportional to the centre frequency.
        double beta = -5.0265484 / rate;
        for (size_t s = 0; s < resonators / 3; ++s)
        {
            const double r = std::exp(beta);
            const double bandwidth = rate * beta / -std::numbers::pi;
            for (size_t side = 0; side < 3; ++side)
            {
                // The three resonators of a group sit one bandwidth below, at, and one bandwidth
                // above the semitone's frequency.
                const double w = 2.0 * std::numbers::pi * (a + (static_cast<double>(side) - 1.0) * bandwidth) / rate;
                auto& res = bank[3 * s + side];
                res.newA1 = 2.0 * r * std::cos(w);
                res.newA2 = -r * r;
                res.newG = std::sqrt(std::pow(std::sin(w) * (r * r - 1.0), 2) +
                                     std::pow(std::cos(w), 2) * std::pow(1.0 - r, 4));
                res.pending = true;
            }
            a *= 1.0594631;
            beta *= 1.0594631;
        }
    }

    void trackTuning()
    {
        double lower = 0, centre = 0, upper = 0;
        for (size_t s = 0; s < resonators / 3; ++s)
        {
            lower += bank[3 * s].envelope;
            centre += bank[3 * s + 1].envelope;
            upper += bank[3 * s + 2].envelope;
        }
        const double total = lower + centre + upper;
        // deviation lies in [−1, 1]. It is positive when the upper resonators carry more envelope
        // than the lower ones, and 0 when all are silent.
        const double deviation = total == 0.0 ? 0.0 : (upper - lower) / total;
        margin.tuningDeadBand = std::min(margin.tuningDeadBand, std::abs(std::abs(deviation) - 0.005));
        if (std::abs(deviation) <= 0.005)
            return;
        const double direction = deviation > 0.0 ? 1.0 : -1.0;
        // The step grows by 10% while the direction repeats, up to 0.001, and halves on a
        // reversal, down to 1e-9. Example: the initial step is 256 × 1e-6 × 0.0078125 = 2e-6.
        // lastDirection starts at 0, so the first move counts as a reversal and halves the step to
        // 1e-6, and the tuning is multiplied by 1 + 1e-6 × 256 × 0.001 = 1 + 2.56e-7.
        step = direction == lastDirection ? std::min(step * 1.1, 0.001) : std::max(step * 0.5, 1e-9);
        lastDirection = direction;
        tuning *= step * subBlock * direction * 0.001 + 1.0;
        placeBins();
        designResonators();
    }

    Chroma frameChroma()
    {
        double energy = 0.0;
        for (const double v : frame)
            energy += v * v;
        Chroma chroma{};
        // A frame with mean energy below 1e-8 gives an all-zero chroma, which still counts in both
        // averages.
        if (energy / frameLength < 1e-8)
            return chroma;

        std::vector<std::complex<double>> spectrum(frameLength);
        for (size_t i = 0; i < frameLength; ++i)
            spectrum[i] = frame[i] * window[i];
        fft(spectrum);
        std::vector<double> s(frameLength / 2);
        for (size_t k = 0; k < s.size(); ++k)
            s[k] = std::abs(spectrum[k]);
        const double largest = *std::max_element(s.begin(), s.end());
        for (double& v : s)
            v = std::log(std::max(1.0, largest <= 1e-37 ? 0.0 : v * 15.0 / largest));

        const double q = std::sqrt(1.0594631);
        for (size_t i = 0; i < bins.size(); ++i)
        {
            const double b = bins[i];
            // Each bin spans half a semitone either way. Example at tuning 440: b = 110, lo ≈
            // 106.87, hi ≈ 113.22, so indices 107 to 113 are weighted, 107 by about 0.04, rising
            // to 1 at b and falling towards hi.
            const double lo = b / q, hi = b * q;
            const int first = static_cast<int>(std::floor(std::ceil(lo) + 0.1));
            const int last = static_cast<int>(std::floor(std::floor(hi) + 0.1));
            for (int j = first; j <= last; ++j)
                s[static_cast<size_t>(j)] *= j <= b ? (j - lo) / (b - lo) : (hi - j) / (hi - b);
            // p is the first index holding the largest weighted value in the range.
            int p = first;
            for (int j = first + 1; j <= last; ++j)
                if (s[static_cast<size_t>(j)] > s[static_cast<size_t>(p)])
                    p = j;
            const auto sf = [&](int j) { return s[static_cast<size_t>(j)]; };
            const double m = sf(p);
            bool edge = false;
            // Where the maximum is 0 (all below the floor) the decisions below change nothing.
            if (m > 0.0 && (p == first || p == last))
            {
                double runnerUp = -1.0; // a tie inside the range moves the maximum off the edge
                for (int j = first; j <= last; ++j)
                    if (j != p)
                        runnerUp = std::max(runnerUp, sf(j));
                // runnerUp stays −1 only for a range of a single index, and then no margin is
                // recorded.
                if (runnerUp >= 0.0)
                    margin.peakTest = std::min(margin.peakTest, m - runnerUp);
            }
            // A peak on the edge of the range whose outside neighbour is larger is taken as the
            // slope of another peak, and its bin adds nothing. A peak inside the range always
            // counts.
            if (p == first)
            {
                if (m > 0.0)
                    margin.peakTest = std::min(margin.peakTest, std::abs(sf(first - 1) - sf(first)));
                edge = sf(first - 1) > sf(first);
            }
            if (p == last)
            {
                if (m > 0.0)
                    margin.peakTest = std::min(margin.peakTest, std::abs(sf(last + 1) - sf(last)));
                edge = edge || sf(last + 1) > sf(last);
            }
            if (!edge)
                chroma[i % 12] += m;
        }
        normaliseSum(chroma.data(), 12);
        return chroma;
    }

    double tuning;
    double step = subBlock * 1e-6 * 0.0078125;
    double lastDirection = 0.0;
    std::array<Resonator, resonators> bank{};
    std::array<float, 48> bins{};
    std::array<double, frameLength> window{};
    std::vector<double> frame;
    std::deque<Chroma> frames;
    Chroma overallMean{};
    // Number of frames so far, the divisor of the running mean.
    long pushed = 0;
    Margins margin;
};
} // namespace keyReference
