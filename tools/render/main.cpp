// melvora-render: loads Melvora.vst3 through JUCE's VST3 hosting, as a host does, and renders a WAV
// file through it offline, or writes a picture of its editor as a PNG file. See usageText for the
// options; -h or --help, wherever it stands as an argument of its own (not as an option's value),
// prints them and exits 0. Exits 2 on a usage error (a parameter that the plug-in refuses included,
// and an argument or a working folder's path that is not UTF-8), 1 on any other failure (a missing
// or unreadable file, a sample rate the effect does not process, an output that is a folder, a
// plug-in that does not load), with the reason on standard error. An output file is replaced only
// once the new one is written whole.

#include "tools/host/ArgumentFile.h"
#include "tools/host/FileReplacement.h"
#include "tools/host/HelpArgument.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/MelvoraSampleRates.h"
#include "tools/host/Utf8Arguments.h"
#include "tools/host/WavFile.h"
#include "tools/host/WindowManagerAtoms.h"
#include "tools/render/EditorScreenshot.h"
#include "tools/render/OfflineRender.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr int defaultBlockSize = 512;
constexpr int largestBlockSize = 1 << 20;
// How long the host waits for the plug-in to report its latency after preparing it.
constexpr int latencyReportTimeoutMs = 2000;
// How long the editor may take to draw itself (a sanitized build on a loaded machine is slow).
constexpr int screenshotTimeoutMs = 20000;
// How long the parameters given may take to come through the state that carries the view.
constexpr int parametersTimeoutMs = 20000;
constexpr double screenshotSampleRate = 44100.0;

struct Options
{
    juce::File plugin{MELVORA_VST3_BUNDLE};
    int blockSize = defaultBlockSize;
    std::vector<std::pair<juce::String, juce::String>> parameters;
    juce::File input;
    juce::File output;
    juce::File screenshot;
    std::optional<int> view;
};

constexpr const char* usageText =
    "usage: melvora-render [--plugin PATH.vst3] [--block N] [--param NAME=VALUE]... IN.wav OUT.wav\n"
    "       melvora-render [--plugin PATH.vst3] [--param NAME=VALUE]... --screenshot OUT.png [--view N]\n"
    "       melvora-render -h | --help\n"
    "  --plugin      the VST3 bundle (default: the one this build makes)\n"
    "  --block       host block size in samples (default 512)\n"
    "  --param       a host parameter by name, in its own units (e.g. PitchCorrect=100, Smoothing=0 ms,\n"
    "                Bypass=On); repeatable\n"
    "  --screenshot  opens the editor and writes its picture (needs an X display; Xvfb will do)\n"
    "  --view        the editor's view: 0 simple, 1 normal, 2 advanced, 3 microtuning\n";

int usage(const juce::String& problem)
{
    std::cerr << "melvora-render: " << problem << "\n" << usageText;
    return 2;
}

int fail(const juce::String& message)
{
    std::cerr << "melvora-render: " << message << '\n';
    return 1;
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> wholeNumber(const char* text, long low, long high)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < low || n > high)
        return std::nullopt;
    return static_cast<int>(n);
}

bool takesValue(std::string_view arg)
{
    return arg == "--plugin" || arg == "--block" || arg == "--screenshot" || arg == "--view" || arg == "--param";
}

// Only once every argument is known to be UTF-8 (argumentNotUtf8): a juce::String made from other
// bytes overruns its buffer.
juce::StringArray utf8Arguments(const std::vector<std::string>& bytes)
{
    juce::StringArray args;
    for (const auto& arg : bytes)
        args.add(juce::String::fromUTF8(arg.c_str()));
    return args;
}

