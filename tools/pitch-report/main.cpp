// melvora-pitch-report <original.wav> <corrected.wav> [--tolerance CENTS]: measures the fundamental of
// every note of the example melody over the middle half of the note, in both files, and prints how
// many cents each misses its target before and after correction. Exits 1 when a corrected note
// misses by more than the tolerance (5 cents unless given) or shows no pitch, 2 on a usage or file
// error (an argument that is not UTF-8 included). -h or --help, wherever it stands but as the
// tolerance's value, prints the usage on standard output and exits 0.

#include "tools/example-melody/ExampleMelody.h"
#include "tools/host/ArgumentFile.h"
#include "tools/host/HelpArgument.h"
#include "tools/host/Utf8Arguments.h"
#include "tools/host/WavFile.h"
#include "tools/pitch-report/PitchEstimator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr double defaultToleranceCents = 5.0;

// Channel 0 between the first and last quarter of note `index`.
std::optional<double> measureNote(const melvora::host::AudioFile& audio, std::size_t index)
{
    using namespace melvora::example;
    const double from = noteStartSeconds(index) + 0.25 * noteSeconds;
    const double to = noteStartSeconds(index) + 0.75 * noteSeconds;
    const auto first = static_cast<int>(std::lround(from * audio.sampleRate));
    const auto last = std::min(static_cast<int>(std::lround(to * audio.sampleRate)), audio.samples.getNumSamples());
    if (last <= first)
        return std::nullopt;
    const std::span<const float> middle(audio.samples.getReadPointer(0) + first,
                                        static_cast<std::size_t>(last - first));
    return melvora::tools::estimateFundamentalHz(middle, audio.sampleRate);
}

std::string formatCents(const std::optional<double>& hz, double targetHz)
{
    if (!hz)
        return "no pitch";
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", melvora::tools::centsBetween(*hz, targetHz));
    return text;
}

constexpr const char* usageText =
    "usage: melvora-pitch-report <original.wav> <corrected.wav> [--tolerance CENTS]\n"
    "       melvora-pitch-report -h | --help\n"
    "Prints how many cents each note of the example melody misses its target in both files, and\n"
    "fails (exit 1) when a corrected note misses by more than the tolerance (default 5 cents) or\n"
    "shows no pitch.\n";

int usage()
{
    std::cerr << usageText;
    return 2;
}

bool takesValue(std::string_view option)
{
    return option == "--tolerance";
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (melvora::host::asksForHelp(arguments, takesValue))
    {
        std::cout << usageText;
        return 0;
    }
    if (const auto refusal = melvora::host::argumentNotUtf8(arguments); !refusal.empty())
    {
        std::cerr << "melvora-pitch-report: " << refusal << '\n';
        return usage();
    }
    std::string paths[2];
    int pathCount = 0;
    double tolerance = defaultToleranceCents;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (takesValue(arg) && i + 1 < argc)
        {
            char* end = nullptr;
            tolerance = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(tolerance > 0.0))
                return usage();
        }
        else if (pathCount < 2 && !arg.starts_with("--"))
            paths[pathCount++] = arg;
        else
            return usage();
    }
    if (pathCount != 2)
        return usage();

    std::optional<melvora::host::AudioFile> audio[2];
    for (int f = 0; f < 2; ++f)
    {
        juce::String error;
        const auto file = melvora::host::fileFromArgument(juce::String::fromUTF8(paths[f].c_str()), error);
        if (file)
            audio[f] = melvora::host::readWav(*file, error);
        if (!audio[f])
        {
            std::cerr << "melvora-pitch-report: " << error << '\n';
            return 2;
        }
        for (const auto& warning : audio[f]->warnings)
            std::cerr << "melvora-pitch-report: warning: " << warning << '\n';
    }

    using melvora::example::melody;
    std::printf("%-6s %10s %16s %16s\n", "note", "target Hz", "before (cents)", "after (cents)");
    double worst = 0.0;
    bool allFound = true;
    for (std::size_t i = 0; i < melody.size(); ++i)
    {
        const double target = melvora::example::targetHz(melody[i]);
        const auto before = measureNote(*audio[0], i);
        const auto after = measureNote(*audio[1], i);
        std::printf("%-6s %10.2f %16s %16s\n", melody[i].name, target, formatCents(before, target).c_str(),
                    formatCents(after, target).c_str());
        if (after)
            worst = std::max(worst, std::abs(melvora::tools::centsBetween(*after, target)));
        else
            allFound = false;
    }

    const bool pass = allFound && worst <= tolerance;
    if (allFound)
        std::printf("largest error after correction: %.2f cents (tolerance %.2f): %s\n", worst, tolerance,
                    pass ? "pass" : "FAIL");
    else
        std::printf("a corrected note shows no pitch: FAIL\n");
    return pass ? 0 : 1;
}
