#pragma once

// The effect as the host drives it. The processor owns the state model, the scale list, the
// pitch-class map with its mapping manager, the host parameters of HostParameters.h and the twelve
// map-point parameters, and, while prepared, the engine with its first-in first-out buffers and dry delay
// lines. It cuts the host's audio into chunks of 1024 samples for the engine, mixes the result with
// the input delayed by the engine latency, and reports the engine latency plus 1024 samples.
//
// Threads: construct and destroy on the message thread or on a host thread that the message thread
// does not wait for. prepareToPlay and releaseResources hold the processor lock; processBlock and
// processBlockBypassed wait for no lock: they read `prepared` first and rely on the host not to run
// a block while it prepares or releases, and each chunk only tries the display lock, leaving the
// display as it was for that chunk while the editor side holds it. After prepareToPlay a steady
// block (no value changes) allocates nothing; it posts a message only when the map or a shared value
// changes. Every posted message refers to its target weakly, so none runs on a destroyed processor.
// getStateInformation runs on any thread and saves what the host has set, also before the message
// thread has passed it on; setStateInformation restores on the message thread, and a caller on
// another thread waits for it there. After a restore every map-point parameter shows the restored map.
// Host values: any sample rate (an unsupported one leaves the processor silent and raises
// SampleRateWarningState), any block size (processed in slices), and buffers of any channel count
// (a mono buffer on a stereo preparation uses its one channel; channels beyond the prepared ones are
// cleared, none at all passes nothing through).

#include "dsp/engine/CBuffSrc.h"
#include "dsp/engine/containers/CRingBuffer.h"
#include "dsp/engine/MelvoraIf.h"
#include "framework/binding/AudioParameterFloat.h"
#include "framework/binding/ScopedOwnerConstruction.h"
#include "plugin/processor/BlockValues.h"
#include "plugin/processor/HostParameters.h"
#include "plugin/processor/KeyDetectionRunner.h"
#include "plugin/processor/MapPointParameter.h"
#include "plugin/processor/MappingManager.h"
#include "plugin/processor/MidiInputMapper.h"
#include "plugin/processor/ParameterEngineBindings.h"
#include "plugin/processor/ScaleList.h"
#include "plugin/processor/StateDocument.h"
#include "plugin/processor/StateModel.h"
#include "plugin/settings/UserSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class MelvoraPlugin final : public juce::AudioProcessor, public tavrin::melvora::MappingManager::Listener
{
public:
    using Mapping = tavrin::melvora::MappingManager::Mapping;

    static constexpr int chunkSize = 1024; // what the engine is handed, whatever the host block size
    // -90 dBFS: below it a block counts as silent. One level with the key detection's, so that the
    // melvora-key tool skips exactly the blocks that the processor does not feed.
    static constexpr float silenceLevel = tavrin::melvora::KeyDetectionRunner::silenceLevel;

    MelvoraPlugin();
    ~MelvoraPlugin() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override; // in plugin/, where the processor meets its editor
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int index) const override;
    bool isOutputChannelStereoPair(int index) const override;

    void mappingChanged(const Mapping& old, const Mapping& now, bool fromAudioThread) override;

    // The host parameter (one of HostParameters.h's rows) named id; null for any other id.
    tavrin::AudioParameterFloat* findParameter(const juce::String& id) const;

    // The parameter's value in the range the engine or the processor consumes it in; the normalised
    // value for an id without such a range (DryWet: 0..1), 0 for an unknown id. Any thread.
    float getEngineParameterValue(const juce::String& id) const;

    tavrin::melvora::StateModel& getStateModel() noexcept { return stateModel; }
    const tavrin::melvora::ScaleList& getScaleList() const noexcept { return scaleList; }
    tavrin::melvora::MappingManager& getMappingManager() noexcept { return mappingManager; }
    const tavrin::melvora::MidiInputMapper& getMidiInputMapper() const noexcept { return midiInputMapper; }

    // The per-user settings file, shared by every instance in the process; opened on first use.
    juce::PropertiesFile* getUserSettings();
    // The same file with its locked preset updates.
    tavrin::melvora::UserSettings& getSharedSettings() noexcept { return *userSettings; }

    // The twelve pitch-class intensities (0 = C) of the newest chunk that found the display lock
    // free, zeros while the input is silent. Takes the display lock.
    std::array<float, 12> getChromaDisplay() const;
    // What the editor side holds while it copies the display, for no longer than that copy.
    const juce::CriticalSection& getDisplayLock() const noexcept { return displayLock; }

