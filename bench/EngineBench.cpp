// Engine/<Mono|Stereo>/<rate>: the pitch-correction engine on 60 s of a sung-like harmonic tone
// (a slow melody with vibrato, 12 partials), in blocks of 1024 as the plug-in feeds it, with
// PitchCorrect 1 and a shift on some notes so that every region is moved.
// Counter xRealTime = seconds of audio processed per second of wall time.
// Engine/Stereo/48000/LevelVsPortable: the same, in turns at the processor level this machine
// offers and at level 0 (a processor without identification presented); counters xRealTime (this
// machine's level), xRealTimeLevel0 and vsLevel0 = level-0 time / level time.

#include "dsp/engine/MelvoraIf.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/Dispatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double audioSeconds = 60.0;
constexpr int blockSize = 1024;
constexpr int partials = 12;

// f0 moves over a fourth around 196 Hz every 20 s with a 5.5 Hz, 30-cent vibrato; the phase is
// accumulated in double so that the tone stays clean over the whole minute.
std::vector<float> voice(int n, double rate, double baseHz, double gain)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double semitones =
            2.5 * std::sin(2.0 * std::numbers::pi * 0.05 * t) + 0.3 * std::sin(2.0 * std::numbers::pi * 5.5 * t);
        const double f0 = baseHz * std::exp2(semitones / 12.0);
        phase += 2.0 * std::numbers::pi * f0 / rate;
        double s = 0.0;
        for (int h = 1; h <= partials; ++h)
            s += std::sin(h * phase) / h;
        x[static_cast<std::size_t>(i)] = static_cast<float>(gain * s);
    }
    return x;
}

// The signal, an engine for it and the loop that feeds it the whole signal once.
class EngineRun
{
public:
    EngineRun(int channels, float rateIn) : rate(rateIn)
    {
        n = static_cast<int>(audioSeconds * rate) / blockSize * blockSize;
        in.push_back(voice(n, rate, 196.0, 0.25));
        if (channels == 2)
        {
            // The right channel adds a second voice a fifth up, so that the side carries signal.
            std::vector<float> right = voice(n, rate, 293.66, 0.15);
            for (std::size_t i = 0; i < right.size(); ++i)
                right[i] += 0.6f * in[0][i];
            in.push_back(std::move(right));
        }
        out.assign(static_cast<std::size_t>(channels), std::vector<float>(blockSize));
        if (MelvoraIf::CreateInstance(e, blockSize, rate, channels) != melvoraStatus::ok)
            return;
        e->setPitchCorrect(1.0f);
        for (const int note : {1, 4, 8})
            e->setNoteShift(note, 1.0f);
    }

    ~EngineRun() { MelvoraIf::DestroyInstance(e); }

    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    bool ready() const { return e != nullptr; }
    double audioSecondsPerRun() const { return n / static_cast<double>(rate); }

    void runOnce()
    {
        const float* inPointers[2] = {};
        float* outPointers[2] = {};
        for (std::size_t c = 0; c < out.size(); ++c)
            outPointers[c] = out[c].data();
        e->reset();
        for (int position = 0; position < n; position += blockSize)
        {
            for (std::size_t c = 0; c < in.size(); ++c)
                inPointers[c] = in[c].data() + position;
            e->process(inPointers, blockSize, outPointers);
            benchmark::DoNotOptimize(outPointers[0][0]);
        }
        benchmark::ClobberMemory();
    }

private:
    float rate;
    int n = 0;
    std::vector<std::vector<float>> in, out;
    MelvoraIf* e = nullptr;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void engine(benchmark::State& state, int channels, float rate)
{
    EngineRun run(channels, rate);
    if (!run.ready())
    {
        state.SkipWithError("no engine");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        run.runOnce();
    state.counters["xRealTime"] =
        static_cast<double>(state.iterations()) * run.audioSecondsPerRun() / secondsSince(start);
}

// A processor without the identification instruction: the dispatch falls back to level 0.
const CpuIdentification portableProcessor = {
    [] { return false; },
    [](CpuRegisters& out, int, int) { out = {}; },
    [] { return std::uint64_t{0}; },
    [] { return std::uint32_t{0}; },
};

// Publishes the table of the processor that identification presents.
void presentProcessor(const CpuIdentification& processor)
{
    setCpuIdentification(processor);
    tvrfInitDispatch(-1);
}

void engineAgainstLevel0(benchmark::State& state, int channels, float rate)
{
    // Each engine is made at its level, so that its FFT objects are that level's.
    EngineRun run(channels, rate);
    presentProcessor(portableProcessor);
    EngineRun portableRun(channels, rate);
    presentProcessor(nativeCpuIdentification());
    if (!run.ready() || !portableRun.ready())
    {
        state.SkipWithError("no engine");
        return;
    }
    // The table is read on every call, so each engine runs with its level's table published. They
    // take turns, so that a change in the machine's load falls on both alike.
    double levelSeconds = 0.0, portableSeconds = 0.0;
    for (auto _ : state)
    {
        const auto levelStart = std::chrono::steady_clock::now();
        run.runOnce();
        levelSeconds += secondsSince(levelStart);

        presentProcessor(portableProcessor);
        const auto portableStart = std::chrono::steady_clock::now();
        portableRun.runOnce();
        portableSeconds += secondsSince(portableStart);
        presentProcessor(nativeCpuIdentification());
    }

    const double audio = static_cast<double>(state.iterations()) * run.audioSecondsPerRun();
    state.counters["level"] = tvrfDispatchLevel();
    state.counters["xRealTime"] = audio / levelSeconds;
    state.counters["xRealTimeLevel0"] = audio / portableSeconds;
    state.counters["vsLevel0"] = portableSeconds / levelSeconds;
}

const bool registered = []
{
    for (const float rate : {44100.0f, 48000.0f})
    {
        for (const int channels : {1, 2})
        {
            const std::string name =
                std::string("Engine/") + (channels == 1 ? "Mono/" : "Stereo/") + std::to_string(static_cast<int>(rate));
            benchmark::RegisterBenchmark(name.c_str(), engine, channels, rate)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("Engine/Stereo/48000/LevelVsPortable", engineAgainstLevel0, 2, 48000.0f)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4)
        ->UseRealTime();
    return true;
}();
} // namespace
