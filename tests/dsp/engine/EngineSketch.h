#pragma once

// A fixed set of engine runs (mono and stereo at 44.1 and 48 kHz; tones, a glide, a vibrato, noise
// bursts and silence; every setter at several values), each of which can run at any processor level
// this machine offers, and a compact sketch of their output to compare levels with.
//
// Per channel and block of sketchBlock samples: the L1 norm and projections onto fixed pseudo-random
// +-1 sequences. A projection moves by at most the L1 norm of the sample differences, so a change
// within rounding moves it by a tiny fraction of the block's L1 norm, while a wrong sample anywhere
// in the block moves it by about its own size.

#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/Dispatch.h"
#include "tests/dsp/engine/EngineRun.h"
#include "tests/dsp/vector/platform/FakeProcessor.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace engineSketch
{
constexpr int sketchBlock = 4096;
constexpr int projections = 3;
constexpr int processBlock = 512;
constexpr double segmentSeconds = 0.5;

struct Settings
{
    const char* name;
    float pitchCorrect;
    float sensitivity;
    float transients;
    float smoothingMs;
    float inputReference;
    float outputReference;
    std::vector<std::pair<int, float>> shifts; // note, semitones
    std::vector<int> disabled;                 // notes
};

inline const std::vector<Settings>& settingsTable()
{
    static const std::vector<Settings> table = {
        {"correctAndShift", 1.0f, 0.25f, 1.0f, 46.0f, 440.0f, 440.0f, {{1, 1.0f}, {4, 1.0f}, {8, 1.0f}}, {}},
        {"halfwayRetuned", 0.5f, 0.8f, 0.3f, 0.0f, 442.0f, 432.0f, {{9, -2.0f}, {2, 0.5f}}, {3, 10}},
        {"passThrough", 0.0f, 0.0f, 1.5f, 300.0f, 440.0f, 440.0f, {}, {}},
    };
    return table;
}

struct Scenario
{
    int channels;
    float rate;
    const Settings* settings;
    std::string name() const
    {
        return std::string(channels == 1 ? "Mono" : "Stereo") + std::to_string(static_cast<int>(rate)) + "_" +
               settings->name;
    }
};

inline std::vector<Scenario> scenarios()
{
    std::vector<Scenario> all;
    for (const Settings& s : settingsTable())
        for (const int channels : {1, 2})
            for (const float rate : {44100.0f, 48000.0f})
                all.push_back({channels, rate, &s});
    return all;
}

// Reproducible everywhere: no library distribution.
class Lcg
{
public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0; } // [-1, 1)

private:
    std::uint32_t state;
};

// Harmonic tone, glide, vibrato, noise bursts, silence; half a second each. f0Scale moves the
// pitched parts (the second stereo channel sings a fifth up).
inline std::vector<float> signal(double rate, double f0Scale, std::uint32_t seed)
{
    const int segment = static_cast<int>(segmentSeconds * rate);
    std::vector<float> x(static_cast<std::size_t>(5 * segment));
    double phase = 0.0;
    auto tone = [&](int i, double f0)
    {
        phase += 2.0 * std::numbers::pi * f0 / rate;
        double s = 0.0;
        for (int h = 1; h <= 10; ++h)
            s += std::sin(h * phase) / h;
        x[static_cast<std::size_t>(i)] = static_cast<float>(0.2 * s);
    };
    for (int i = 0; i < segment; ++i)
        tone(i, 220.0 * f0Scale);
    for (int i = 0; i < segment; ++i)
        tone(segment + i, f0Scale * 150.0 * std::exp2(1.4 * i / segment));
    for (int i = 0; i < segment; ++i)
        tone(2 * segment + i,
             f0Scale * 196.0 * std::exp2(0.5 / 12.0 * std::sin(2.0 * std::numbers::pi * 5.5 * i / rate)));
    Lcg random(seed);
    const int burst = static_cast<int>(0.05 * rate);
    const int period = static_cast<int>(0.2 * rate);
    for (int i = 0; i < segment; ++i)
        x[static_cast<std::size_t>(3 * segment + i)] =
            i % period < burst ? static_cast<float>(0.3 * random.uniform()) : 0.0f;
    return x; // the last segment stays silent
}