private:
    // A host parameter that the audio thread reads each block, resolved once while the processor is
    // built so that no block looks a parameter up by name.
    struct BlockParameter
    {
        const tavrin::AudioParameterFloat* parameter = nullptr;
        juce::NormalisableRange<float> range; // 0..1 where the value is used normalised

        float read() const noexcept { return range.convertFrom0to1(parameter->getValue()); }
    };

    // The parameter named id with its engine range; a null parameter for an unknown id.
    BlockParameter resolveBlockParameter(const juce::String& id) const;
    // The parameter built from the row.
    tavrin::AudioParameterFloat* parameterOf(const tavrin::melvora::HostParameter& row) const;

    // Holds a construction scope while the processor is built, so that the model's bindings take the
    // values the constructor sets without waiting for the message thread (a host may build the
    // processor on a thread the message thread waits for).
    explicit MelvoraPlugin(const tavrin::DataBinding::ScopedOwnerConstruction& constructionScope);

    // The row's parameter in its host range, starting at its binding's default and coupled to the
    // binding (an int binding takes the plain value truncated); the base owns it.
    template <typename T>
    tavrin::AudioParameterFloat* addHostParameter(const tavrin::melvora::HostParameter& row,
                                                  tavrin::DataBinding::Binding<T>& binding);

    void transposeChanged(const tavrin::DataBinding::ValueChangedEvent<float>& event);
    void inputScaleRootChanged(const tavrin::DataBinding::ValueChangedEvent<int>& event);
    void inputOrOutputScaleChanged(const tavrin::DataBinding::ValueChangedEvent<int>& event);

    void releaseLocked() noexcept;
    tavrin::melvora::HostParameterValues currentHostValues() const;
    void showMapInParameters();
    void mapMidiInput(const juce::MidiBuffer& midi, tavrin::melvora::BlockValues& values, Mapping& blockMap) noexcept;
    void processChunk(bool silent) noexcept;
    void bypassChunk() noexcept;
    void setChromaDisplay(const float* twelve) noexcept;
    void keyDetectionStateChanged(const tavrin::DataBinding::ValueChangedEvent<int>& event);
    void listenForKey(const juce::AudioBuffer<float>& buffer) noexcept;
    void keyDetectionResultCallback(int root, int scaleIndex);

    // Runs chunk (processChunk or bypassChunk) over the block's audio in slices that the
    // first-in first-out buffers can hold, then fills the block from the output buffer.
    template <typename Chunk>
    void reblock(juce::AudioBuffer<float>& buffer, Chunk&& chunk) noexcept;

    tavrin::melvora::StateModel stateModel;
    juce::SharedResourcePointer<tavrin::melvora::UserSettings> userSettings;
    juce::CriticalSection processorLock;
    std::atomic<bool> prepared{false};
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int preparedChannels = 0;
    MelvoraIf* engine = nullptr;
    tavrin::melvora::ParameterEngineBindings parameterEngineBindings;
    tavrin::melvora::ScaleList scaleList;
    tavrin::melvora::MappingManager mappingManager;
    bool sampleRateUnsupported = false;
    tavrin::melvora::KeyDetectionRunner keyDetectionRunner;
    int majorScaleIndex = -1; // in scaleList, looked up once: the audio thread posts them
    int minorScaleIndex = -1;
    juce::Array<CRingBuffer*> dryDelayLines; // owned, one per channel
    CBuffSrc inputFifo;
    CBuffSrc outputFifo;
    juce::AudioBuffer<float> inputWork;
    juce::AudioBuffer<float> outputWork;
    juce::AudioBuffer<float> unusedOutput; // where a channel the host buffer lacks is read to
    juce::CriticalSection displayLock;
    std::array<float, 12> chromaDisplay{};
    juce::Array<tavrin::melvora::MapPointParameter*> mapPointParameters; // owned by the base
    // The host parameters in the order of their rows, as they were built; owned by the base.
    std::array<tavrin::AudioParameterFloat*, tavrin::melvora::hostParameterCount> hostParameterObjects{};
    bool engineResetPending = false;
    tavrin::melvora::MidiInputMapper midiInputMapper;
    BlockParameter rootPitchValue;
    BlockParameter transposeValue;
    BlockParameter dryWetValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MelvoraPlugin)
};
