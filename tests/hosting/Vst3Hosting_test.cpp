// Melvora.vst3 as a host sees it: loaded from its bundle through JUCE's VST3 hosting, never linked.

#include "tests/hosting/HostedMelvora.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace melvora::test
{
namespace
{
// The plug-in's text for a value, read back as a number (its texts are plain numbers).
double plainValue(juce::AudioProcessorParameter& parameter, float normalised)
{
    // A 1024-character limit, so no value text is cut short before it is parsed.
    const auto text = parameter.getText(normalised, 1024);
    char* end = nullptr;
    // strtod stops at the first character that is not part of a number. For example, "12.5 dB"
    // returns 12.5 with end on the space, which fails the check below while still giving back the
    // parsed part.
    const double value = std::strtod(text.toRawUTF8(), &end);
    EXPECT_EQ(*end, '\0') << parameter.getName(100) << " shows '" << text << "'";
    return value;
}

// A normalised float carries about 7 digits: a plain value comes back within this part of its range.
constexpr double plainTolerance = 1e-5;

// The engine's gain ripple is below 1 % (0.09 dB); the notes' onsets and ends may add a little.
constexpr double levelToleranceDb = 0.25;

// Needs no fixture: only the plug-in's description is checked, with no instance.
TEST(Vst3Identity, TheModuleDeclaresMelvoraByTavrinAsAPitchShiftEffect)
{
    const auto& d = melvoraDescription();
    EXPECT_EQ(d.name, "Melvora");
    EXPECT_EQ(d.manufacturerName, "Tavrin");
    EXPECT_EQ(d.version, "1.3.0");
    // The category string carries several sub-categories, so each is checked with contains rather
    // than equality.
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
    // The host may list more parameters than expected; the next test checks what those extras are.
    ASSERT_GE(parameters.size(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        auto& p = *parameters[static_cast<int>(i)];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(p.getName(100), c.name);
        EXPECT_EQ(p.getLabel(), c.unit);
        EXPECT_TRUE(p.isAutomatable());

        // The tolerances scale with the range. For example, a range of 0 to 100 with default 25
        // gives a span of 100, an expected normalised default of 0.25, and a tolerance of 0.001 on
        // plain values.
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
    // Starts right after the expected parameters, so this checks only the extras.
    for (int i = static_cast<int>(expectedParameters().size()); i < parameters.size(); ++i)
    {
        EXPECT_TRUE(parameters[i] == plugin->getBypassParameter() || ! parameters[i]->isAutomatable())
            << i << ": " << parameters[i]->getName(100);
    }
}

// The program names a VST3 host shows in its program menus, read from the module's unit information
// as hosts and validators do (JUCE's host lists programs only when there are two or more).
juce::StringArray vst3ProgramNames(juce::AudioPluginInstance& instance)
{
    // getExtensions calls the visit method that matches the instance's format; only the VST3 one
    // is overridden, so component stays null for any other format.
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);

    // queryInterface adds a reference to units, which the release below gives back; component
    // itself is not released here.
    auto* component = static_cast<Steinberg::Vst::IComponent*>(visitor.component);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // With no component or no IUnitInfo, the list comes back empty and the program-name test
    // fails.
    if (component == nullptr ||
        component->queryInterface(Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**>(&units)) !=
            Steinberg::kResultOk)
        return {};

    juce::StringArray names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info{};
        // A list whose information cannot be read is skipped rather than ending the walk.
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            using Utf16 = juce::CharPointer_UTF16;
            // Zeroed first, so the UTF-16 buffer of 128 characters ends in a terminator if the
            // plug-in writes less.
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
    // Exactly one program, and it is named.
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
        // Released between prepares, as a host does before it changes the rate.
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
    // Checking the layout and applying it must agree, whether the layout is refused or accepted.
    EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), GetParam().accepted);
    EXPECT_EQ(plugin->setBusesLayout(layout), GetParam().accepted);
    if (GetParam().accepted)
    {
        // One output channel for mono, two for stereo.
        EXPECT_EQ(plugin->getTotalNumOutputChannels(), GetParam().output.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HostedMelvoraLayouts,
    testing::Values(LayoutCase{"MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
                    LayoutCase{"StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
                    LayoutCase{"MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false},
                    LayoutCase{"StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
                    LayoutCase{"QuadToQuad", juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false},
                    LayoutCase{"SurroundToSurround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.label; });

using HostedMelvoraAudio = HostedMelvora;

TEST_F(HostedMelvoraAudio, BelowElevenThousandTwentyFiveHertzEveryBlockIsSilent)
{
    // 11024 Hz is one hertz under the 11025 Hz limit in the test's name.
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
        // The first latency samples must be exact silence.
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
            nonFinite += ! std::isfinite(output.getSample(c, n));
        EXPECT_EQ(nonFinite, 0) << "channel " << c;
        // With no correction asked for, the engine gives its input back at the same level.
        const int n = output.getNumSamples() - latency;
        const float inputLevel = input.getRMSLevel(c, 0, n);
        const float outputLevel = output.getRMSLevel(c, latency, n);
        // The level ratio in decibels must lie within 0.25 dB of unity.
        EXPECT_NEAR(20.0 * std::log10(outputLevel / inputLevel), 0.0, levelToleranceDb) << "channel " << c;
    }
}
} // namespace
} // namespace melvora::test