// Presents this processor without the features of the levels above `level` (level 0: without the
// identification instruction) for its lifetime, so that every dispatch, the engine objects' own
// included, publishes that level's table; then the real processor again.
class PresentedLevel
{
public:
    explicit PresentedLevel(int level)
    {
        cap() = level;
        const CpuIdentification& native = nativeCpuIdentification();
        setCpuIdentification({level == cpuLevelPortable ? noIdentification : native.hasCpuid, cappedQuery,
                              native.readXcr0, native.readSimdControlMask});
        tvrfInitDispatch(-1);
    }
    ~PresentedLevel()
    {
        setCpuIdentification(nativeCpuIdentification());
        tvrfInitDispatch(-1);
    }
    PresentedLevel(const PresentedLevel&) = delete;
    PresentedLevel& operator=(const PresentedLevel&) = delete;

private:
    static int& cap()
    {
        static int level = cpuLevelPortable;
        return level;
    }
    static bool noIdentification() { return false; }
    static void cappedQuery(CpuRegisters& out, int leaf, int subleaf)
    {
        nativeCpuIdentification().query(out, leaf, subleaf);
        if (leaf != 1)
            return;
        if (cap() < cpuLevelAvx)
            out.ecx &= ~leaf1::ecxAvx;
        if (cap() < cpuLevelSse42)
            out.ecx &= ~leaf1::ecxSse42;
        if (cap() < cpuLevelSse3)
            out.ecx &= ~leaf1::ecxSse3;
    }
};

// The processor levels this machine offers, level 0 first.
inline std::vector<int> offeredLevels()
{
    std::vector<int> levels{cpuLevelPortable};
    for (const int level : {cpuLevelSse2, cpuLevelSse3, cpuLevelSse42, cpuLevelAvx})
    {
        if (tvrfChooseLevel(level) == level)
            levels.push_back(level);
    }
    return levels;
}

// The scenario's input: the signal, and in stereo a second channel a fifth up mixed with the first.
inline engineRun::Audio scenarioInput(const Scenario& s)
{
    engineRun::Audio in;
    in.push_back(signal(s.rate, 1.0, 17u));
    if (s.channels == 2)
    {
        std::vector<float> right = signal(s.rate, 1.5, 29u);
        for (std::size_t i = 0; i < right.size(); ++i)
            right[i] = 0.5f * right[i] + 0.6f * in[0][i];
        in.push_back(std::move(right));
    }
    return in;
}

// The scenario's run of `in` (its scenarioInput, made once for every level) with `level` published
// throughout; empty output when that level could not be published or the engine was refused.
inline engineRun::Processed runScenario(const Scenario& s, const engineRun::Audio& in, int level)
{
    const PresentedLevel presented(level);
    if (tvrfDispatchLevel() != level)
        return {};
    engineRun::EngineHandle e(processBlock, s.rate, s.channels);
    if (e.engine == nullptr)
        return {};
    const Settings& set = *s.settings;
    e->setPitchCorrect(set.pitchCorrect);
    e->setSensitivity(set.sensitivity);
    e->setTransients(set.transients);
    e->setSmoothing(set.smoothingMs);
    e->setInputReference(set.inputReference);
    e->setOutputReference(set.outputReference);
    for (const auto& [note, semitones] : set.shifts)
        e->setNoteShift(note, semitones);
    for (const int note : set.disabled)
        e->setNoteEnabled(note, false);
    return engineRun::run(*e, in, processBlock);
}

struct BlockSketch
{
    double l1;
    double projection[projections];
};

// One channel's blocks.
inline std::vector<BlockSketch> sketch(const std::vector<float>& y)
{
    std::vector<BlockSketch> blocks;
    for (std::size_t start = 0; start + sketchBlock <= y.size(); start += sketchBlock)
    {
        BlockSketch b{};
        Lcg signs(12345u);
        for (int i = 0; i < sketchBlock; ++i)
        {
            const double v = y[start + static_cast<std::size_t>(i)];
            b.l1 += std::abs(v);
            for (double& p : b.projection)
                p += (signs.next() & 0x80000000u) != 0 ? v : -v;
        }
        blocks.push_back(b);
    }
    return blocks;
}
} // namespace engineSketch
