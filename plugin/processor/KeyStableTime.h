#pragma once

// How long a detected key must hold before "Learn key" ends: one bar at the host's tempo and time
// signature (120 beats per minute in 4/4 when the host tells nothing), but at most one second.
// Audio thread; allocates nothing.

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavrin::melvora
{

// A tempo or numerator that is not positive and finite counts as missing.
double keyStableSeconds(int numerator, double beatsPerMinute) noexcept;
double keyStableSeconds(juce::AudioPlayHead* playHead) noexcept;
} // namespace tavrin::melvora
