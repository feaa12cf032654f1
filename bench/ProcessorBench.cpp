// Processor/Stereo/48000: MelvoraPlugin::processBlock as a host drives it, stereo at 48 kHz in
// blocks of 512 samples, on 30 s of two sung-like voices singing a stepped tune a little out of tune,
// with PitchCorrect at 100 % so that every chunk is corrected and mixed. The processor keeps running
// from one iteration to the next: a host never resets it between blocks.
// Counter xRealTime = seconds of audio processed per second of wall time.

#include "plugin/processor/MelvoraPlugin.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double audioSeconds = 30.0;

// Notes of 0.4 s, each 30 cents off an equal-tempered C major note; 10 partials falling as 1/k.
juce::AudioBuffer<float> twoVoices()
{
    constexpr double semitones[2][8] = {{0, 4, 7, 9, 5, 2, 11, 12}, {-5, -8, -1, -3, -7, -10, -5, 0}};
    const int length = static_cast<int>(audioSeconds * rate) / blockSize * blockSize;
    juce::AudioBuffer<float> signal(2, length);
    for (int c = 0; c < 2; ++c)
    {
        double phase = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const int note = static_cast<int>(n / (0.4 * rate)) % 8;
            const double hz = 261.63 * std::exp2((semitones[c][note] + 0.3) / 12.0);
            phase += 2.0 * std::numbers::pi * hz / rate;
            double s = 0.0;
            for (int k = 1; k <= 10; ++k)
                s += std::sin(k * phase) / k;
            signal.setSample(c, n, static_cast<float>(0.12 * s));
        }
    }
    return signal;
}

void processor(benchmark::State& state)
{
    // The processor posts to the message thread; a message manager has to exist for that.
    const juce::ScopedJuceInitialiser_GUI messageManager;
    const auto input = twoVoices();
    auto plugin = std::make_unique<MelvoraPlugin>();
    plugin->findParameter("PitchCorrect")->setValue(1.0f);
    plugin->prepareToPlay(rate, blockSize);

    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int position = 0; position < input.getNumSamples(); position += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom(c, 0, input, c, position, blockSize);
            plugin->processBlock(block, midi);
            benchmark::DoNotOptimize(block.getReadPointer(0)[0]);
        }
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["xRealTime"] = static_cast<double>(state.iterations()) * input.getNumSamples() / rate / seconds;
    // A processor that fell silent (unprepared, refused rate) would look fast for nothing.
    if (block.getMagnitude(0, blockSize) == 0.0f)
        state.SkipWithError("the processor returned silence");
    plugin->releaseResources();
}

BENCHMARK(processor)->Name("Processor/Stereo/48000")->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
