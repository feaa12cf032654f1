#include "plugin/processor/MelvoraPlugin.h"

#include "dsp/vector/platform/AllocHooks.h"
#include "plugin/processor/ParameterIds.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/MapPointIndex.h"
#include "tests/plugin/processor/MappingRecorder.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
namespace ParameterIds = tavrin::melvora::ParameterIds;
using tavrin::test::firstMapPointIndex;
using Mapping = MelvoraPlugin::Mapping;
using Signal = std::vector<std::vector<float>>; // per channel

constexpr double rate44 = 44100.0;
constexpr int latency44 = 7680; // engine latency at 44.1 kHz (6656) plus the processor's 1024
constexpr int latency48 = 8192; // 7168 plus 1024

// Deterministic noise in -0.5..0.5 with a different sequence per channel.
Signal makeNoise(int channels, int samples)
{
    Signal signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples)));
    std::uint32_t state = 12345u;

    for (auto& channel : signal)
        for (auto& sample : channel)
        {
            state = state * 1664525u + 1013904223u;
            sample = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }

    return signal;
}

Signal makeSine(int channels, int samples, double hz, double sampleRate, float amplitude)
{
    Signal signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples)));

    for (auto& channel : signal)
        for (size_t k = 0; k < channel.size(); ++k)
            channel[k] = amplitude * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * hz *
                                                                 static_cast<double>(k) / sampleRate));

    return signal;
}

enum class Road
{
    processed,
    bypassed
};

// Runs the signal through the processor in host blocks of blockSize samples (the last one shorter);
// road(blockIndex) chooses processBlock or processBlockBypassed.
template <typename RoadChoice>
Signal render(MelvoraPlugin& plugin, const Signal& input, int blockSize, RoadChoice&& road)
{
    const auto channels = static_cast<int>(input.size());
    const auto total = static_cast<int>(input[0].size());
    Signal output(input.size(), std::vector<float>(input[0].size()));
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0, block = 0; start < total; start += blockSize, ++block)
    {
        const auto n = std::min(blockSize, total - start);
        buffer.setSize(channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data() + start, n);

        if (road(block) == Road::processed)
            plugin.processBlock(buffer, midi);
        else
            plugin.processBlockBypassed(buffer, midi);

        for (int c = 0; c < channels; ++c)
            std::copy_n(buffer.getReadPointer(c), n, output[static_cast<size_t>(c)].data() + start);
    }

    return output;
}

Signal render(MelvoraPlugin& plugin, const Signal& input, int blockSize)
{
    return render(plugin, input, blockSize, [](int) { return Road::processed; });
}

// The index of the first sample where output is not input delayed by `delay` (zeros before it);
// -1 when there is none.
long firstMisalignment(const Signal& input, const Signal& output, int delay)
{
    for (size_t c = 0; c < input.size(); ++c)
        for (size_t k = 0; k < output[c].size(); ++k)
        {
            const auto expected = k < static_cast<size_t>(delay) ? 0.0f : input[c][k - static_cast<size_t>(delay)];
            if (output[c][k] != expected)
                return static_cast<long>(k);
        }

    return -1;
}

// The largest magnitude of samples from .. to (the end when to is 0).
float peak(const Signal& signal, size_t from, size_t to = 0)
{
    auto level = 0.0f;
    for (const auto& channel : signal)
        for (size_t k = from; k < (to == 0 ? channel.size() : to); ++k)
            level = std::max(level, std::abs(channel[k]));
    return level;
}

void setLayout(MelvoraPlugin& plugin, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    ASSERT_TRUE(plugin.setBusesLayout(layout));
}

// Makes every allocation of the signal-processing code (engine, buffers, rings) fail after the
// first `allowed`, for one scope.
class ScopedAllocationLimit
{
public:
    explicit ScopedAllocationLimit(int allowed) : saved(tvrfAllocHook)
    {
        remaining() = allowed;
        previous() = saved;
        tvrfAllocHook = [](int size, int alignment) -> void*
        {
            if (remaining() <= 0)
                return nullptr;
            --remaining();
            return previous()(size, alignment);
        };
    }
    ~ScopedAllocationLimit() { tvrfAllocHook = saved; }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

private:
    static int& remaining()
    {
        static int count = 0;
        return count;
    }
    static tvrfAllocFunction& previous()
    {
        static tvrfAllocFunction hook = nullptr;
        return hook;
    }

