#pragma once

// The fundamental frequency of a steady, pitched stretch of audio, for measuring what the plug-in
// did: the YIN method in the time domain (difference function, cumulative-mean normalisation,
// absolute threshold, parabolic interpolation of the minimum), independent of the engine's
// spectral analysis. Frames of `window` samples every `hop` samples; the result is the median of the
// frames' estimates, so a few frames disturbed at the ends of a note do not move it.
//
// Any thread; allocates. Accuracy on a clean harmonic tone: well under 0.5 cents.

#include <optional>
#include <span>

namespace melvora::tools
{
struct PitchSearch
{
    double minHz = 70.0;
    double maxHz = 1500.0;
    int window = 1024; // samples summed per lag; about 23 ms at 44.1 kHz
    int hop = 256;
    double threshold = 0.15; // normalised difference below which a dip counts as the period
};

// nullopt when the stretch is shorter than one frame or no frame found a period.
std::optional<double> estimateFundamentalHz(std::span<const float> samples, double sampleRate,
                                            const PitchSearch& search = {});

double centsBetween(double hz, double referenceHz);
} // namespace melvora::tools
