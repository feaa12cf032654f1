#pragma once

// The fundamental detector computed the plain way, for comparison with FundamentalDetector: every
// candidate scored in every round, sums taken afresh, harmonic numbers from ceil and floor. Its
// float operations are the ones the detector's results are defined by, in the same order, so the
// two must agree to the last bit. Test use only: allocates freely.

#include "dsp/engine/AnalysisFrame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace referenceFundamental
{
struct Result
{
    std::vector<int> candidates; // ascending peak indices
    std::vector<float> salience; // by peak index, of the frame's first peakCapacity peaks
};

// slots: how many candidates are examined at most (the detector's capacity, or a shorter out).
inline Result detect(const AnalysisFrame& frame, int peakCapacity, int slots, float searchTop)
{
    constexpr float lowHz = 20.0f;
    constexpr float highHz = 10000.0f;
    constexpr int harmonics = 40;
    constexpr int rounds = 30;
    const float t = static_cast<float>(std::pow(2.0, 29.0 / 1200.0));

    const int peaks = std::min(static_cast<int>(frame.peaks.size()), peakCapacity);
    Result result;
    result.salience.assign(static_cast<std::size_t>(std::max(peaks, 0)), 0.0f);
    auto f = [&](int j) { return frame.peaks[static_cast<std::size_t>(j)].frequency; };

    int lo = 0;
    while (lo < peaks && !(f(lo) >= lowHz))
        ++lo;
    if (lo == peaks || slots < 1)
        return result;
    int candEnd = lo;
    for (int j = lo; j < peaks && f(j) <= searchTop; ++j)
        candEnd = j;
    int hiEnd = -1;
    for (int j = candEnd; j < peaks && f(j) <= highHz; ++j)
        hiEnd = j;
    if (hiEnd < 0)
        return result;
    candEnd = std::min(candEnd, lo + slots - 1);

    std::vector<float> residual(static_cast<std::size_t>(peaks), 0.0f);
    float loudest = 0.0f;
    for (int j = lo; j <= hiEnd; ++j)
    {
        const int bin = frame.peaks[static_cast<std::size_t>(j)].bin;
        residual[j] = bin >= 0 && bin < frame.magnitude.getSize() ? frame.magnitude[bin] : 0.0f;
        loudest = std::max(loudest, residual[j]);
    }

    struct Harmonic
    {
        int peak;
        float weight;
    };
    std::vector<std::vector<Harmonic>> lists(static_cast<std::size_t>(candEnd - lo + 1));
    for (int c = lo; c <= candEnd; ++c)
    {
        if (residual[c] < loudest * 1e-3f)
            continue; // too far below the loudest peak to claim anything
        const float upper = f(c) * t;
        const float lower = f(c) / t;
        for (int k = c; k <= hiEnd; ++k)
        {
            const float q1 = f(k) / upper;
            const float q2 = f(k) / lower;
            if (!(q1 > 0.0f && q1 <= harmonics && q2 < 2.0f * harmonics))
                continue;
            const int h = static_cast<int>(std::ceil(q1));
            if (h == static_cast<int>(std::floor(q2)))
                lists[c - lo].push_back({k, 1.0f / static_cast<float>(2 * h - 1)});
        }
    }

    auto remaining = [&]
    {
        float sum = 0.0f;
        for (int j = lo; j <= hiEnd; ++j)
            sum += residual[j];
        return sum;
    };
    const float stop = 0.01f * remaining();
    for (int n = 1; n <= rounds && stop < remaining(); ++n)
    {
        float best = 0.0f;
        int winner = -1;
        for (int c = lo; c <= candEnd; ++c)
        {
            float score = 0.0f;
            for (const Harmonic& h : lists[c - lo])
                score += residual[h.peak] * h.weight;
            if (score > best)
            {
                best = score;
                winner = c;
            }
        }
        if (winner < 0)
            continue;
        float removed = 0.0f;
        for (const Harmonic& h : lists[winner - lo])
        {
            const float v = residual[h.peak];
            residual[h.peak] = (1.0f - h.weight) * v;
            removed += h.weight * v;
        }
        result.salience[winner] += removed;
    }

    for (int c = lo; c <= candEnd; ++c)
        if (result.salience[c] != 0.0f)
            result.candidates.push_back(c);
    return result;
}
} // namespace referenceFundamental