    tvrfAllocFunction saved;
};

// How many allocations of the signal-processing code one factory call makes.
int engineAllocations(float sampleRate, int channels)
{
    static int counted = 0;
    const auto saved = tvrfAllocHook;
    static tvrfAllocFunction previous = nullptr;
    previous = saved;
    counted = 0;
    tvrfAllocHook = [](int size, int alignment) -> void*
    {
        ++counted;
        return previous(size, alignment);
    };
    MelvoraIf* engine = nullptr;
    const auto status = MelvoraIf::CreateInstance(engine, 512, sampleRate, channels);
    tvrfAllocHook = saved;
    EXPECT_EQ(status, melvoraStatus::ok);
    MelvoraIf::DestroyInstance(engine);
    return counted;
}

class MelvoraPluginTest : public tavrin::test::MessageThreadFixture
{
protected:
    std::unique_ptr<MelvoraPlugin> makePlugin(double sampleRate, int blockSize, float dryWet)
    {
        auto plugin = std::make_unique<MelvoraPlugin>();
        plugin->findParameter(ParameterIds::dryWet)->setValue(dryWet);
        plugin->prepareToPlay(sampleRate, blockSize);
        return plugin;
    }
};

//==============================================================================
TEST_F(MelvoraPluginTest, ReportsTheEngineLatencyPlusOneChunk)
{
    struct Case
    {
        double rate;
        int latency;
    };

    for (const auto& c : {Case{rate44, latency44}, Case{48000.0, latency48}})
    {
        SCOPED_TRACE(c.rate);
        MelvoraPlugin plugin;
        plugin.prepareToPlay(c.rate, 512);
        EXPECT_EQ(plugin.getLatencySamples(), c.latency);
    }

    // A new rate after a successful preparation rebuilds everything and the latency follows it.
    MelvoraPlugin plugin;
    plugin.prepareToPlay(rate44, 512);
    plugin.prepareToPlay(48000.0, 512);
    EXPECT_EQ(plugin.getLatencySamples(), latency48);
}

class HostBlockSizes : public MelvoraPluginTest, public testing::WithParamInterface<int>
{
};

// Enough for a few of the largest blocks, and well past the latency.
constexpr int blockTestLength = 4 * 32768;

TEST_P(HostBlockSizes, DryOutputIsTheInputDelayedByTheReportedLatency)
{
    const auto blockSize = GetParam();
    const auto input = makeNoise(2, blockTestLength);
    auto plugin = makePlugin(rate44, blockSize, 0.0f);

    ASSERT_EQ(plugin->getLatencySamples(), latency44);
    EXPECT_EQ(firstMisalignment(input, render(*plugin, input, blockSize), latency44), -1);
}

