// Melvora.vst3 under a host that calls its process itself and breaks the block it agreed (stereo,
// 44.1 kHz, at most 512 samples): every array the host hands over ends against a page that cannot be
// read or written, so a step past any of them faults at once. A broken call must be turned away with
// its outputs silent, and the ordinary blocks around it must come out as if it had never come. A call
// of no samples, whatever buses it gives, is a host flushing parameter changes and must pass them on;
// a setup the wrapper cannot size its buffers for must be refused and leave it usable.

#include "tests/built-plugin/HostedMelvora.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace melvora::test
{
namespace
{
namespace Vst = Steinberg::Vst;

constexpr int agreedBlock = 512;
constexpr int agreedChannels = 2;

// `count` values of T whose last one ends where a page without access begins.
template <typename T>
class GuardedArray
{
public:
    explicit GuardedArray(std::size_t count)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const auto bytes = count * sizeof(T);
        mappedBytes = (bytes + page - 1) / page * page + page;
        mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto* guard = static_cast<std::uint8_t*>(mapped) + mappedBytes - page;
        if (mprotect(guard, page, PROT_NONE) != 0)
        {
            munmap(mapped, mappedBytes);
            throw std::bad_alloc();
        }
        values = reinterpret_cast<T*>(guard - bytes);
        std::fill_n(values, count, T{});
    }
    ~GuardedArray() { munmap(mapped, mappedBytes); }
    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;

    T* data() const noexcept { return values; }

private:
    void* mapped = nullptr;
    std::size_t mappedBytes = 0;
    T* values = nullptr;
};

// What a host tells the module about one block. Each array is exactly as long as it says; a count
// below zero gets an empty array, except the sample buffers, which then hold the agreed block.
struct BlockShape
{
    int numSamples = agreedBlock;
    int numInputs = 1;
    int numOutputs = 1;
    int inputChannels = agreedChannels;  // on every input bus
    int outputChannels = agreedChannels; // on every output bus
    Steinberg::int32 sampleSize = Vst::kSample32;
    bool nullInputChannel = false; // the last channel of the first input bus
    bool noOutputArray = false;
    bool noChannelArrays = false; // on every bus
    bool nullSamples = false;     // every channel pointer of every bus
};

// One call's buffers, laid out as `shape` says, its sample buffers of either size.
class HostBlock
{
public:
    explicit HostBlock(const BlockShape& described)
        : shape(described),
          frames(static_cast<std::size_t>(described.numSamples < 0 ? agreedBlock : described.numSamples)),
          inputs(busCount(described.numInputs)),
          outputs(busCount(described.numOutputs))
    {
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = shape.sampleSize;
        data.numSamples = shape.numSamples;
        data.numInputs = shape.numInputs;
        data.numOutputs = shape.numOutputs;
        data.inputs = inputs.data();
        data.outputs = shape.noOutputArray ? nullptr : outputs.data();
        lay(inputs.data(), busCount(shape.numInputs), shape.inputChannels);
        lay(outputs.data(), busCount(shape.numOutputs), shape.outputChannels);
        if (shape.nullInputChannel && shape.numInputs > 0 && shape.inputChannels > 0)
            inputs.data()[0].channelBuffers32[shape.inputChannels - 1] = nullptr;
        strip(inputs.data(), busCount(shape.numInputs));
        strip(outputs.data(), busCount(shape.numOutputs));
    }

    // Samples from `position` of `signal` into every input channel (left and right in turn); every
    // output sample set to `value`. Doubles carry detail below a float's resolution, as a host that
    // computes in double precision gives them: their low halves are anything, a float's NaN included.
    void fill(const juce::AudioBuffer<float>& signal, int position, float value)
    {
        forEachChannel(inputs.data(), busCount(shape.numInputs),
                       [&](float* f, double* d, int c)
                       {
                           const auto* source = signal.getReadPointer(c % signal.getNumChannels(), position);
                           for (std::size_t n = 0; n < frames; ++n)
                               if (f != nullptr)
                                   f[n] = source[n];
                               else
                                   d[n] = source[n] + 1e-10 * std::sin(0.37 * static_cast<double>(position + n));
                       });
        forEachChannel(outputs.data(), busCount(shape.numOutputs),
                       [&](float* f, double* d, int)
                       {
                           if (f != nullptr)
                               std::fill_n(f, frames, value);
                           else
                               std::fill_n(d, frames, static_cast<double>(value));
                       });
    }

    // How many output samples differ from `value`.
    int outputsOtherThan(float value) const
    {
        int others = 0;
        forEachChannel(outputs.data(), busCount(shape.numOutputs),
                       [&](float* f, double* d, int)
                       {
                           for (std::size_t n = 0; n < frames; ++n)
                               others += (f != nullptr ? f[n] : d[n]) != value;
                       });
        return others;
    }

    const float* outputChannel(int c) const { return outputs.data()[0].channelBuffers32[c]; }

    Vst::ProcessData data;

private:
    static std::size_t busCount(int declared) { return static_cast<std::size_t>(std::max(declared, 0)); }

    void lay(Vst::AudioBusBuffers* buses, std::size_t count, int channels)
    {
        const auto width = static_cast<std::size_t>(std::max(channels, 0));
        for (std::size_t b = 0; b < count; ++b)
        {
            auto& pointers = pointerArrays.emplace_back(std::make_unique<GuardedArray<void*>>(width));
            for (std::size_t c = 0; c < width; ++c)
                pointers->data()[c] =
                    shape.sampleSize == Vst::kSample64
                        ? static_cast<void*>(
                              doubles.emplace_back(std::make_unique<GuardedArray<double>>(frames))->data())
                        : static_cast<void*>(
                              floats.emplace_back(std::make_unique<GuardedArray<float>>(frames))->data());
            buses[b].numChannels = channels;
            buses[b].channelBuffers32 = reinterpret_cast<float**>(pointers->data());
        }
    }

    void strip(Vst::AudioBusBuffers* buses, std::size_t count) const
    {
        for (std::size_t b = 0; b < count; ++b)
        {
            if (shape.nullSamples)
                std::fill_n(buses[b].channelBuffers32, std::max(buses[b].numChannels, 0), nullptr);
            if (shape.noChannelArrays)
                buses[b].channelBuffers32 = nullptr;
        }
    }

    template <typename Visit>
    void forEachChannel(Vst::AudioBusBuffers* buses, std::size_t count, Visit visit) const
    {
        for (std::size_t b = 0; b < count; ++b)
            for (int c = 0; buses[b].channelBuffers32 != nullptr && c < std::max(buses[b].numChannels, 0); ++c)
                if (buses[b].channelBuffers32[c] != nullptr)
                    shape.sampleSize == Vst::kSample64 ? visit(nullptr, buses[b].channelBuffers64[c], c)
                                                       : visit(buses[b].channelBuffers32[c], nullptr, c);
    }

    BlockShape shape;
    std::size_t frames;
    GuardedArray<Vst::AudioBusBuffers> inputs, outputs;
    std::vector<std::unique_ptr<GuardedArray<void*>>> pointerArrays;
    std::vector<std::unique_ptr<GuardedArray<float>>> floats;
    std::vector<std::unique_ptr<GuardedArray<double>>> doubles;
};

struct BrokenBlockCase
{
    std::string label;
    BlockShape shape;
    bool hasOutputsToSilence;

    friend void PrintTo(const BrokenBlockCase& c, std::ostream* out) { *out << c.label; }
};

// The module's audio processor behind the hosted instance; released with the returned holder.
std::unique_ptr<Vst::IAudioProcessor, void (*)(Vst::IAudioProcessor*)>
audioProcessorOf(juce::AudioPluginInstance& plugin)
{
    Vst::IAudioProcessor* audio = nullptr;
    if (auto* component = vst3ComponentOf(plugin))
        component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio));
    return {audio, [](Vst::IAudioProcessor* a)
            {
                if (a != nullptr)
                    a->release();
            }};
}

