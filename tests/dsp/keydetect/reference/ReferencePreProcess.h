#pragma once

// Double-precision model of the key detector's front end, written from the formulas and sharing no
// code with the detector: channel sum, Kaiser-windowed sinc resampling to 8192 Hz (quality 5, the
// stream bookkeeping of every call kept, so that a recording cut into host blocks yields exactly the
// samples the detector gets) and the 75 Hz Butterworth high-pass.
//
// What stays in single precision is what the formulas fix that way: the rate factor and its
// reciprocal (the parameters are floats), which set where every output lies. Input rates above
// 8192 Hz only (the count of outputs per call is that of downsampling).

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace keyReference
{
class SincResampler
{
public:
    static constexpr int quality = 5;

    SincResampler(int inputRate, int outputRate, int largestBlock)
        : factor(static_cast<float>(outputRate) / static_cast<float>(inputRate)),
          buffer(static_cast<size_t>(historySize + largestBlock + 1002 * quality + 1003), 0.0),
          x(historySize)
    {
        const double fc = 0.9 + quality * 0.025 / 32.0;
        imp.resize(static_cast<size_t>(wing));
        impD.resize(static_cast<size_t>(wing));
        imp[0] = fc;
        for (int i = 1; i < wing; ++i)
        {
            const double t = i / 256.0;
            const double r = static_cast<double>(i) / (wing - 1);
            imp[static_cast<size_t>(i)] = std::sin(std::numbers::pi * t * fc) / (std::numbers::pi * t) *
                                          besselI0(9.0 * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(9.0);
        }
        for (int i = 1; i < wing; ++i)
            impD[static_cast<size_t>(i - 1)] = imp[static_cast<size_t>(i)] - imp[static_cast<size_t>(i - 1)];
        impD[static_cast<size_t>(wing - 1)] = 0.0;
    }

    // Appends the outputs of n input frames to out.
    void process(const double* in, int n, std::vector<double>& out)
    {
        const double needed = std::max(1.0, 1.0 / static_cast<double>(factor)) * (quality + 1) + 1.0;
        const int wanted = static_cast<int>(std::max(static_cast<double>(xOff), needed));
        if (wanted > xOff)
        {
            const int d = wanted - xOff;
            xRead += d;
            xP += d;
            x -= d;
            time += d;
            xOff = wanted;
        }
        std::copy_n(in, n, &at(xRead + kept));
        int nx = n + kept;
        if (firstCall)
        {
            nx -= xOff;
            firstCall = false;
        }
        kept = n + kept + xRead;
        filter(nx, out);

        xP += nx;
        kept = kept - nx - 2 * xOff;
        time -= nx;
        const int creep = static_cast<int>(std::floor(time - xOff));
        if (creep != 0)
        {
            xP += creep;
            time -= creep;
        }
        const int shift = xP - xOff;
        for (int k = -xOff; k < nx + kept + 3 * xOff - xP; ++k)
            at(k) = at(k + shift);
        xRead = 3 * xOff + nx - xP;
        xP = xOff;
    }

private:
    static constexpr int wing = 256 * quality;
    static constexpr int historySize = (quality + 1) * 1000 + 1;

    static double besselI0(double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; term >= 1e-21 * sum; ++k)
        {
            const double u = std::pow(v / 2.0, k) / std::tgamma(k + 1.0);
            term = u * u;
            sum += term;
        }
        return sum;
    }

    double& at(int frame) { return buffer[static_cast<size_t>(x + frame)]; }

    double tap(int h, double sample) const
    {
        return (imp[static_cast<size_t>(h >> 7)] + (h & 127) / 128.0 * impD[static_cast<size_t>(h >> 7)]) * sample;
    }

    void filter(int nx, std::vector<double>& out)
    {
        const int dh = static_cast<int>(std::floor(std::min(256.0, 256.0 * factor) * 128.0 + 0.5));
        const double gain = factor < 1.0f ? 0.99 * factor : 0.99;
        const double step = 1.0f / factor;
        for (int k = 0; std::nearbyint(100.0 * k / factor) < 100.0 * nx; ++k)
        {
            const auto t = static_cast<long long>(std::floor(time * 32768.0));
            const int b = static_cast<int>(t >> 15);
            const int phase = static_cast<int>(t & 0x7FFF);
            double left = 0.0, right = 0.0;
            for (int h = (dh * phase) >> 15, j = b; h < wing * 128; h += dh, --j)
                left += tap(h, at(j));
            int h = static_cast<int>((static_cast<long long>(dh) * ((-t) & 0x7FFF)) >> 15) + (phase == 0 ? dh : 0);
            for (int j = b + 1; h < wing * 128 - 128; h += dh, ++j)
                right += tap(h, at(j));
            out.push_back((left + right) * gain);
            time += step;
        }
    }

    float factor;
    std::vector<double> imp, impD, buffer;
    int x; // index of frame 0 in buffer
    int xOff = 2 * (quality + 1), xRead = xOff, xP = xOff, kept = 0;
    bool firstCall = true;
    double time = xOff;
};

// Second-order Butterworth high-pass by the bilinear transform, with the small offset the detector
// adds to its older output state.
class HighPass
{
public:
    HighPass(double hz, double rate)
    {
        const double k = std::tan(std::numbers::pi * hz / rate);
        const double root2 = 1.4142135;
        const double d = 1.0 + root2 * k + k * k;
        b0 = 1.0 / d;
        b1 = -2.0 / d;
        b2 = 1.0 / d;
        a1 = 2.0 * (k * k - 1.0) / d;
        a2 = (1.0 - root2 * k + k * k) / d;
    }

    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1 + 1e-12;
        y1 = y;
        return y;
    }

private:
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// Host blocks in, the 8192 Hz stream out (appended to `stream`).
class PreProcess
{
public:
    static constexpr int analysisRate = 8192;

    explicit PreProcess(int inputRate) : resampler(inputRate, analysisRate, 16384), equaliser(75.0, analysisRate) {}

    void process(const std::vector<const float*>& channels, int frames, std::vector<double>& stream)
    {
        mono.assign(static_cast<size_t>(frames), 0.0);
        for (const float* channel : channels)
            for (int j = 0; j < frames; ++j)
                mono[static_cast<size_t>(j)] += channel[j];
        const auto first = stream.size();
        resampler.process(mono.data(), frames, stream);
        for (auto k = first; k < stream.size(); ++k)
            stream[k] = equaliser(stream[k]);
    }

private:
    SincResampler resampler;
    HighPass equaliser;
    std::vector<double> mono;
};
} // namespace keyReference