// The engine sees the same 1024-sample chunks whatever the host's block size, so the corrected
// output is bit-identical to the one rendered in blocks of 1024.
TEST_P(HostBlockSizes, CorrectedOutputDoesNotDependOnTheBlockSize)
{
    const auto blockSize = GetParam();
    const auto input = makeSine(2, blockTestLength, 220.0, rate44, 0.5f);

    auto reference = makePlugin(rate44, 1024, 1.0f);
    const auto expected = render(*reference, input, 1024);
    ASSERT_GT(peak(expected, latency44), 0.1f) << "the engine must be heard for the comparison to mean anything";

    auto plugin = makePlugin(rate44, blockSize, 1.0f);
    const auto output = render(*plugin, input, blockSize);

    for (size_t c = 0; c < input.size(); ++c)
        ASSERT_EQ(output[c], expected[c]) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P(Processor, HostBlockSizes, testing::Values(1, 441, 512, 1024, 4096, 32768));

TEST_F(MelvoraPluginTest, BlocksLargerThanPreparedAreProcessedInFull)
{
    const auto input = makeNoise(2, 3 * 40000);
    auto plugin = makePlugin(rate44, 512, 0.0f);
    EXPECT_EQ(firstMisalignment(input, render(*plugin, input, 40000), latency44), -1);
}

// (wet·U + dry·(1−U))·(U − U² + 1), with wet the fully corrected output and dry the delayed input,
// each rendered on its own by a fresh processor.
TEST_F(MelvoraPluginTest, MixesWetAndDryByTheDryWetLaw)
{
    // The law in float against the same law in double: a few rounding steps of the wet magnitude.
    constexpr double tolerance = 8.0 * std::numeric_limits<float>::epsilon();

    const auto input = makeSine(2, 6 * 8192, 330.0, rate44, 0.5f);
    auto wetPlugin = makePlugin(rate44, 512, 1.0f);
    auto dryPlugin = makePlugin(rate44, 512, 0.0f);
    const auto wet = render(*wetPlugin, input, 512);
    const auto dry = render(*dryPlugin, input, 512);
    ASSERT_GT(peak(wet, latency44), 0.1f);

    for (const float dryWet : {0.25f, 0.5f, 0.8f})
    {
        SCOPED_TRACE(dryWet);
        const double u = dryWet;
        auto plugin = makePlugin(rate44, 512, dryWet);
        const auto mixed = render(*plugin, input, 512);

        for (size_t c = 0; c < input.size(); ++c)
            for (size_t k = 0; k < input[c].size(); ++k)
            {
                const auto expected = (wet[c][k] * u + dry[c][k] * (1.0 - u)) * (u - u * u + 1.0);
                ASSERT_NEAR(mixed[c][k], expected, tolerance) << "channel " << c << ", sample " << k;
            }
    }
}

// Whatever the host sends, it gets finite audio back, from dry to wet: a burst at the end of the
// float range (which the engine's transforms and the lifted mix cannot carry) and single samples
// that are not numbers (which reach the mix through the dry path even at 100 % wet).
TEST_F(MelvoraPluginTest, OddInputComesOutFinite)
{
    struct Odd
    {
        float value;
        int samples;
    };
    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (const Odd odd : {Odd{std::numeric_limits<float>::max(), 64}, Odd{std::numeric_limits<float>::quiet_NaN(), 1},
                          Odd{-infinity, 1}})
    {
        auto input = makeSine(2, 6 * 8192, 330.0, rate44, 0.5f);
        for (auto& channel : input)
            for (int k = 0; k < odd.samples; ++k)
                channel[static_cast<size_t>(10000 + k)] = k % 2 == 0 ? odd.value : -odd.value;

        for (const float dryWet : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(juce::String(odd.value) + " at DryWet " + juce::String(dryWet));
            auto plugin = makePlugin(rate44, 512, dryWet);
            const auto output = render(*plugin, input, 512);
            long nonFinite = 0;
            for (const auto& channel : output)
                nonFinite += std::count_if(channel.begin(), channel.end(), [](float v) { return !std::isfinite(v); });
            EXPECT_EQ(nonFinite, 0);
        }
    }
}

TEST_F(MelvoraPluginTest, BypassKeepsTheOutputAligned)
{
    const auto input = makeNoise(2, 40 * 1000);
    auto plugin = makePlugin(rate44, 1000, 0.0f);

    // Runs of processed and bypassed blocks of a size that never lines up with the chunks.
    const auto output =
        render(*plugin, input, 1000, [](int block) { return (block / 3) % 2 == 0 ? Road::processed : Road::bypassed; });

    EXPECT_EQ(firstMisalignment(input, output, latency44), -1);
}

// A bypass hands on what it is fed bit for bit, odd samples included; those still in the dry delay
// when processing resumes reach the mix, which must take them as the processed road would.
TEST_F(MelvoraPluginTest, OddSamplesFedDuringABypassComeOutFiniteAfterIt)
{
    constexpr int blockSize = 512;
    constexpr int resume = 16 * 1024; // a chunk boundary: every chunk before it is a bypassed one
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Output before this came from bypassed chunks: the one waiting in the output buffer included.
    constexpr auto firstMixed = static_cast<size_t>(resume + 1024);

    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity})
    {
        // Odd samples over the bypass's last 8192: the older ones leave during the bypass, the
        // newer ones (the dry delay is 6656) after it.
        auto input = makeSine(2, resume + 16 * 1024, 330.0, rate44, 0.5f);
        for (auto& channel : input)
            for (int k = resume - 8192; k < resume; k += 97)
                channel[static_cast<size_t>(k)] = odd;

        for (const float dryWet : {0.0f, 0.5f, 1.0f})
        {
            SCOPED_TRACE(juce::String(odd) + " at DryWet " + juce::String(dryWet));
            auto plugin = makePlugin(rate44, blockSize, dryWet);
            const auto output =
                render(*plugin, input, blockSize,
                       [](int block) { return block < resume / blockSize ? Road::bypassed : Road::processed; });

            long changed = 0;
            long nonFinite = 0;
            long oddPassed = 0;
            for (size_t c = 0; c < output.size(); ++c)
                for (size_t k = 0; k < output[c].size(); ++k)
                {
                    const float got = output[c][k];
                    if (k >= firstMixed)
                        nonFinite += std::isfinite(got) ? 0 : 1;
                    else
                    {
                        const float sent = k < latency44 ? 0.0f : input[c][k - latency44];
                        changed += std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(sent) ? 1 : 0;
                        oddPassed += std::isfinite(sent) ? 0 : 1;
                    }
                }
            EXPECT_EQ(changed, 0) << "the bypass changed what it passed";
            EXPECT_GT(oddPassed, 0) << "no odd sample left during the bypass";
            EXPECT_EQ(nonFinite, 0);
        }
    }
}

