// Stereo in and out, MIDI in and out, 20 parameters without IDs that tell their listeners later on
// the message thread, a latency of 8192 samples announced when first prepared, about 7 MB kept from
// the first prepareToPlay, and the input delayed by the announced latency. Nothing here is unsafe.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The delay that processBlock applies and that prepareToPlay reports to the host; the delay line
// must hold at least this many samples plus one block.
constexpr int latency = 8192;

// A parameter that counts its changes later on the message thread through AsyncUpdater; the
// constructor triggers one update, so every parameter posts a callback as soon as it exists.
class NotifyingParameter final : public juce::AudioProcessorParameter, private juce::AsyncUpdater
{
public:
    explicit NotifyingParameter(juce::String parameterName) : name(std::move(parameterName)) { triggerAsyncUpdate(); }
    // Cancelling keeps a queued handleAsyncUpdate from reaching the destroyed object.
    ~NotifyingParameter() override { cancelPendingUpdate(); }

    float getValue() const override { return value.load(); }
    void setValue(float newValue) override
    {
        // exchange stores the new value and returns the old one in one step, so only a real change
        // triggers an update; several triggers before the callback runs collapse into one.
        if (value.exchange(newValue) != newValue)
            triggerAsyncUpdate();
    }
    float getDefaultValue() const override { return 0.5f; }
    juce::String getName(int) const override { return name; }
    juce::String getLabel() const override { return "%"; }
    // Shows the 0..1 value as a percentage; getValueForText inverts it, so "50" gives 0.5.
    juce::String getText(float v, int) const override { return juce::String(v * 100.0f); }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue() / 100.0f; }

private:
    void handleAsyncUpdate() override { ++updates; }

    juce::String name;
    std::atomic<float> value{0.5f};
    std::atomic<int> updates{0};
};

class ReproProcessor final : public juce::AudioProcessor
{
public:
    ReproProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Main", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Main", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter hands ownership of each parameter to the processor.
        for (int i = 0; i < 20; ++i)
            addParameter(new NotifyingParameter("P" + juce::String(i)));
    }

    const juce::String getName() const override { return "ArdourRepro"; }

    void prepareToPlay(double, int maximumBlockSize) override
    {
        setLatencySamples(latency);

        // The memory is allocated only on the first prepare and then held for the processor's
        // lifetime.
        if (kept.empty())
        {
            // The fixed seed makes the sequence of sizes the same on every run. Each block is 256
            // to 65540 bytes, and blocks are added until the total reaches 7 << 20 bytes.
            std::srand(1);
            for (std::size_t total = 0; total < (std::size_t{7} << 20);)
            {
                const auto bytes = static_cast<std::size_t>(256 + std::rand() % 65285);
                kept.emplace_back(new char[bytes]);
                total += bytes;
            }
        }

        // With a 512-sample block the line holds 8704 samples. Clearing it and resetting the
        // position makes the first `latency` output samples silent.
        delayLine.setSize(2, latency + maximumBlockSize);
        delayLine.clear();
        writePosition = 0;
    }

    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const int size = delayLine.getNumSamples();
        // At most two channels are handled, because the delay line has only two; a mono layout
        // uses one.
        const int channels = std::min(2, buffer.getNumChannels());

        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            for (int c = 0; c < channels; ++c)
            {
                auto* line = delayLine.getWritePointer(c);
                const auto input = buffer.getSample(c, n);
                // The sample written `latency` steps ago is read before the slot is overwritten;
                // adding `size` keeps the index non-negative. For example, with size 8704 and
                // writePosition 100 the index is (100+8704-8192)%8704 = 612.
                buffer.setSample(c, n, line[(writePosition + size - latency) % size]);
                line[writePosition] = input;
            }
            // The position advances once per frame, after all channels have been handled.
            writePosition = (writePosition + 1) % size;
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override
    {
        juce::MemoryOutputStream(destData, false).writeString("state");
    }
    void setStateInformation(const void*, int) override {}

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        const auto input = layouts.getMainInputChannelSet();
        // Accepts only the same set on input and output, either mono or stereo.
        return input == layouts.getMainOutputChannelSet() &&
               (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
    }

private:
    std::vector<std::unique_ptr<char[]>> kept;
    juce::AudioBuffer<float> delayLine;
    int writePosition = 0;
};
} // namespace

// The entry point through which JUCE's wrapper creates the processor; the caller owns the returned
// object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReproProcessor();
}
