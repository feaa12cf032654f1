#pragma once

// Music rendered for the key detector's tests: cadences and melodies with a bass line in any of the
// 24 keys, played by a few additive instruments. The key is known by construction, so the detector's
// answer can be checked against it and against every transposition.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace keyMaterial
{
enum class Instrument
{
    sine,    // one partial
    organ,   // eight partials at 1/h, no decay
    piano,   // partials at 1/h^1.5, each decaying faster than the one below
    strings, // twelve partials at 1/h with a 5 Hz vibrato
};

inline constexpr Instrument instruments[] = {Instrument::sine, Instrument::organ, Instrument::piano,
                                             Instrument::strings};

inline std::string nameOf(Instrument instrument)
{
    switch (instrument)
    {
    case Instrument::sine:
        return "sine";
    case Instrument::organ:
        return "organ";
    case Instrument::piano:
        return "piano";
    case Instrument::strings:
        return "strings";
    }
    return "";
}

// tonic: pitch class counted from C (0 = C).
struct Key
{
    int tonic;
    bool major;

    // The detector's index: 0 .. 11 major on A .. G#, 12 .. 23 minor.
    int detectorIndex() const { return (tonic + 3) % 12 + (major ? 0 : 12); }
};

struct Note
{
    int midi;
    double start; // seconds
    double length;
    double level;
};

using Signal = std::vector<std::vector<float>>; // per channel

// a4: the tuning of A4 in Hz.
inline void addNote(std::vector<float>& out, const Note& note, Instrument instrument, double rate, double a4 = 440.0)
{
    const double f0 = a4 * std::pow(2.0, (note.midi - 69) / 12.0);
    const int partials = instrument == Instrument::sine ? 1 : instrument == Instrument::strings ? 12 : 8;
    const auto first = static_cast<size_t>(note.start * rate);
    const auto count = std::min(out.size() - std::min(out.size(), first), static_cast<size_t>(note.length * rate));
    for (int h = 1; h <= partials; ++h)
    {
        const double f = f0 * h;
        if (f > rate * 0.45)
            break;
        const double amplitude = instrument == Instrument::piano ? std::pow(h, -1.5) : 1.0 / h;
        const double decay = instrument == Instrument::piano ? 1.2 / h : 1e9;
        double phase = 0.0;
        for (size_t k = 0; k < count; ++k)
        {
            const double t = static_cast<double>(k) / rate;
            const double attack = std::min(1.0, t / 0.01);
            const double release = std::min(1.0, (note.length - t) / 0.03);
            const double vibrato =
                instrument == Instrument::strings ? 1.0 + 0.003 * std::sin(2.0 * std::numbers::pi * 5.0 * t) : 1.0;
            phase += 2.0 * std::numbers::pi * f * vibrato / rate;
            out[first + k] +=
                static_cast<float>(note.level * amplitude * attack * release * std::exp(-t / decay) * std::sin(phase));
        }
    }
}

// Degrees of the key's scale (harmonic minor in minor keys, for the leading tone of the dominant).
inline int degree(const Key& key, int step)
{
    static constexpr int majorSteps[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int minorSteps[7] = {0, 2, 3, 5, 7, 8, 11};
    const int octave = step >= 0 ? step / 7 : (step - 6) / 7;
    const int within = step - 7 * octave;
    return 12 * octave + (key.major ? majorSteps[within] : minorSteps[within]);
}

// Four chords over and over, one a second, on the scale degrees `roots`: the bass on the root, the
// triad above it.
inline std::vector<Note> chordsInTurn(const Key& key, double seconds, const int (&roots)[4])
{
    std::vector<Note> notes;
    const int base = 48 + key.tonic; // the tonic in the third octave
    for (int bar = 0; bar < static_cast<int>(seconds); ++bar)
    {
        const int root = roots[bar % 4];
        notes.push_back({base - 12 + degree(key, root), static_cast<double>(bar), 1.0, 0.5});
        for (const int third : {0, 2, 4})
            notes.push_back({base + degree(key, root + third), static_cast<double>(bar), 1.0, 0.3});
    }
    return notes;
}

// I IV V I (i iv V i in minor).
inline std::vector<Note> cadence(const Key& key, double seconds)
{
    return chordsInTurn(key, seconds, {0, 3, 4, 0});
}

// A melody of quarter notes at 120 beats per minute over a bass of tonic, subdominant and dominant.
inline std::vector<Note> melody(const Key& key, double seconds)
{
    static constexpr int line[16] = {0, 2, 4, 2, 3, 5, 4, 3, 4, 6, 7, 4, 2, 1, 0, -3};
    static constexpr int bass[4] = {0, 3, 4, 0};
    std::vector<Note> notes;
    const int base = 60 + key.tonic;
    for (int beat = 0; beat < static_cast<int>(seconds * 2.0); ++beat)
    {
        notes.push_back({base + degree(key, line[beat % 16]), beat * 0.5, 0.5, 0.5});
        if (beat % 4 == 0)
            notes.push_back({base - 24 + degree(key, bass[(beat / 4) % 4]), beat * 0.5, 2.0, 0.4});
    }
    return notes;
}

// vi IV I V (in minor: VI iv i V), one chord per second in root position with the bass below, as
// pop songs loop them: the tonic chord comes third.
inline std::vector<Note> chordLoop(const Key& key, double seconds)
{
    return chordsInTurn(key, seconds, {5, 3, 0, 4});
}

inline Signal render(const std::vector<Note>& notes, Instrument instrument, double rate, int channels, double seconds,
                     double a4 = 440.0)
{
    std::vector<float> mono(static_cast<size_t>(seconds * rate));
    for (const auto& note : notes)
        addNote(mono, note, instrument, rate, a4);
    float peak = 0.0f;
    for (const float v : mono)
        peak = std::max(peak, std::abs(v));
    Signal out(static_cast<size_t>(channels), mono);
    for (int c = 0; c < channels; ++c)
        for (auto& v : out[static_cast<size_t>(c)])
            v *= (c == 0 ? 0.5f : 0.4f) / peak;
    return out;
}
} // namespace keyMaterial