// Empty when the arguments make a command; otherwise what is wrong with them.
juce::String parse(const juce::StringArray& args, Options& options)
{
    std::vector<juce::File> files;
    juce::String problem;
    const auto file = [&](const juce::String& name, juce::File& into)
    {
        const auto named = melvora::host::fileFromArgument(name, problem);
        into = named.value_or(juce::File());
        return named.has_value();
    };
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (takesValue(arg.toRawUTF8()) && i + 1 == args.size())
            return arg + " needs a value";
        if (arg == "--plugin")
        {
            if (!file(args[++i], options.plugin))
                return problem;
        }
        else if (arg == "--block")
        {
            const auto& text = args[++i];
            const auto n = wholeNumber(text.toRawUTF8(), 1, largestBlockSize);
            if (!n)
                return "--block " + text + ": the block size is a whole number of samples from 1 to " +
                       juce::String(largestBlockSize);
            options.blockSize = *n;
        }
        else if (arg == "--screenshot")
        {
            if (!file(args[++i], options.screenshot))
                return problem;
        }
        else if (arg == "--view")
        {
            const auto& text = args[++i];
            const auto n = wholeNumber(text.toRawUTF8(), melvora::render::firstView, melvora::render::lastView);
            if (!n)
                return "--view " + text + ": the view is a whole number from " +
                       juce::String(melvora::render::firstView) + " to " + juce::String(melvora::render::lastView);
            options.view = *n;
        }
        else if (arg == "--param")
        {
            const auto& assignment = args[++i];
            const int equals = assignment.indexOfChar('=');
            if (equals <= 0)
                return "--param " + assignment + ": expects NAME=VALUE, for example PitchCorrect=100";
            options.parameters.emplace_back(assignment.substring(0, equals), assignment.substring(equals + 1));
        }
        else if (!arg.startsWith("-") || arg == "-")
        {
            if (!file(arg, files.emplace_back()))
                return problem;
        }
        else
            return "unknown option " + arg;
    }
    if (options.screenshot != juce::File())
        return files.empty() ? juce::String() : "--screenshot writes a picture and takes no audio files";
    if (options.view)
        return "--view goes with --screenshot";
    if (files.size() != 2)
        return "expects an input and an output WAV file, not " + juce::String(files.size()) + " file(s)";
    options.input = files[0];
    options.output = files[1];
    return {};
}

// A parameter is an argument too, though only the loaded plug-in can judge it: empty when the plug-in
// takes every one given.
juce::String refusedParameter(juce::AudioPluginInstance& plugin, const Options& options)
{
    juce::String problem;
    for (const auto& [name, value] : options.parameters)
        if (!melvora::render::normalisedFromText(plugin, name, value, problem))
            return problem;
    return {};
}
} // namespace