class HostedMelvoraBrokenBlock : public HostedMelvora, public testing::WithParamInterface<BrokenBlockCase>
{
};

TEST_P(HostedMelvoraBrokenBlock, IsRefusedWithSilentOutputsAndTheBlocksAroundItComeOutWhole)
{
    const auto& param = GetParam();
    prepareWithLatency(44100.0, agreedBlock);
    const int latency = plugin->getLatencySamples();

    // With DryWet at 0 the effect gives its input back delayed by the latency, sample for sample, so
    // anything that reached it from the broken call shows. A silent block through JUCE's own hosting
    // hands the value to the plug-in.
    setParameter("DryWet", 0.0f);
    juce::AudioBuffer<float> silence(agreedChannels, agreedBlock);
    silence.clear();
    juce::MidiBuffer midi;
    plugin->processBlock(silence, midi);

    const auto audio = audioProcessorOf(*plugin);
    ASSERT_NE(audio, nullptr);

    // Ordinary blocks before the broken call, and after it enough for the blocks that follow it to
    // come out through the latency: 32 of them, more than 64-bit samples taken for floats were seen
    // to spoil (15 to 21).
    constexpr int blocksBefore = 8;
    const int blocksAfter = latency / agreedBlock + 1 + 32;
    constexpr float unwritten = 0.25f;
    const auto signal = stereoTestSignal(44100.0, (blocksBefore + blocksAfter + 1) * agreedBlock / 44100.0);
    HostBlock ordinary(BlockShape{});
    std::vector<std::vector<float>> output(agreedChannels);
    int position = 0;
    for (int block = 0; block < blocksBefore + blocksAfter; ++block)
    {
        if (block == blocksBefore)
        {
            HostBlock broken(param.shape);
            broken.fill(signal, position, unwritten);
            EXPECT_EQ(audio->process(broken.data), Steinberg::kInvalidArgument);
            const int unsilenced = broken.outputsOtherThan(param.hasOutputsToSilence ? 0.0f : unwritten);
            EXPECT_EQ(unsilenced, 0) << (param.hasOutputsToSilence ? "output samples left unsilenced"
                                                                   : "output samples written with no length to write");
        }
        ordinary.fill(signal, position, unwritten);
        ASSERT_EQ(audio->process(ordinary.data), Steinberg::kResultOk) << "block " << block;
        for (int c = 0; c < agreedChannels; ++c)
            output[c].insert(output[c].end(), ordinary.outputChannel(c), ordinary.outputChannel(c) + agreedBlock);
        position += agreedBlock;
    }

    ASSERT_GT(position, latency);
    for (int c = 0; c < agreedChannels; ++c)
    {
        int nonFinite = 0;
        int mismatches = 0;
        for (int n = 0; n < position; ++n)
        {
            const float x = output[c][n];
            nonFinite += !std::isfinite(x);
            mismatches += x != (n < latency ? 0.0f : signal.getSample(c, n - latency));
        }
        EXPECT_EQ(nonFinite, 0) << "channel " << c;
        EXPECT_EQ(mismatches, 0) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BrokenBlocks, HostedMelvoraBrokenBlock,
    testing::Values(BrokenBlockCase{"LongerThanAgreed", {.numSamples = 2 * agreedBlock}, true},
                    BrokenBlockCase{"NegativeLength", {.numSamples = -1}, false},
                    BrokenBlockCase{"NegativeBusCounts", {.numInputs = -1, .numOutputs = -1}, false},
                    BrokenBlockCase{"NegativeInputBusCount", {.numInputs = -1}, true},
                    BrokenBlockCase{"NegativeChannelCount", {.inputChannels = -1}, true},
                    BrokenBlockCase{"DoubleSamplesWhenFloatWasAgreed", {.sampleSize = Vst::kSample64}, true},
                    BrokenBlockCase{"MoreBusesThanAgreed", {.numInputs = 2, .numOutputs = 2}, true},
                    BrokenBlockCase{"FewerChannelsThanAgreed", {.inputChannels = 1, .outputChannels = 1}, true},
                    BrokenBlockCase{"NullChannel", {.nullInputChannel = true}, true},
                    BrokenBlockCase{"NoBusesForSamples", {.numInputs = 0, .numOutputs = 0}, false},
                    BrokenBlockCase{"NoOutputArray", {.noOutputArray = true}, false}),
    [](const testing::TestParamInfo<BrokenBlockCase>& info) { return info.param.label; });

// One change of one parameter at the start of a block, as a host hands it over.
class OneChange final : public Vst::IParameterChanges, private Vst::IParamValueQueue
{
public:
    OneChange(Vst::ParamID id, Vst::ParamValue value) : id(id), value(value) {}

    Steinberg::int32 PLUGIN_API getParameterCount() override { return 1; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index == 0 ? this : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Vst::ParamValue& point) override
    {
        if (index != 0)
            return Steinberg::kInvalidArgument;
        offset = 0;
        point = value;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

    Vst::ParamID id;
    Vst::ParamValue value;
};

Vst::ParamID vstIdOf(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    const auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*>(host::findParameter(plugin, name));
    return parameter == nullptr ? Vst::kNoParamId
                                : static_cast<Vst::ParamID>(parameter->getParameterID().getLargeIntValue());
}

struct FlushCase
{
    std::string label;
    BlockShape shape; // always of no samples
    bool served;

    friend void PrintTo(const FlushCase& c, std::ostream* out) { *out << c.label; }
};

class HostedMelvoraFlush : public HostedMelvora, public testing::WithParamInterface<FlushCase>
{
};

TEST_P(HostedMelvoraFlush, PassesItsParameterChangesUnlessACountIsNegative)
{
    const auto& param = GetParam();
    prepareWithLatency(44100.0, agreedBlock);
    const auto audio = audioProcessorOf(*plugin);
    ASSERT_NE(audio, nullptr);
    const auto dryWet = vstIdOf(*plugin, "DryWet");
    const auto pitchCorrect = vstIdOf(*plugin, "PitchCorrect");
    ASSERT_NE(dryWet, Vst::kNoParamId);
    ASSERT_NE(pitchCorrect, Vst::kNoParamId);

    HostBlock ordinary(BlockShape{});
    ASSERT_EQ(audio->process(ordinary.data), Steinberg::kResultOk);

    OneChange quarterWet(dryWet, 0.25);
    HostBlock flush(param.shape);
    flush.data.inputParameterChanges = &quarterWet;
    EXPECT_EQ(audio->process(flush.data), param.served ? Steinberg::kResultOk : Steinberg::kInvalidArgument);

    // A flush of no buses, which every version passes, marks when the first call's changes have
    // had time to reach the saved document: the state takes changes in the order they came.
    OneChange marker(pitchCorrect, 0.9);
    HostBlock plain({.numSamples = 0, .numInputs = 0, .numOutputs = 0});
    plain.data.inputParameterChanges = &marker;
    ASSERT_EQ(audio->process(plain.data), Steinberg::kResultOk);
    ASSERT_TRUE(dispatchUntil([&] { return savedValue(*documentOf(*plugin), "PitchCorrect") == "90.0"; }));
    EXPECT_EQ(savedValue(*documentOf(*plugin), "DryWet"), juce::String(param.served ? "25.0" : "100.0"));
}

INSTANTIATE_TEST_SUITE_P(
    ZeroSampleCalls, HostedMelvoraFlush,
    testing::Values(FlushCase{"NoBuses", {.numSamples = 0, .numInputs = 0, .numOutputs = 0}, true},
                    FlushCase{"BusesOfNoChannels", {.numSamples = 0, .inputChannels = 0, .outputChannels = 0}, true},
                    FlushCase{"BusesOfNoChannelsWithoutArrays",
                              {.numSamples = 0, .inputChannels = 0, .outputChannels = 0, .noChannelArrays = true},
                              true},
                    FlushCase{"NullSamplePointers", {.numSamples = 0, .nullSamples = true}, true},
                    FlushCase{"NoChannelArrays", {.numSamples = 0, .noChannelArrays = true}, true},
                    FlushCase{"AgreedBuses", {.numSamples = 0}, true},
                    FlushCase{"MoreBusesThanAgreed", {.numSamples = 0, .numInputs = 2, .numOutputs = 2}, true},
                    FlushCase{"NoOutputArray", {.numSamples = 0, .noOutputArray = true}, true},
                    FlushCase{"NegativeBusCounts", {.numSamples = 0, .numInputs = -1, .numOutputs = -1}, false},
                    FlushCase{"NegativeChannelCount", {.numSamples = 0, .inputChannels = -1}, false}),
    [](const testing::TestParamInfo<FlushCase>& info) { return info.param.label; });

struct SetupCase
{
    std::string label;
    Steinberg::int32 maxSamplesPerBlock;
    bool accepted;

    friend void PrintTo(const SetupCase& c, std::ostream* out) { *out << c.label; }
};

class HostedMelvoraSetup : public HostedMelvora, public testing::WithParamInterface<SetupCase>
{
};

TEST_P(HostedMelvoraSetup, ImpossibleMaximumIsRefusedAndTheNextSoundSetupServes)
{
    const auto& param = GetParam();
    prepareWithLatency(44100.0, agreedBlock);
    auto* component = vst3ComponentOf(*plugin);
    const auto audio = audioProcessorOf(*plugin);
    ASSERT_NE(audio, nullptr);
    juce::AudioBuffer<float> silence(agreedChannels, agreedBlock);
    silence.clear();
    constexpr float unwritten = 0.25f;

    // A sound block of `agreedBlock` samples under the setup in force: the result, and whether
    // every output sample was written.
    const auto processAgreedBlock = [&]
    {
        HostBlock block(BlockShape{});
        block.fill(silence, 0, unwritten);
        const auto result = audio->process(block.data);
        return std::pair(result, block.outputsOtherThan(unwritten) == agreedChannels * agreedBlock);
    };

    ASSERT_EQ(component->setActive(false), Steinberg::kResultOk);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, param.maxSamplesPerBlock, 44100.0};
    ASSERT_EQ(audio->setupProcessing(setup), param.accepted ? Steinberg::kResultOk : Steinberg::kResultFalse);
    if (param.accepted)
    {
        // Blocks are then served up to the maximum and refused past it.
        ASSERT_EQ(component->setActive(true), Steinberg::kResultOk);
        EXPECT_EQ(processAgreedBlock().first,
                  param.maxSamplesPerBlock >= agreedBlock ? Steinberg::kResultOk : Steinberg::kInvalidArgument);
        ASSERT_EQ(component->setActive(false), Steinberg::kResultOk);
    }

    setup.maxSamplesPerBlock = agreedBlock;
    ASSERT_EQ(audio->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_EQ(component->setActive(true), Steinberg::kResultOk);
    const auto [result, written] = processAgreedBlock();
    EXPECT_EQ(result, Steinberg::kResultOk);
    EXPECT_TRUE(written);
}

INSTANTIATE_TEST_SUITE_P(MaximumBlockSizes, HostedMelvoraSetup,
                         testing::Values(SetupCase{"Zero", 0, true}, SetupCase{"One", 1, true},
                                         SetupCase{"MinusOne", -1, true}, SetupCase{"MinusTwo", -2, true},
                                         SetupCase{"TwoToThe20", 1 << 20, true}, SetupCase{"TwoToThe24", 1 << 24, true},
                                         SetupCase{"MinusFour", -4, false},
                                         SetupCase{"Lowest", std::numeric_limits<Steinberg::int32>::min(), false},
                                         SetupCase{"JustPastTwoToThe24", (1 << 24) + 1, false},
                                         SetupCase{"Highest", std::numeric_limits<Steinberg::int32>::max(), false}),
                         [](const testing::TestParamInfo<SetupCase>& info) { return info.param.label; });
} // namespace
} // namespace melvora::test
