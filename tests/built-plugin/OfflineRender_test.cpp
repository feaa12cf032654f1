// melvora-render's logic on the real plug-in: parameters by name in their own units, and latency
// compensation that leaves the dry signal exactly where it was, whatever the host block size.

#include "tests/built-plugin/HostedMelvora.h"
#include "tools/render/OfflineRender.h"

namespace melvora::test
{
namespace
{
using render::renderCompensated;
using render::setParameterFromText;

// A normalised float carries about 7 digits.
constexpr float normalisedTolerance = 1e-6f;

// One accepted entry: the parameter's name, a text in its own units, and the normalised position
// that text must reach.
struct AcceptedCase
{
    const char* name;
    const char* text;
    float normalised;
};

using RenderParameters = HostedMelvora;

TEST_F(RenderParameters, AValueInTheParametersOwnUnitsReachesItsNormalisedPosition)
{
    // Worked positions: Smoothing spans 0 to 300 ms, so 75 gives 75 / 300 = 0.25. Transpose spans
    // -24 to 24 st, so -12 gives 12 / 48 = 0.25 and +12 gives 0.75. MapPoint3 spans 0 to 11, so 6
    // gives 6 / 11. The later rows show that unit suffixes with or without a space, surrounding
    // blanks, an exponent, a leading plus and Bypass words in any case are all read.
    const AcceptedCase cases[] = {
        {"PitchCorrect", "100", 1.0f},    {"PitchCorrect", "25", 0.25f},
        {"Smoothing", "0", 0.0f},         {"Smoothing", "75", 0.25f},
        {"Transpose", "-12", 0.25f},      {"Transients", "150", 1.0f},
        {"MapPoint3", "6", 6.0f / 11.0f}, {"Bypass", "On", 1.0f},
        {"Bypass", "off", 0.0f},          {"Bypass", "1", 1.0f},
        {"Bypass", " 0 ", 0.0f},          {"PitchCorrect", "100%", 1.0f},
        {"Smoothing", "75 ms", 0.25f},    {"Transpose", "-12st", 0.25f},
        {"Transpose", " 12 st ", 0.75f},  {"PitchCorrect", "2.5e1", 0.25f},
        {"Transpose", "+12", 0.75f},
    };
    // The cases run one after another on the same instance, so each must move its parameter itself
    // rather than rely on a default.
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_TRUE(setParameterFromText(*plugin, c.name, c.text, error)) << error;
        // The value is read back through the hosted parameter, so the check covers what the
        // plug-in actually holds, not what the text parser computed.
        EXPECT_NEAR(host::findParameter(*plugin, c.name)->getValue(), c.normalised, normalisedTolerance)
            << c.name << "=" << c.text;
    }
}

// Each entry pairs a refused name and text with a part of the message it must produce.
TEST_F(RenderParameters, AnUnknownNameOrAValueOutsideTheRangeIsRefusedWithItsReason)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"Pitch", "1", "unknown parameter 'Pitch'; the plug-in has: Sensitivity, Transients"},
        {"PitchCorrect", "full", "is not a number; it takes 0 to 100 %"},
        {"Smoothing", "75 s", "'75 s' is not a number; it takes 0 to 300 ms"},
        {"Transpose", "12st%", "is not a number"},
        {"RootPitch", "D", "'D' is not a number; it takes 0 to 11"},
        {"PitchCorrect", "100.5", "takes 0 to 100 %"},
        {"Transpose", "-25", "takes -24 to 24 st"},
        {"MapPoint11", "12", "takes 0 to 11"},
        {"Bypass", "2", "parameter Bypass takes Off, On (or 0 or 1), not 2"},
        {"Bypass", "0.5", "(or 0 or 1), not 0.5"},
        {"Bypass", "yes please", "takes Off, On"},
        {"Bypass", "0x1", "parameter Bypass: the plug-in reads '0x1' as Off, not 1"},
    };
    for (const auto& c : cases)
    {
        // PitchCorrect is watched in every case, including those that name another parameter or no
        // known one, so any refusal must leave it untouched.
        auto* parameter = host::findParameter(*plugin, "PitchCorrect");
        const float before = parameter->getValue();
        juce::String error;
        EXPECT_FALSE(setParameterFromText(*plugin, c.name, c.text, error)) << c.name << "=" << c.text;
        // contains rather than equality: each reason is only a part of the message, so the rest of
        // the wording can change without breaking the test.
        EXPECT_TRUE(error.contains(c.reason)) << error;
        // Exact equality: a refused text must not move the value at all, not even by rounding.
        EXPECT_EQ(parameter->getValue(), before);
    }
}