// The engine has not heard the bypassed audio: the first processed block after a bypass restarts
// it, so what it held from before the bypass never comes out.
TEST_F(MelvoraPluginTest, FirstProcessedBlockAfterABypassRestartsTheEngine)
{
    constexpr int blockSize = 1024;
    constexpr int before = 64 * blockSize;
    constexpr int bypassed = blockSize;
    auto input = makeSine(2, before + bypassed + 16 * blockSize, 220.0, rate44, 0.5f);

    for (auto& channel : input)
        std::fill(channel.begin() + before, channel.end(), 0.0f);

    auto plugin = makePlugin(rate44, blockSize, 1.0f);
    const auto output =
        render(*plugin, input, blockSize,
               [](int block) { return block == before / blockSize ? Road::bypassed : Road::processed; });

    ASSERT_GT(peak(output, before - blockSize, before), 0.1f) << "the engine still sounds when the bypass begins";

    // After the chunk that was waiting in the output buffer and the bypassed one, silence alone.
    const auto afterBypass = static_cast<size_t>(before + bypassed + 2 * blockSize);
    EXPECT_EQ(peak(output, afterBypass), 0.0f);
}

TEST_F(MelvoraPluginTest, SteadyBlocksAllocateNothing)
{
    const auto input = makeSine(2, 512, 440.0, rate44, 0.5f);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    auto plugin = makePlugin(rate44, 512, 0.5f);

    const auto runBlocks = [&](bool bypassed, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, input[static_cast<size_t>(c)].data(), 512);

            if (bypassed)
                plugin->processBlockBypassed(buffer, midi);
            else
                plugin->processBlock(buffer, midi);
        }
    };

    runBlocks(false, 40);
    dispatchPending();

    for (const bool bypassed : {false, true})
    {
        runBlocks(bypassed, 2); // the switch itself (an engine reset) is not a steady block
        ScopedAllocationCount allocations;
        runBlocks(bypassed, 100);
        EXPECT_EQ(allocations.count(), 0) << (bypassed ? "bypassed" : "processed");
    }
}

