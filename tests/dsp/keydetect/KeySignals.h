#pragma once

// Test signals of the key detector's tests: tones and their measured amplitude.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace keySignals
{
inline std::vector<float> sine(double hz, double rate, int n, double amplitude = 1.0)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        x[static_cast<size_t>(k)] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * k / rate));
    return x;
}

// The amplitude of a tone of hz in x from `from` on, by projection onto sine and cosine over whole
// periods (exact for a steady tone, whatever its phase).
inline double toneAmplitude(const std::vector<float>& x, double hz, double rate, size_t from)
{
    const auto period = rate / hz;
    const auto periods = std::floor(static_cast<double>(x.size() - from) / period);
    const auto n = static_cast<size_t>(std::floor(periods * period));
    double s = 0.0, c = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(k) / rate;
        s += x[from + k] * std::sin(w);
        c += x[from + k] * std::cos(w);
    }
    return 2.0 * std::hypot(s, c) / static_cast<double>(n);
}
} // namespace keySignals
