#pragma once

// Analysis frames built by hand for the tracking and smoothing tests: a ring of A frames kept as the
// analyser keeps it (run frame k in slot k mod A, frame.index its slot), each filled with the given
// peaks sorted by frequency, and the indices of the peaks marked as fundamental candidates.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/AnalysisRing.h"
#include "dsp/engine/PitchRegion.h"
#include "dsp/engine/containers/Vector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace handFrames
{
struct Peak
{
    float hz;
    float magnitude = 1.0f;
    bool candidate = true;
};

// Frequency c cents above hz, in double precision.
inline double cents(double hz, double c)
{
    return hz * std::exp2(c / 1200.0);
}

// A note region of the engine's grid: 50 cents either side of centre.
inline PitchRegion region(double centre, float ratio, bool enabled = true)
{
    return {static_cast<float>(centre), static_cast<float>(cents(centre, -50.0)),
            static_cast<float>(cents(centre, 50.0)), ratio, enabled};
}

// A dense frame: count peaks between 20 and 1200 Hz of random magnitude, every third a candidate.
inline std::vector<Peak> randomPeaks(std::mt19937& random, int count)
{
    std::uniform_real_distribution<float> hz(20.0f, 1200.0f);
    std::uniform_real_distribution<float> magnitude(0.0f, 1.0f);
    std::vector<Peak> peaks;
    for (int p = 0; p < count; ++p)
        peaks.push_back({hz(random), magnitude(random), p % 3 == 0});
    return peaks;
}

class FrameFeed
{
public:
    FrameFeed(int ringSize, int peakCapacity, int candidateCapacity) : frames(static_cast<std::size_t>(ringSize))
    {
        if (!ring.init(ringSize))
            throw std::invalid_argument("ring size");
        for (auto& f : frames)
        {
            f = std::make_unique<AnalysisFrame>();
            f->init(16, peakCapacity, 1); // the spectra are not read here
        }
        candidates.allocate(candidateCapacity);
    }

    // The next frame of the run with these peaks; candidates / count list the candidate peaks.
    AnalysisFrame& push(std::vector<Peak> peaks)
    {
        std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.hz < b.hz; });
        AnalysisFrame& frame = *frames[static_cast<std::size_t>(ring.wrap(ring.newestIndex() + 1))];
        frame.peaks.clear();
        count = 0;
        for (const Peak& p : peaks)
        {
            SpectralPeak peak;
            peak.bin = peak.start = peak.end = static_cast<int>(frame.peaks.size()) + 1;
            peak.frequency = p.hz;
            peak.magnitude = p.magnitude;
            if (p.candidate && count < candidates.getSize())
                candidates[count++] = static_cast<int>(frame.peaks.size());
            frame.peaks.push_back(peak);
        }
        frame.index = ring.push(frame);
        return frame;
    }

    AnalysisRing ring;
    Vector<int> candidates;
    int count = 0;

private:
    std::vector<std::unique_ptr<AnalysisFrame>> frames;
};
} // namespace handFrames