//==============================================================================
TEST_F(MelvoraPluginTest, UnsupportedRateLeavesItSilentAndRaisesTheWarning)
{
    auto plugin = makePlugin(11024.0, 512, 0.0f);
    ASSERT_TRUE(runUntil([&] { return plugin->getStateModel().sampleRateWarningState.getValue(); }));

    const auto input = makeNoise(2, 4096);
    EXPECT_EQ(peak(render(*plugin, input, 512), 0), 0.0f);

    plugin->prepareToPlay(11025.0, 512);
    ASSERT_TRUE(runUntil([&] { return !plugin->getStateModel().sampleRateWarningState.getValue(); }));
    EXPECT_GT(peak(render(*plugin, makeNoise(2, 16384), 512), 0), 0.1f);

    for (const auto rate :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -44100.0, 0.0, 1.0e300})
    {
        SCOPED_TRACE(rate);
        plugin->prepareToPlay(rate, 512);
        EXPECT_EQ(peak(render(*plugin, input, 512), 0), 0.0f);
    }
}

// Out of memory while the engine or the buffers are built: no engine is used, and blocks are silence
// until a later preparation succeeds.
TEST_F(MelvoraPluginTest, ExhaustedMemoryLeavesItUnpreparedAndSilent)
{
    const auto input = makeNoise(2, 4096);
    const auto inEngine = engineAllocations(static_cast<float>(rate44), 2) / 2;
    const auto afterEngine = engineAllocations(static_cast<float>(rate44), 2) + 1;

    for (const auto allowed : {0, inEngine, afterEngine})
    {
        SCOPED_TRACE(allowed);
        MelvoraPlugin plugin;
        plugin.findParameter(ParameterIds::dryWet)->setValue(0.0f);
        {
            const ScopedAllocationLimit limit(allowed);
            plugin.prepareToPlay(rate44, 512);
        }
        EXPECT_EQ(peak(render(plugin, input, 512), 0), 0.0f);

        plugin.prepareToPlay(rate44, 512);
        const auto later = makeNoise(2, 16384);
        EXPECT_EQ(firstMisalignment(later, render(plugin, later, 512), latency44), -1);
    }
}

TEST_F(MelvoraPluginTest, PreparingAgainAlikeKeepsEverything)
{
    auto plugin = makePlugin(rate44, 512, 0.0f);
    const auto input = makeNoise(2, 16384);
    const auto firstHalf = render(*plugin, input, 512);

    {
        ScopedAllocationCount allocations;
        plugin->prepareToPlay(rate44, 512);
        EXPECT_EQ(allocations.count(), 0);
    }

    // Nothing was rebuilt: the stream goes on where it was.
    Signal both = input;
    for (size_t c = 0; c < both.size(); ++c)
        both[c].insert(both[c].end(), input[c].begin(), input[c].end());
    const auto secondHalf = render(*plugin, input, 512);
    Signal output = firstHalf;
    for (size_t c = 0; c < output.size(); ++c)
        output[c].insert(output[c].end(), secondHalf[c].begin(), secondHalf[c].end());

    EXPECT_EQ(firstMisalignment(both, output, latency44), -1);
}

TEST_F(MelvoraPluginTest, ChannelCountChangeAtTheSameRateAndSizePreparesAgain)
{
    MelvoraPlugin plugin;
    plugin.findParameter(ParameterIds::dryWet)->setValue(0.0f);
    setLayout(plugin, juce::AudioChannelSet::mono());
    plugin.prepareToPlay(rate44, 512);

    setLayout(plugin, juce::AudioChannelSet::stereo());
    plugin.prepareToPlay(rate44, 512);

    // Prepared for one channel the second would be cleared.
    const auto input = makeNoise(2, 16384);
    EXPECT_EQ(firstMisalignment(input, render(plugin, input, 512), latency44), -1);
}

