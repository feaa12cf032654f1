#include "tools/pitch-report/PitchEstimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace melvora::tools
{
namespace
{
// The period in samples (fractional) of one frame starting at x, or a negative value when the frame
// shows no period. x holds window + maxLag samples.
double framePeriod(const float* x, int window, int minLag, int maxLag, double threshold, std::vector<double>& d,
                   std::vector<double>& normalised)
{
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int j = 0; j < window; ++j)
        {
            const double diff = static_cast<double>(x[j]) - static_cast<double>(x[j + lag]);
            sum += diff * diff;
        }
        d[static_cast<std::size_t>(lag)] = sum;
    }

    double running = 0.0;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        running += d[static_cast<std::size_t>(lag)];
        normalised[static_cast<std::size_t>(lag)] =
            running > 0.0 ? d[static_cast<std::size_t>(lag)] * lag / running : 1.0;
    }

    // The first dip under the threshold, followed down to its bottom; else the deepest dip.
    int best = -1;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (normalised[static_cast<std::size_t>(lag)] < threshold)
        {
            while (lag + 1 <= maxLag &&
                   normalised[static_cast<std::size_t>(lag + 1)] < normalised[static_cast<std::size_t>(lag)])
                ++lag;
            best = lag;
            break;
        }
    }
    if (best < 0)
        return -1.0;
    if (best <= minLag || best >= maxLag)
        return -1.0; // at the edge of the search: no bracketed minimum to interpolate

    // The raw difference is close to a parabola around the period; the normalised one is tilted by
    // its running mean, so the raw one is interpolated.
    const double a = d[static_cast<std::size_t>(best - 1)];
    const double b = d[static_cast<std::size_t>(best)];
    const double c = d[static_cast<std::size_t>(best + 1)];
    const double curvature = a - 2.0 * b + c;
    const double offset = curvature > 0.0 ? 0.5 * (a - c) / curvature : 0.0;
    return best + std::clamp(offset, -1.0, 1.0);
}
} // namespace

std::optional<double> estimateFundamentalHz(std::span<const float> samples, double sampleRate,
                                            const PitchSearch& search)
{
    const int minLag = std::max(2, static_cast<int>(std::floor(sampleRate / search.maxHz)));
    const int maxLag = static_cast<int>(std::ceil(sampleRate / search.minHz));
    const int frameLength = search.window + maxLag;
    if (search.window <= 0 || search.hop <= 0 || minLag >= maxLag ||
        samples.size() < static_cast<std::size_t>(frameLength))
        return std::nullopt;

    std::vector<double> d(static_cast<std::size_t>(maxLag) + 1);
    std::vector<double> normalised(static_cast<std::size_t>(maxLag) + 1);
    std::vector<double> periods;
    for (std::size_t start = 0; start + static_cast<std::size_t>(frameLength) <= samples.size();
         start += static_cast<std::size_t>(search.hop))
    {
        const double period =
            framePeriod(samples.data() + start, search.window, minLag, maxLag, search.threshold, d, normalised);
        if (period > 0.0)
            periods.push_back(period);
    }
    if (periods.empty())
        return std::nullopt;

    const auto middle = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    std::nth_element(periods.begin(), middle, periods.end());
    return sampleRate / *middle;
}

double centsBetween(double hz, double referenceHz)
{
    return 1200.0 * std::log2(hz / referenceHz);
}
} // namespace melvora::tools
