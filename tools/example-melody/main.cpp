// melvora-example-melody <output.wav>: writes the example melody of ExampleMelody.h as a mono WAV
// file: a voice-like harmonic tone, steady in pitch (no vibrato), each note detuned by its own amount.
// A name that is not UTF-8 is refused (exit 2). -h or --help, wherever it stands, prints the usage on
// standard output and exits 0, writing nothing.

#include "tools/example-melody/ExampleMelody.h"
#include "tools/host/ArgumentFile.h"
#include "tools/host/HelpArgument.h"
#include "tools/host/Utf8Arguments.h"
#include "tools/host/WavFile.h"

#include <array>
#include <cmath>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// A sung vowel's falling partial levels, six partials: the top one stays far below Nyquist.
constexpr std::array<double, 6> partialLevels{1.0, 0.7, 0.5, 0.35, 0.25, 0.15};
constexpr double attackSeconds = 0.04;
constexpr double releaseSeconds = 0.08;
constexpr double peakLevel = 0.5;

// Raised-cosine attack and release: no clicks for the transient detector to react to.
double envelope(double t, double length)
{
    const auto ramp = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
    if (t < attackSeconds)
        return ramp(t / attackSeconds);
    if (t > length - releaseSeconds)
        return ramp((length - t) / releaseSeconds);
    return 1.0;
}

juce::AudioBuffer<float> renderMelody()
{
    using namespace melvora::example;
    double levelSum = 0.0;
    for (const double level : partialLevels)
        levelSum += level;

    juce::AudioBuffer<float> out(1, static_cast<int>(std::ceil(totalSeconds() * sampleRate)));
    out.clear();
    for (std::size_t i = 0; i < melody.size(); ++i)
    {
        const double hz = sungHz(melody[i]);
        const int first = static_cast<int>(std::lround(noteStartSeconds(i) * sampleRate));
        const int length = static_cast<int>(std::lround(noteSeconds * sampleRate));
        for (int n = 0; n < length; ++n)
        {
            const double t = n / sampleRate;
            double s = 0.0;
            for (std::size_t k = 0; k < partialLevels.size(); ++k)
                s += partialLevels[k] * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(k + 1) * t);
            out.setSample(0, first + n, static_cast<float>(peakLevel / levelSum * envelope(t, noteSeconds) * s));
        }
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage =
        "usage: melvora-example-melody <output.wav>\n"
        "       melvora-example-melody -h | --help\n"
        "Writes the example melody, a C major tune with every note sung a little out of tune, as a\n"
        "mono WAV file.\n";
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (melvora::host::asksForHelp(arguments))
    {
        std::cout << usage;
        return 0;
    }
    if (argc != 2)
    {
        std::cerr << usage;
        return 2;
    }
    if (const auto refusal = melvora::host::argumentNotUtf8(arguments); !refusal.empty())
    {
        std::cerr << "melvora-example-melody: " << refusal << '\n' << usage;
        return 2;
    }
    juce::String error;
    const auto output = melvora::host::fileFromArgument(juce::String::fromUTF8(argv[1]), error);
    if (!output)
    {
        std::cerr << "melvora-example-melody: " << error << '\n' << usage;
        return 2;
    }
    if (!melvora::host::writeWav(*output, renderMelody(), melvora::example::sampleRate, error))
    {
        std::cerr << "melvora-example-melody: " << error << '\n';
        return 1;
    }
    return 0;
}
