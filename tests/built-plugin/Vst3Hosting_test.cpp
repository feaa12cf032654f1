// Melvora.vst3 as a host sees it: loaded from its bundle through JUCE's VST3 hosting, never linked.

#include "tests/built-plugin/HostedMelvora.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace melvora::test
{
namespace
{
// The plug-in's text for a value, read back as a number (its texts are plain numbers).
double plainValue(juce::AudioProcessorParameter& parameter, float normalised)
{
    const auto text = parameter.getText(normalised, 1024);
    char* end = nullptr;
    const double value = std::strtod(text.toRawUTF8(), &end);
    EXPECT_EQ(*end, '\0') << parameter.getName(100) << " shows '" << text << "'";
    return value;
}

// A normalised float carries about 7 digits: a plain value comes back within this part of its range.
constexpr double plainTolerance = 1e-5;

// The engine's gain ripple is below 1 % (0.09 dB); the notes' onsets and ends may add a little.
constexpr double levelToleranceDb = 0.25;

TEST(Vst3Identity, TheModuleDeclaresMelvoraByTavrinAsAPitchShiftEffect)
{
    const auto& d = melvoraDescription();
    EXPECT_EQ(d.name, "Melvora");
    EXPECT_EQ(d.manufacturerName, "Tavrin");
    EXPECT_EQ(d.version, "1.3.0");
    EXPECT_TRUE(d.category.contains("Pitch Shift")) << d.category;
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_FALSE(d.isInstrument);
}

using HostedMelvoraParameters = HostedMelvora;

TEST_F(HostedMelvoraParameters, NineteenParametersInOrderWithTheirUnitsRangesAndDefaults)
{
    const auto cases = expectedParameters();
    const auto& parameters = plugin->getParameters();
    ASSERT_GE(parameters.size(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        auto& p = *parameters[static_cast<int>(i)];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(p.getName(100), c.name);
        EXPECT_EQ(p.getLabel(), c.unit);
        EXPECT_TRUE(p.isAutomatable());

        const double span = c.high - c.low;
        EXPECT_NEAR(plainValue(p, 0.0f), c.low, plainTolerance * span);
        EXPECT_NEAR(plainValue(p, 1.0f), c.high, plainTolerance * span);
        const double expectedDefault = (c.defaultValue - c.low) / span;
        EXPECT_NEAR(p.getDefaultValue(), expectedDefault, plainTolerance);
        EXPECT_NEAR(plainValue(p, p.getDefaultValue()), c.defaultValue, plainTolerance * span);
        // Before any automation each parameter stands at its default.
        EXPECT_NEAR(p.getValue(), expectedDefault, plainTolerance);
        // The host's text entry goes through the plug-in's own conversion.
        EXPECT_NEAR(p.getValueForText(juce::String(c.low + 0.75 * span)), 0.75, plainTolerance);
    }
}

TEST_F(HostedMelvoraParameters, EveryFurtherParameterIsTheWrappersOwnBypassOrAHiddenMidiController)
{
    const auto& parameters = plugin->getParameters();
    for (int i = static_cast<int>(expectedParameters().size()); i < parameters.size(); ++i)
    {
        EXPECT_TRUE(parameters[i] == plugin->getBypassParameter() || !parameters[i]->isAutomatable())
            << i << ": " << parameters[i]->getName(100);
    }
}

// The program names a VST3 host shows in its program menus, read from the module's unit information
// as hosts and validators do (JUCE's host lists programs only when there are two or more).
juce::StringArray vst3ProgramNames(juce::AudioPluginInstance& instance)
{
    auto* component = vst3ComponentOf(instance);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (component == nullptr || component->queryInterface(Steinberg::Vst::IUnitInfo_iid,
                                                          reinterpret_cast<void**>(&units)) != Steinberg::kResultOk)
        return {};

    juce::StringArray names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info{};
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            using Utf16 = juce::CharPointer_UTF16;
            Steinberg::Vst::String128 name{};
            if (units->getProgramName(info.id, program, name) == Steinberg::kResultOk)
                names.add(juce::String(Utf16(reinterpret_cast<const Utf16::CharType*>(name))));
        }
    }
    units->release();
    return names;
}

TEST_F(HostedMelvoraParameters, TheSingleProgramHasANameForTheHostsProgramMenu)
{
    EXPECT_EQ(vst3ProgramNames(*plugin), juce::StringArray("Default"));
}

using HostedMelvoraLatency = HostedMelvora;

TEST_F(HostedMelvoraLatency, IsTheEngineLatencyPlusOneChunkAndFollowsARateChange)
{
    const struct
    {
        double rate;
        int latency;
    } cases[] = {{44100.0, 7680}, {48000.0, 8192}, {44100.0, 7680}};
    for (const auto& c : cases)
    {
        prepareWithLatency(c.rate, 512);
        EXPECT_EQ(plugin->getLatencySamples(), c.latency) << c.rate << " Hz";
        plugin->releaseResources();
    }
}

struct LayoutCase
{
    const char* label;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;
};

class HostedMelvoraLayouts : public HostedMelvora, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(HostedMelvoraLayouts, MonoAndStereoOnlyAndTheSameOnBothSides)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(GetParam().input);
    layout.outputBuses.add(GetParam().output);
    EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), GetParam().accepted);
    EXPECT_EQ(plugin->setBusesLayout(layout), GetParam().accepted);
    if (GetParam().accepted)
    {
        EXPECT_EQ(plugin->getTotalNumOutputChannels(), GetParam().output.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HostedMelvoraLayouts,
    testing::Values(
        LayoutCase{"MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        LayoutCase{"StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        LayoutCase{"MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false},
        LayoutCase{"StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
        LayoutCase{"QuadToQuad", juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false},
        LayoutCase{"SurroundToSurround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(),
                   false}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.label; });

using HostedMelvoraAudio = HostedMelvora;

TEST_F(HostedMelvoraAudio, BelowElevenThousandTwentyFiveHertzEveryBlockIsSilent)
{
    for (const double rate : {8000.0, 11024.0})
    {
        // The processor announces no latency here, so there is nothing to wait for.
        plugin->prepareToPlay(rate, 512);
        const auto output = process(stereoTestSignal(rate, 1.0), 512);
        for (int c = 0; c < output.getNumChannels(); ++c)
            EXPECT_EQ(output.getMagnitude(c, 0, output.getNumSamples()), 0.0f) << rate << " Hz";
        plugin->releaseResources();
    }
}

TEST_F(HostedMelvoraAudio, WithDryWetZeroTenSecondsOfStereoComeOutAsTheInputDelayedByTheLatency)
{
    prepareWithLatency(44100.0, 512);
    const int latency = plugin->getLatencySamples();
    setParameter("DryWet", 0.0f);
    const auto input = stereoTestSignal(44100.0, 10.0);
    const auto output = process(input, 512);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(output.getMagnitude(c, 0, latency), 0.0f);
        int mismatches = 0;
        for (int n = latency; n < output.getNumSamples(); ++n)
            mismatches += output.getSample(c, n) != input.getSample(c, n - latency);
        EXPECT_EQ(mismatches, 0) << "channel " << c;
    }
}

TEST_F(HostedMelvoraAudio, TenSecondsOfStereoThroughTheEngineComeOutFiniteAtTheInputsLevel)
{
    prepareWithLatency(44100.0, 512);
    const int latency = plugin->getLatencySamples();
    const auto input = stereoTestSignal(44100.0, 10.0);
    const auto output = process(input, 512);

    for (int c = 0; c < 2; ++c)
    {
        int nonFinite = 0;
        for (int n = 0; n < output.getNumSamples(); ++n)
            nonFinite += !std::isfinite(output.getSample(c, n));
        EXPECT_EQ(nonFinite, 0) << "channel " << c;
        // With no correction asked for, the engine gives its input back at the same level.
        const int n = output.getNumSamples() - latency;
        const float inputLevel = input.getRMSLevel(c, 0, n);
        const float outputLevel = output.getRMSLevel(c, latency, n);
        EXPECT_NEAR(20.0 * std::log10(outputLevel / inputLevel), 0.0, levelToleranceDb) << "channel " << c;
    }
}

// A host that agrees a layout and then lays out its blocks itself, with `given` channels on each bus
// (Ardour 7 gives a mono track's effect two).
struct ChannelCountCase
{
    std::string label;
    juce::AudioChannelSet layout;
    int given;

    friend void PrintTo(const ChannelCountCase& c, std::ostream* out) { *out << c.label; }
};

class HostedMelvoraGivenChannels : public HostedMelvora, public testing::WithParamInterface<ChannelCountCase>
{
protected:
    // `input` (one row per given channel) through the module's own process call in host blocks; every
    // output channel starts each block filled with `unwritten`.
    std::vector<std::vector<float>> processGiven(const std::vector<std::vector<float>>& input, int blockSize)
    {
        Steinberg::Vst::IAudioProcessor* audio = nullptr;
        auto* component = vst3ComponentOf(*plugin);
        if (component == nullptr || component->queryInterface(Steinberg::Vst::IAudioProcessor::iid,
                                                              reinterpret_cast<void**>(&audio)) != Steinberg::kResultOk)
        {
            ADD_FAILURE() << "no IAudioProcessor";
            return {};
        }

        const auto channels = input.size();
        const auto length = static_cast<int>(input[0].size());
        std::vector<std::vector<float>> output(channels, std::vector<float>(input[0].size()));
        std::vector<std::vector<float>> in(channels, std::vector<float>(static_cast<size_t>(blockSize)));
        std::vector<std::vector<float>> out(channels, std::vector<float>(static_cast<size_t>(blockSize)));
        std::vector<float*> inPointers, outPointers;
        for (size_t c = 0; c < channels; ++c)
        {
            inPointers.push_back(in[c].data());
            outPointers.push_back(out[c].data());
        }

        Steinberg::Vst::AudioBusBuffers inputBus{}, outputBus{};
        inputBus.numChannels = outputBus.numChannels = static_cast<Steinberg::int32>(channels);
        inputBus.channelBuffers32 = inPointers.data();
        outputBus.channelBuffers32 = outPointers.data();
        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        for (int position = 0; position < length; position += blockSize)
        {
            const int n = std::min(blockSize, length - position);
            data.numSamples = n;
            for (size_t c = 0; c < channels; ++c)
            {
                std::copy_n(input[c].begin() + position, n, in[c].begin());
                std::fill(out[c].begin(), out[c].end(), unwritten);
            }
            EXPECT_EQ(audio->process(data), Steinberg::kResultOk);
            for (size_t c = 0; c < channels; ++c)
                std::copy_n(out[c].begin(), n, output[c].begin() + position);
        }
        audio->release();
        return output;
    }

    static constexpr float unwritten = 0.25f;
};

TEST_P(HostedMelvoraGivenChannels, TheAgreedChannelsAreProcessedAndEachExtraOutputIsAMonoCopyOrSilent)
{
    const auto& param = GetParam();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(param.layout);
    layout.outputBuses.add(param.layout);
    ASSERT_TRUE(plugin->setBusesLayout(layout));
    prepareWithLatency(44100.0, 512);
    const int latency = plugin->getLatencySamples();

    // With DryWet at 0 the effect gives its input back delayed by the latency, sample for sample. A
    // silent block through JUCE's own hosting hands the value to the plug-in.
    setParameter("DryWet", 0.0f);
    juce::AudioBuffer<float> silence(param.layout.size(), 512);
    silence.clear();
    juce::MidiBuffer midi;
    plugin->processBlock(silence, midi);

    // Every given channel different, so that an extra input channel read in place of an agreed one shows.
    const auto signal = stereoTestSignal(44100.0, 1.0);
    std::vector<std::vector<float>> input;
    for (int c = 0; c < param.given; ++c)
    {
        const auto* source = signal.getReadPointer(c % 2);
        input.emplace_back(source, source + signal.getNumSamples());
        for (auto& x : input.back())
            x *= 1.0f / static_cast<float>(1 + c / 2);
    }
    const auto output = processGiven(input, 512);
    ASSERT_EQ(output.size(), input.size());

    const int agreed = param.layout.size();
    for (int c = 0; c < param.given; ++c)
    {
        // An agreed channel is its own input delayed; an extra one copies a mono bus's only channel
        // and is silent on a wider bus.
        const bool copiesMono = c >= agreed && agreed == 1;
        const bool silent = c >= agreed && agreed > 1;
        int mismatches = 0;
        for (int n = 0; n < signal.getNumSamples(); ++n)
        {
            const float delayedInput =
                n < latency ? 0.0f : input[static_cast<size_t>(copiesMono ? 0 : c)][static_cast<size_t>(n - latency)];
            const float expected = silent ? 0.0f : delayedInput;
            mismatches += output[static_cast<size_t>(c)][static_cast<size_t>(n)] != expected;
        }
        EXPECT_EQ(mismatches, 0) << "channel " << c << " of " << param.given;
    }
}

INSTANTIATE_TEST_SUITE_P(ChannelCounts, HostedMelvoraGivenChannels,
                         testing::Values(ChannelCountCase{"MonoGivenOne", juce::AudioChannelSet::mono(), 1},
                                         ChannelCountCase{"MonoGivenTwo", juce::AudioChannelSet::mono(), 2},
                                         ChannelCountCase{"StereoGivenTwo", juce::AudioChannelSet::stereo(), 2},
                                         ChannelCountCase{"StereoGivenThree", juce::AudioChannelSet::stereo(), 3}),
                         [](const testing::TestParamInfo<ChannelCountCase>& info) { return info.param.label; });
} // namespace
} // namespace melvora::test
