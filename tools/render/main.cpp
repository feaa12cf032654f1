// melvora-render: loads Melvora.vst3 through JUCE's VST3 hosting, as a host does, and renders a WAV
// file through it offline, or writes a picture of its editor as a PNG file. See usage() for the options. Exits 2 on a usage error, 1 on any other
// failure (a missing file, an unknown parameter, a plug-in that does not load), with the reason on
// standard error.

#include "tools/host/HostedPlugin.h"
#include "tools/host/WavFile.h"
#include "tools/host/WindowManagerAtoms.h"
#include "tools/render/EditorScreenshot.h"
#include "tools/render/OfflineRender.h"

#include <cstdlib>
#include <iostream>
#include <optional>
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

int usage()
{
    std::cerr << "usage: melvora-render [--plugin PATH.vst3] [--block N] [--param NAME=VALUE]... IN.wav OUT.wav\n"
                 "       melvora-render [--plugin PATH.vst3] [--param NAME=VALUE]... --screenshot OUT.png [--view N]\n"
                 "  --plugin      the VST3 bundle (default: the one this build makes)\n"
                 "  --block       host block size in samples (default 512)\n"
                 "  --param       a host parameter by name, in its own units (e.g. PitchCorrect=100); repeatable\n"
                 "  --screenshot  opens the editor and writes its picture (needs an X display; Xvfb will do)\n"
                 "  --view        the editor's view: 0 simple, 1 normal, 2 advanced, 3 microtuning\n";
    return 2;
}

int fail(const juce::String& message)
{
    std::cerr << "melvora-render: " << message << '\n';
    return 1;
}

bool parse(int argc, char** argv, Options& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::vector<juce::File> files;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
            options.plugin = cwd.getChildFile(argv[++i]);
        else if (arg == "--block" && hasValue)
        {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > largestBlockSize)
                return false;
            options.blockSize = static_cast<int>(n);
        }
        else if (arg == "--screenshot" && hasValue)
            options.screenshot = cwd.getChildFile(argv[++i]);
        else if (arg == "--view" && hasValue)
        {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < melvora::render::firstView || n > melvora::render::lastView)
                return false;
            options.view = static_cast<int>(n);
        }
        else if (arg == "--param" && hasValue)
        {
            const juce::String assignment(argv[++i]);
            const int equals = assignment.indexOfChar('=');
            if (equals <= 0)
                return false;
            options.parameters.emplace_back(assignment.substring(0, equals), assignment.substring(equals + 1));
        }
        else if (! arg.startsWith("--"))
            files.push_back(cwd.getChildFile(arg));
        else
            return false;
    }
    if (options.screenshot != juce::File())
        return files.empty();
    if (files.size() != 2 || options.view)
        return false;
    options.input = files[0];
    options.output = files[1];
    return true;
}
} // namespace

int screenshot(const Options& options)
{
    juce::String error;
    auto plugin = melvora::host::loadVst3(options.plugin, screenshotSampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail(error);
    if (! melvora::render::setParametersAndView(*plugin, options.parameters, options.view, screenshotSampleRate,
                                                options.blockSize, parametersTimeoutMs, error))
        return fail(error);

    const auto picture = melvora::render::takeEditorScreenshot(*plugin, screenshotTimeoutMs, error);
    if (! picture.isValid())
        return fail(error);

    options.screenshot.deleteFile();
    juce::FileOutputStream out(options.screenshot);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream(picture, out))
        return fail("cannot write " + options.screenshot.getFullPathName());
    std::cout << "melvora-render: " << options.screenshot.getFileName() << ": the editor, " << picture.getWidth()
              << " x " << picture.getHeight() << "\n";
    return 0;
}

int main(int argc, char** argv)
{
    Options options;
    if (! parse(argc, argv, options))
        return usage();

    // Before JUCE connects to the display, so that a bare X server works too.
    if (options.screenshot != juce::File() && ! melvora::host::internWindowManagerAtoms())
        return fail("no X display: run it under xvfb-run -a, or tests/support/with-private-display.sh");

    const juce::ScopedJuceInitialiser_GUI messageThread;
    if (options.screenshot != juce::File())
        return screenshot(options);

    juce::String error;
    const auto input = melvora::host::readWav(options.input, error);
    if (! input)
        return fail(error);

    auto plugin = melvora::host::loadVst3(options.plugin, input->sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail(error);

    const int channels = input->samples.getNumChannels();
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet(channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(channelSet);
    layout.outputBuses.add(channelSet);
    if (channelSet.size() != channels || ! plugin->setBusesLayout(layout))
        return fail(plugin->getName() + " does not process " + juce::String(channels) + "-channel audio");

    for (const auto& [name, value] : options.parameters)
        if (! melvora::render::setParameterFromText(*plugin, name, value, error))
            return fail(error);

    // An offline bounce, as a host tells the plug-in.
    plugin->setNonRealtime(true);
    melvora::host::prepareAndWaitForLatency(*plugin, input->sampleRate, options.blockSize, latencyReportTimeoutMs);
    const int latency = plugin->getLatencySamples();
    const auto output = melvora::render::renderCompensated(*plugin, input->samples, options.blockSize);
    plugin->releaseResources();

    if (! melvora::host::writeWav(options.output, output, input->sampleRate, error))
        return fail(error);
    std::cout << "melvora-render: " << options.output.getFileName() << ": " << output.getNumSamples() << " samples, "
              << channels << " channel(s) at " << input->sampleRate << " Hz, blocks of " << options.blockSize
              << ", latency " << latency << " samples compensated\n";
    return 0;
}