TEST_F(MelvoraPluginTest, BuffersOfAnyChannelCountAreHandled)
{
    auto plugin = makePlugin(rate44, 512, 0.0f);

    // A mono buffer on a stereo preparation: its one channel, delayed.
    const auto mono = makeNoise(1, 16384);
    EXPECT_EQ(firstMisalignment(mono, render(*plugin, mono, 512), latency44), -1);

    // No channels, or no samples: nothing to do, nothing breaks.
    juce::AudioBuffer<float> empty(0, 512);
    juce::AudioBuffer<float> noSamples(2, 0);
    juce::MidiBuffer midi;
    plugin->processBlock(empty, midi);
    plugin->processBlock(noSamples, midi);
    plugin->processBlockBypassed(empty, midi);

    // Channels beyond the prepared ones are cleared.
    auto plugin2 = makePlugin(rate44, 512, 0.0f);
    const auto three = makeNoise(3, 16384);
    const auto output = render(*plugin2, three, 512);
    EXPECT_EQ(firstMisalignment({three[0], three[1]}, {output[0], output[1]}, latency44), -1);
    EXPECT_EQ(peak({output[2]}, 0), 0.0f);
}

TEST_F(MelvoraPluginTest, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    MelvoraPlugin plugin;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Case
    {
        juce::AudioChannelSet input, output;
        bool accepted;
    };

    for (const auto& c :
         {Case{mono, mono, true}, Case{stereo, stereo, true}, Case{mono, stereo, false}, Case{stereo, mono, false},
          Case{surround, surround, false}, Case{juce::AudioChannelSet::disabled(), stereo, false}})
    {
        SCOPED_TRACE(c.input.getDescription() + " to " + c.output.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(plugin.checkBusesLayoutSupported(layout), c.accepted);
    }
}

//==============================================================================
TEST_F(MelvoraPluginTest, HostParametersStartAtTheModelDefaults)
{
    MelvoraPlugin plugin;
    const auto& parameters = plugin.getParameters();
    ASSERT_EQ(parameters.size(), firstMapPointIndex + 12);

    struct Expected
    {
        const char* name;
        const char* unit;
        float normalisedDefault; // the default over the host range
    };

    const Expected hostParameters[] = {
        {"Sensitivity", "%", 50.0f / 100.0f},
        {"Transients", "%", 100.0f / 150.0f},
        {"Smoothing", "ms", 46.0f / 300.0f},
        {"PitchCorrect", "%", 0.0f},
        {"DryWet", "%", 1.0f},
        {"RootPitch", "", 0.0f},
        {"Transpose", "st", 24.0f / 48.0f},
    };

    ASSERT_EQ(std::size(hostParameters), tavrin::melvora::hostParameterCount);
    for (std::size_t i = 0; i < std::size(hostParameters); ++i)
    {
        const auto& e = hostParameters[i];
        SCOPED_TRACE(e.name);
        auto* parameter = parameters[static_cast<int>(i)];
        EXPECT_EQ(parameter->getName(100), e.name);
        EXPECT_EQ(parameter->getLabel(), e.unit);
        EXPECT_FLOAT_EQ(parameter->getDefaultValue(), e.normalisedDefault);
        EXPECT_FLOAT_EQ(parameter->getValue(), e.normalisedDefault);
        EXPECT_EQ(plugin.findParameter(e.name), parameter);
    }

    for (int i = 0; i < 12; ++i)
    {
        auto* parameter = parameters[firstMapPointIndex + i];
        EXPECT_EQ(parameter->getName(100), "MapPoint" + juce::String(i));
        EXPECT_FLOAT_EQ(parameter->getValue(), static_cast<float>(i) / 11.0f);
    }

    EXPECT_EQ(plugin.findParameter("MapPoint0"), nullptr);
    EXPECT_EQ(plugin.findParameter("Unknown"), nullptr);

    // Major to major: the identity with the seven major degrees active.
    const auto mapping = plugin.getMappingManager().getMapping();
    EXPECT_EQ(mapping.getActiveMask(), 0b101010110101u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(mapping.getTarget(i), i);

    EXPECT_TRUE(plugin.getStateModel().midiInputIsActive.getValue());
    EXPECT_TRUE(plugin.getStateModel().setMapPointParametersOnMidiInput.getValue());
}

TEST_F(MelvoraPluginTest, EngineParameterValuesUseTheEngineRanges)
{
    MelvoraPlugin plugin;

    struct Case
    {
        const juce::String& id;
        float normalised;
        float expected;
    };

    for (const auto& c : {Case{ParameterIds::dryWet, 1.0f, 1.0f}, Case{ParameterIds::dryWet, 0.3f, 0.3f},
                          Case{ParameterIds::sensitivity, 0.5f, 0.25f}, Case{ParameterIds::transients, 1.0f, 1.5f},
                          Case{ParameterIds::smoothing, 0.5f, 150.0f}, Case{ParameterIds::pitchCorrect, 0.4f, 0.4f},
                          Case{ParameterIds::rootPitch, 1.0f, 11.0f}, Case{ParameterIds::transpose, 0.25f, -12.0f}})
    {
        SCOPED_TRACE(c.id);
        plugin.findParameter(c.id)->setValue(c.normalised);
        EXPECT_FLOAT_EQ(plugin.getEngineParameterValue(c.id), c.expected);
    }

    EXPECT_EQ(plugin.getEngineParameterValue("Unknown"), 0.0f);
}

//==============================================================================
TEST_F(MelvoraPluginTest, HostAutomatedMapPointsReachTheMap)
{
    auto plugin = makePlugin(rate44, 512, 1.0f);
    const auto input = makeNoise(2, 512);
    auto* mapPoint3 = plugin->getParameters()[firstMapPointIndex + 3];

    mapPoint3->setValue(0.5f); // 11 × 0.5 = 5.5, rounded away from zero
    render(*plugin, input, 512);
    EXPECT_EQ(plugin->getMappingManager().getMapping().getTarget(3), 6);

    // A target outside 0..11 is ignored: the stored one stays.
    mapPoint3->setValue(1.5f);
    render(*plugin, input, 512);
    EXPECT_EQ(plugin->getMappingManager().getMapping().getTarget(3), 6);
}

// The mapping manager stores an edit before it tells the processor, which then moves the map-point
// parameters. A block running in between sees the new map with the old parameters; it must keep the
// edit rather than write the parameters' old targets back over it.
TEST_F(MelvoraPluginTest, MapEditOnTheMessageThreadSurvivesABlockRunningMeanwhile)
{
    auto plugin = makePlugin(rate44, 512, 1.0f);
    auto& manager = plugin->getMappingManager();
    const auto input = makeNoise(2, 512);
    render(*plugin, input, 512);

    std::vector<tavrin::test::MappingRecorder::Call> log;
    tavrin::test::MappingRecorder blockInTheMiddle("block", log);
    blockInTheMiddle.onCall = [&] { render(*plugin, input, 512); };
    manager.addListener(&blockInTheMiddle); // called before the processor

    auto edited = manager.getMapping();
    edited.setTarget(4, 9);
    manager.setMapping(edited);
    manager.removeListener(&blockInTheMiddle);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(manager.getMapping(), edited);

    std::vector<tavrin::test::MappingRecorder::Call> laterCalls;
    tavrin::test::MappingRecorder observer("observer", laterCalls);
    manager.addListener(&observer);

    for (int block = 0; block < 3; ++block)
    {
        render(*plugin, input, 512);
        dispatchPending();
    }

    manager.removeListener(&observer);
    EXPECT_EQ(manager.getMapping(), edited);
    EXPECT_TRUE(laterCalls.empty()) << "the map went back and forth";
    EXPECT_EQ(
        static_cast<tavrin::melvora::MapPointParameter*>(plugin->getParameters()[firstMapPointIndex + 4])->getTarget(),
        9);
}

TEST_F(MelvoraPluginTest, SilentChunksShowNoPitchClasses)
{
    auto plugin = makePlugin(rate44, 1024, 1.0f);
    render(*plugin, makeSine(2, 16 * 1024, 440.0, rate44, 0.5f), 1024);

    auto sum = 0.0f;
    for (const auto intensity : plugin->getChromaDisplay())
        sum += intensity;
    EXPECT_NEAR(sum, 1.0f, 1.0e-4f) << "a sounding block shows the engine's intensities";

    render(*plugin, makeSine(2, 1024, 440.0, rate44, 2.0e-5f), 1024);
    for (const auto intensity : plugin->getChromaDisplay())
        EXPECT_EQ(intensity, 0.0f);
}

// Holds a lock on a thread of its own, as the editor does while it copies the display, from
// construction until release.
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere(const juce::CriticalSection& lock)
        : holder(
              [this, &lock]
              {
                  const juce::ScopedLock held(lock);
                  std::unique_lock guard(mutex);
                  taken = true;
                  changed.notify_all();
                  changed.wait(guard, [this] { return released; });
              })
    {
        std::unique_lock guard(mutex);
        changed.wait(guard, [this] { return taken; });
    }

    ~LockHeldElsewhere() { release(); }

    void release()
    {
        {
            const std::lock_guard guard(mutex);
            released = true;
        }
        changed.notify_all();
        if (holder.joinable())
            holder.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool taken = false;
    bool released = false;
    std::thread holder; // last: starts once the flags exist
};

// While the editor side holds the display lock, chunks go on without it and leave the display as it
// was (silent chunks would clear it); the first chunk after the lock is free publishes again.
TEST_F(MelvoraPluginTest, ChunksNeverWaitForTheDisplayLock)
{
    const Signal silence(2, std::vector<float>(4 * 1024));
    const std::array<float, 12> cleared{};

    for (const auto road : {Road::processed, Road::bypassed})
    {
        SCOPED_TRACE(road == Road::processed ? "processed" : "bypassed");
        auto plugin = makePlugin(rate44, 1024, 1.0f);
        render(*plugin, makeSine(2, 16 * 1024, 440.0, rate44, 0.5f), 1024);
        const auto shown = plugin->getChromaDisplay();
        ASSERT_NE(shown, cleared) << "a sounding block shows the engine's intensities";

        {
            LockHeldElsewhere editor(plugin->getDisplayLock());
            melvora::test::HangWatchdog watchdog;
            watchdog.arm("blocks while another thread holds the display lock", std::chrono::seconds(120));
            render(*plugin, silence, 1024, [road](int) { return road; });
            watchdog.disarm();
        }
        EXPECT_EQ(plugin->getChromaDisplay(), shown);

        render(*plugin, silence, 1024, [road](int) { return road; });
        EXPECT_EQ(plugin->getChromaDisplay(), cleared);
    }
}

// Messages posted by a block (the map) and by a preparation (the warning) are still queued when the
// processor goes; they must find nothing to run on.
TEST_F(MelvoraPluginTest, QueuedMessagesOutliveNoProcessor)
{
    std::vector<tavrin::test::MappingRecorder::Call> log;
    tavrin::test::MappingRecorder listener("listener", log);
    const auto input = makeNoise(2, 512);
    auto plugin = makePlugin(11024.0, 512, 1.0f);
    plugin->prepareToPlay(rate44, 512);
    plugin->getMappingManager().addListener(&listener);

    // Alive, the processor's block map reaches the listeners through the queue.
    plugin->getParameters()[firstMapPointIndex + 2]->setValue(1.0f);
    render(*plugin, input, 512);
    dispatchPending();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].fromAudioThread);

    plugin->getParameters()[firstMapPointIndex + 2]->setValue(0.0f);
    render(*plugin, input, 512);
    plugin->releaseResources();
    plugin.reset();

    dispatchPending();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MelvoraPluginTest, SmallOverridesDescribeTheEffect)
{
    MelvoraPlugin plugin;
    EXPECT_EQ(plugin.getName(), "Melvora");
    EXPECT_EQ(plugin.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(plugin.acceptsMidi());
    EXPECT_TRUE(plugin.producesMidi());
    EXPECT_TRUE(plugin.hasEditor());
    EXPECT_EQ(plugin.getNumPrograms(), 1);
    EXPECT_EQ(plugin.getCurrentProgram(), 0);
    EXPECT_EQ(plugin.getProgramName(0), "Default");
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    EXPECT_EQ(plugin.getInputChannelName(0), "1");
    EXPECT_EQ(plugin.getOutputChannelName(1), "2");
    EXPECT_TRUE(plugin.isInputChannelStereoPair(0));
    EXPECT_TRUE(plugin.isOutputChannelStereoPair(0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    EXPECT_NE(dynamic_cast<MelvoraPlugin*>(created.get()), nullptr);
}

} // namespace
