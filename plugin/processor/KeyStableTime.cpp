/*
 * Turns what the host reports into the time a detected key must hold. The playhead overload keeps
 * 4 beats per bar at 120 BPM for any field the host leaves out. It then hands on to the numeric
 * overload, which replaces bad values again and caps the result at
 * KeyDetectionRunner::longestStableTime.
 */
#include "plugin/processor/KeyStableTime.h"

#include "plugin/processor/KeyDetectionRunner.h"

#include <algorithm>
#include <cmath>

namespace tavrin::melvora
{
namespace
{
constexpr int defaultNumerator = 4;
constexpr double defaultTempo = 120.0;
} // namespace

double keyStableSeconds(int numerator, double beatsPerMinute) noexcept
{
    const double beats = numerator > 0 ? numerator : defaultNumerator;
    const double tempo = std::isfinite(beatsPerMinute) && beatsPerMinute > 0.0 ? beatsPerMinute : defaultTempo;
    // One bar in seconds, beats × 60 / tempo: 4/4 at 120 BPM gives 4 × 60 / 120 = 2 s, and 3/4 at
    // 90 BPM gives 2 s as well, before the cap.
    return std::min(beats * 60.0 / tempo, KeyDetectionRunner::longestStableTime);
}

double keyStableSeconds(juce::AudioPlayHead* playHead) noexcept
{
    int numerator = defaultNumerator;
    double tempo = defaultTempo;
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
                tempo = *bpm;
            if (const auto signature = position->getTimeSignature())
                numerator = signature->numerator;
        }
    return keyStableSeconds(numerator, tempo);
}
} // namespace tavrin::melvora
