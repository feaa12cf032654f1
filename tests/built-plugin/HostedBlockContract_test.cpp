// Melvora.vst3 under a host that calls its process itself and breaks the block it agreed (stereo,
// 44.1 kHz, at most 512 samples): every array the host hands over ends against a page that cannot be
// read or written, so a step past any of them faults at once. A broken call must be turned away with
// its outputs silent, and the ordinary blocks around it must come out as if it had never come.

#include "tests/built-plugin/HostedMelvora.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <string>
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

    template <typename Visit>
    void forEachChannel(Vst::AudioBusBuffers* buses, std::size_t count, Visit visit) const
    {
        for (std::size_t b = 0; b < count; ++b)
            for (int c = 0; c < std::max(buses[b].numChannels, 0); ++c)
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

    Vst::IAudioProcessor* audio = nullptr;
    auto* component = vst3ComponentOf(*plugin);
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audio)),
              Steinberg::kResultOk);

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
    audio->release();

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
} // namespace
} // namespace melvora::test
