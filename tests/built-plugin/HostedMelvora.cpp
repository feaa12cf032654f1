/*
 * Supplies the shared harness for tests that load the built plug-in: a global environment prepares
 * the display and JUCE before any test, and the `HostedMelvora` fixture creates an instance from a
 * description found once per process. `stateOf`, `documentIn` and `savedValue` take the instance's
 * saved state apart down to one parameter's stored value, and `dispatchUntil` runs the message
 * loop until a condition holds. `process` feeds a buffer through the instance in host-sized
 * blocks, and `stereoTestSignal` builds a repeatable two-channel input for it.
 */
#include "tests/built-plugin/HostedMelvora.h"

#include "tools/host/MessageLoop.h"
#include "tools/host/WindowManagerAtoms.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace melvora::test
{
namespace
{
// Written only by the environment's SetUp and read by hasDisplay; it stays false if the
// window-manager atoms could not be interned.
bool displayReady = false;

class HostMessageThread : public testing::Environment
{
public:
    void SetUp() override
    {
        // Before the module is loaded: its JUCE looks the window-manager atoms up once, at start.
        displayReady = host::internWindowManagerAtoms();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

// Registered during static initialisation so that gtest runs SetUp before the first test; gtest
// takes ownership of the environment object.
[[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment(new HostMessageThread);
} // namespace

std::vector<ParameterCase> expectedParameters()
{
    std::vector<ParameterCase> cases{
        {"Sensitivity", "%", 0, 100, 50}, {"Transients", "%", 0, 150, 100}, {"Smoothing", "ms", 0, 300, 46},
        {"PitchCorrect", "%", 0, 100, 0}, {"DryWet", "%", 0, 100, 100},     {"RootPitch", "", 0, 11, 0},
        {"Transpose", "st", -24, 24, 0},
    };
    // Twelve map points ranging 0 to 11, each defaulting to its own index; for example MapPoint3
    // defaults to 3.
    for (int i = 0; i < 12; ++i)
        cases.push_back({"MapPoint" + juce::String(i), "", 0, 11, static_cast<double>(i)});
    return cases;
}

bool hasDisplay()
{
    return displayReady;
}

juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation(block);
    return block;
}

std::unique_ptr<juce::XmlElement> documentIn(const juce::MemoryBlock& block)
{
    // The state has two layers: the host's XML, whose IComponent child holds base64 of the
    // component's own binary XML. A failure at any layer returns nullptr.
    const auto hostState = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    const auto* component = hostState != nullptr ? hostState->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || !componentState.fromBase64Encoding(component->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary(componentState.getData(), static_cast<int>(componentState.getSize()));
}

std::unique_ptr<juce::XmlElement> documentOf(juce::AudioPluginInstance& instance)
{
    return documentIn(stateOf(instance));
}

juce::String savedValue(const juce::XmlElement& document, const juce::String& name)
{
    const auto* element = document.getChildByName(name);
    return element != nullptr ? element->getStringAttribute("currentValue") : juce::String();
}

bool dispatchUntil(const std::function<bool()>& done)
{
    // Generous for a sanitized build on a loaded machine.
    constexpr juce::uint32 deliveryTimeoutMs = 20000;
    const auto deadline = juce::Time::getMillisecondCounter() + deliveryTimeoutMs;
    // The condition is checked before each slice of the loop, so one that already holds returns
    // true without dispatching anything.
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        melvora::host::runMessageLoop(5);
    }
    return true;
}

Steinberg::Vst::IComponent* vst3ComponentOf(juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        // Only called for a VST3 instance; any other format leaves the pointer null.
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    } visitor;
    instance.getExtensions(visitor);
    return static_cast<Steinberg::Vst::IComponent*>(visitor.component);
}

juce::File melvoraBundle()
{
    return juce::File(MELVORA_VST3_BUNDLE);
}

const juce::PluginDescription& melvoraDescription()
{
    // Looked up once per process. A failure is reported to the first test that asks, which then
    // gets an empty description.
    static const juce::PluginDescription description = []
    {
        juce::String error;
        const auto found = host::describeVst3(melvoraBundle(), error);
        if (!found)
            ADD_FAILURE() << error;
        return found.value_or(juce::PluginDescription{});
    }();
    return description;
}

void HostedMelvora::SetUp()
{
    juce::String error;
    plugin = host::createVst3Instance(melvoraDescription(), 44100.0, 512, error);
    ASSERT_NE(plugin, nullptr) << error;
}

void HostedMelvora::TearDown()
{
    // Skipped when SetUp failed to create an instance.
    if (plugin != nullptr)
        plugin->releaseResources();
    plugin.reset();
}

void HostedMelvora::prepareWithLatency(double sampleRate, int blockSize)
{
    ASSERT_TRUE(host::prepareAndWaitForLatency(*plugin, sampleRate, blockSize, latencyReportTimeoutMs))
        << "no latency report at " << sampleRate << " Hz";
}

void HostedMelvora::setParameter(const juce::String& name, float normalisedValue)
{
    auto* parameter = host::findParameter(*plugin, name);
    ASSERT_NE(parameter, nullptr) << name;
    parameter->setValueNotifyingHost(normalisedValue);
}

juce::AudioBuffer<float> HostedMelvora::process(const juce::AudioBuffer<float>& input, int blockSize)
{
    const int channels = input.getNumChannels();
    juce::AudioBuffer<float> output(channels, input.getNumSamples());
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    for (int position = 0; position < input.getNumSamples(); position += blockSize)
    {
        // The last block takes what is left; for example, 1000 samples at 512 give blocks of 512
        // and 488.
        const int n = std::min(blockSize, input.getNumSamples() - position);
        // Resizing with reallocation avoided keeps the first block's allocation for the shorter
        // last block, and the old contents are not kept.
        block.setSize(channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, 0, input, c, position, n);
        midi.clear();
        plugin->processBlock(block, midi);
        for (int c = 0; c < channels; ++c)
            output.copyFrom(c, position, block, c, 0, n);
    }
    return output;
}

juce::AudioBuffer<float> stereoTestSignal(double sampleRate, double seconds)
{
    // Notes of half a second, C major, different on each side; 8 partials falling as 1/k.
    constexpr double notes[2][6] = {{261.63, 329.63, 392.00, 349.23, 293.66, 440.00},
                                    {196.00, 246.94, 220.00, 174.61, 164.81, 261.63}};
    const int length = static_cast<int>(seconds * sampleRate);
    juce::AudioBuffer<float> signal(2, length);
    // The fixed seed makes the noise, and with it every expected output, identical from run to
    // run.
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    for (int c = 0; c < 2; ++c)
    {
        double phase = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double t = n / sampleRate;
            // The note changes every half second and cycles through six. Because the phase
            // accumulates, a change of pitch starts without a jump in the waveform.
            const int note = static_cast<int>(t / 0.5) % 6;
            phase += 2.0 * std::numbers::pi * notes[c][note] / sampleRate;
            double s = 0.0;
            for (int k = 1; k <= 8; ++k)
                s += std::sin(k * phase) / k;
            signal.setSample(c, n, static_cast<float>(0.15 * s) + noise(random));
        }
    }
    return signal;
}
} // namespace melvora::test