// The parameter is the channel count and the host block size.
class RenderBlocks : public HostedMelvora, public testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(RenderBlocks, WithDryWetZeroTheCompensatedOutputIsTheInputItself)
{
    const auto [channels, blockSize] = GetParam();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(channels));
    layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(channels));
    // The layout is set before preparing, so that the instance is prepared for this channel count.
    ASSERT_TRUE(plugin->setBusesLayout(layout));
    juce::String error;
    // With DryWet at 0 the plug-in gives its input back delayed by its latency, so compensation
    // must remove exactly that delay.
    ASSERT_TRUE(setParameterFromText(*plugin, "DryWet", "0", error)) << error;
    prepareWithLatency(44100.0, blockSize);

    // 1.3 s: longer than the latency, and not a whole number of blocks.
    const auto stereo = stereoTestSignal(44100.0, 1.3);
    // At 44100 Hz, 1.3 s is 57330 samples.
    juce::AudioBuffer<float> input(channels, stereo.getNumSamples());
    // The test signal is stereo; a mono run takes only its first channel.
    for (int c = 0; c < channels; ++c)
        input.copyFrom(c, 0, stereo, c, 0, stereo.getNumSamples());

    juce::AudioBuffer<float> output(channels, input.getNumSamples());
    // read and written count the samples the two callbacks handled. Both must end at the input's
    // length, so compensation neither drops nor pads samples.
    int read = 0;
    int written = 0;
    // Fills the start of each block with the next count input samples and returns true on every
    // call.
    const auto fromInput = [&](juce::AudioBuffer<float>& block, int count)
    {
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, 0, input, c, read, count);
        read += count;
        return true;
    };
    // Appends count samples starting at start in a block, so the caller can hand over only part of
    // a block.
    const auto toOutput = [&](const juce::AudioBuffer<float>& block, int start, int count)
    {
        for (int c = 0; c < channels; ++c)
            output.copyFrom(c, written, block, c, start, count);
        written += count;
        return true;
    };
    ASSERT_TRUE(renderCompensated(*plugin, channels, input.getNumSamples(), blockSize, fromInput, toOutput));
    ASSERT_EQ(read, input.getNumSamples());
    ASSERT_EQ(written, input.getNumSamples());
    for (int c = 0; c < channels; ++c)
    {
        int mismatches = 0;
        for (int n = 0; n < input.getNumSamples(); ++n)
            mismatches += output.getSample(c, n) != input.getSample(c, n);
        EXPECT_EQ(mismatches, 0) << "channel " << c;
    }
}

// 2 channel counts × 4 block sizes give 8 instances. The sizes lie below, at and above 512, and
// 441 is not a power of two.
INSTANTIATE_TEST_SUITE_P(ChannelsAndBlockSizes, RenderBlocks,
                         testing::Combine(testing::Values(1, 2), testing::Values(64, 441, 512, 4096)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info)
                         {
                             // Builds names such as MonoBlock441 or StereoBlock4096 from the
                             // parameter tuple.
                             return (std::get<0>(info.param) == 1 ? std::string("Mono") : std::string("Stereo")) +
                                    "Block" + std::to_string(std::get<1>(info.param));
                         });
} // namespace
} // namespace melvora::test
