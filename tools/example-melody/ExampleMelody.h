#pragma once

// The example melody: eight notes of a C major tune, each sung a little out of tune, for the pitch
// correction to pull in. The generator and the pitch reporter both read the note list from here, so
// they agree on every note's time and target.
//
// Times are in seconds at `sampleRate`; targets are equal-tempered with A4 = 440 Hz.

#include <array>
#include <cmath>
#include <cstddef>

namespace melvora::example
{
struct MelodyNote
{
    const char* name;
    int midiNote;       // the intended note
    double detuneCents; // how far the generated tone misses it
};

inline constexpr double sampleRate = 44100.0;
inline constexpr double leadInSeconds = 0.25;
inline constexpr double noteSeconds = 0.8; // the tracker needs a few hops; the middle half is measured
inline constexpr double gapSeconds = 0.1;
inline constexpr double tailSeconds = 0.5;

// Every detune differs, both signs, up to 40 cents: always nearer the intended note than any other.
inline constexpr std::array<MelodyNote, 8> melody{{
    {"C4", 60, -40.0},
    {"E4", 64, 25.0},
    {"G4", 67, -15.0},
    {"A4", 69, 35.0},
    {"F4", 65, -30.0},
    {"D4", 62, 10.0},
    {"B4", 71, -25.0},
    {"C5", 72, 40.0},
}};

inline double targetHz(const MelodyNote& note)
{
    return 440.0 * std::exp2((note.midiNote - 69) / 12.0);
}

inline double sungHz(const MelodyNote& note)
{
    return targetHz(note) * std::exp2(note.detuneCents / 1200.0);
}

inline double noteStartSeconds(std::size_t index)
{
    return leadInSeconds + static_cast<double>(index) * (noteSeconds + gapSeconds);
}

inline double totalSeconds()
{
    return noteStartSeconds(melody.size()) - gapSeconds + tailSeconds;
}
} // namespace melvora::example