int screenshot(const Options& options)
{
    juce::String error;
    auto plugin = melvora::host::loadVst3(options.plugin, screenshotSampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail(error);
    if (const auto problem = refusedParameter(*plugin, options); problem.isNotEmpty())
        return usage(problem);
    if (!melvora::render::setParametersAndView(*plugin, options.parameters, options.view, screenshotSampleRate,
                                               options.blockSize, parametersTimeoutMs, error))
        return fail(error);

    const auto picture = melvora::render::takeEditorScreenshot(*plugin, screenshotTimeoutMs, error);
    if (!picture.isValid())
        return fail(error);

    const auto writePicture = [&](const juce::File& temporary, juce::String& why)
    {
        juce::FileOutputStream out(temporary);
        juce::PNGImageFormat png;
        const bool written = out.openedOk() && png.writeImageToStream(picture, out);
        out.flush();
        if (written && out.getStatus().wasOk())
            return true;
        why = "cannot write " + options.screenshot.getFullPathName();
        return false;
    };
    if (!melvora::host::replaceFile(options.screenshot, writePicture, error))
        return fail(error);
    std::cout << "melvora-render: " << options.screenshot.getFileName() << ": the editor, " << picture.getWidth()
              << " x " << picture.getHeight() << "\n";
    return 0;
}

int main(int argc, char** argv)
{
    const std::vector<std::string> bytes(argv + 1, argv + argc);
    if (melvora::host::asksForHelp(bytes, takesValue))
    {
        std::cout << usageText;
        return 0;
    }
    if (const auto refusal = melvora::host::argumentNotUtf8(bytes); !refusal.empty())
        return usage(juce::String::fromUTF8(refusal.c_str()));
    // JUCE's plug-in hosting makes a juce::String of the working folder's path, unchecked; a folder
    // removed meanwhile it reads as empty, and only a relative name then needs it.
    if (const auto refusal = melvora::host::workingFolderNotUtf8(); !refusal.empty())
        return usage(juce::String::fromUTF8(refusal.c_str()));
    Options options;
    if (const auto problem = parse(utf8Arguments(bytes), options); problem.isNotEmpty())
        return usage(problem);
    const auto& target = options.screenshot != juce::File() ? options.screenshot : options.output;
    if (const auto refusal = melvora::host::refusedOutput(target); refusal.isNotEmpty())
        return fail(refusal);

    // Before JUCE connects to the display, so that a bare X server works too.
    if (options.screenshot != juce::File() && !melvora::host::internWindowManagerAtoms())
        return fail("no X display: run it under xvfb-run -a, or tests/support/with-private-display.sh");

    const juce::ScopedJuceInitialiser_GUI messageThread;
    if (options.screenshot != juce::File())
        return screenshot(options);

    // The input is read block by block as it is rendered: memory stays that of a block.
    const auto inputPath = options.input.getFullPathName();
    std::string why;
    const auto source = melvora::host::FileSource::open(inputPath.toStdString(), why);
    auto header = source != nullptr ? melvora::host::readWavHeader(*source, why) : std::nullopt;
    if (header)
        why = melvora::host::rateMelvoraRefuses(header->sampleRate);
    if (!header || !why.empty())
        return fail(inputPath + " " + why);
    for (const auto& warning : header->warnings)
        std::cerr << "melvora-render: warning: " << inputPath << " " << warning << '\n';

    const double sampleRate = header->sampleRate;
    juce::String error;
    auto plugin = melvora::host::loadVst3(options.plugin, sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail(error);

    const int channels = header->channels;
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet(channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channelSet);
    layout.outputBuses.add(channelSet);
    if (channelSet.size() != channels || !plugin->setBusesLayout(layout))
        return fail(plugin->getName() + " does not process " + juce::String(channels) + "-channel audio");

    for (const auto& [name, value] : options.parameters)
        if (!melvora::render::setParameterFromText(*plugin, name, value, error))
            return usage(error);

    // An offline bounce, as a host tells the plug-in.
    plugin->setNonRealtime(true);
    melvora::host::prepareAndWaitForLatency(*plugin, sampleRate, options.blockSize, latencyReportTimeoutMs);
    const int latency = plugin->getLatencySamples();
    std::uint64_t notFinite = 0;
    const auto renderInto = [&](const juce::File& temporary, juce::String& problem)
    {
        melvora::host::WavFileWriter writer(temporary, channels, sampleRate);
        std::uint64_t read = 0;
        std::string unread;
        const auto input = [&](juce::AudioBuffer<float>& block, int count)
        {
            if (!melvora::host::readWavFrames(*source, *header, read, static_cast<std::size_t>(count),
                                              block.getArrayOfWritePointers(), notFinite, unread))
                return false;
            read += static_cast<std::uint64_t>(count);
            return true;
        };
        const auto output = [&](const juce::AudioBuffer<float>& block, int start, int count)
        { return writer.write(block, start, count); };
        const bool rendered = melvora::render::renderCompensated(
            *plugin, channels, static_cast<juce::int64>(header->frames), options.blockSize, input, output);
        if (!unread.empty())
            problem = inputPath + " " + unread;
        else if (!writer.finish(problem) || !rendered)
            problem = "cannot write " + options.output.getFullPathName() + ": " + problem;
        return problem.isEmpty();
    };
    const bool written = melvora::host::replaceFile(options.output, renderInto, error);
    plugin->releaseResources();
    if (notFinite > 0)
        std::cerr << "melvora-render: warning: " << inputPath << " " << melvora::host::notFiniteWarning(notFinite)
                  << '\n';
    if (!written)
        return fail(error);
    std::cout << "melvora-render: " << options.output.getFileName() << ": " << header->frames << " samples, "
              << channels << " channel(s) at " << sampleRate << " Hz, blocks of " << options.blockSize << ", latency "
              << latency << " samples compensated\n";
    return 0;
}
