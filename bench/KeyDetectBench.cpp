// KeyDetect/Stereo/<rate>[/Fast]: the key detector on 10 s (the length of one "Learn key") of a
// stereo chord progression with eight partials per note, in host blocks of 512, asking for the
// overall key after every block as the plug-in does. A fresh instance per run: a detection never
// reuses one. Counter xRealTime = seconds of audio analysed per second of wall time.

#include "dsp/keydetect/CtKeRoN_If.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double audioSeconds = 10.0;
constexpr int blockSize = 512;

// I IV V I in D major, one chord a second, the triad and a bass note.
std::vector<float> progression(int n, double rate)
{
    const int chords[4][4] = {{50, 62, 66, 69}, {55, 67, 71, 74}, {57, 69, 73, 76}, {50, 62, 66, 69}};
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const auto& chord = chords[static_cast<int>(t) % 4];
        double s = 0.0;
        for (const int midi : chord)
        {
            const double f = 440.0 * std::exp2((midi - 69) / 12.0);
            for (int h = 1; h <= 8; ++h)
                s += std::sin(2.0 * std::numbers::pi * f * h * t) / h;
        }
        x[static_cast<std::size_t>(i)] = static_cast<float>(0.05 * s);
    }
    return x;
}

void keyDetect(benchmark::State& state, int rate, bool fast)
{
    const int n = static_cast<int>(audioSeconds * rate) / blockSize * blockSize;
    const std::vector<float> left = progression(n, rate);
    std::vector<float> right(left);
    for (auto& v : right)
        v *= 0.8f;
    std::vector<float> blockLeft(blockSize), blockRight(blockSize);
    float* rows[2] = {blockLeft.data(), blockRight.data()};
    KeyResult result{};

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        CtKeRoN_If* detector = nullptr;
        if (CtKeRoN_If::CreateInstance(detector, rate, 2, 0.0f, fast) != 0)
        {
            state.SkipWithError("no detector");
            return;
        }
        for (int position = 0; position < n; position += blockSize)
        {
            // The detector works in place: every block is copied in, as the processor does.
            std::copy_n(left.begin() + position, blockSize, blockLeft.begin());
            std::copy_n(right.begin() + position, blockSize, blockRight.begin());
            detector->process(rows, blockSize);
            detector->getOverallKey(&result, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(result.keyIndex);
        CtKeRoN_If::DestroyInstance(detector);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["xRealTime"] = static_cast<double>(state.iterations()) * n / rate / seconds;
}

const bool registered = []
{
    for (const int rate : {44100, 48000})
        for (const bool fast : {false, true})
        {
            const std::string name = "KeyDetect/Stereo/" + std::to_string(rate) + (fast ? "/Fast" : "");
            benchmark::RegisterBenchmark(name.c_str(), keyDetect, rate, fast)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    return true;
}();
} // namespace
