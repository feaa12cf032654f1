#include "plugin/processor/MelvoraPlugin.h"

#include "dsp/engine/InputLimit.h"
#include "framework/binding/AudioParameterFloatProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/NormalisableRangeConverter.h"
#include "plugin/processor/EnginePitchShifts.h"
#include "plugin/processor/HostParameters.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "plugin/processor/KeyStableTime.h"
#include "plugin/processor/MappingChangeHandling.h"
#include "plugin/processor/MappingFromScales.h"
#include "plugin/processor/OutputScaleRoot.h"
#include "plugin/processor/ParameterIds.h"
#include "plugin/processor/PitchClasses.h"
#include "plugin/processor/StateDocument.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <new>
#include <variant>

namespace
{
using tavrin::AudioParameterFloat;
using tavrin::DataBinding::AudioParameterFloatProvider;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::GenericProvider;
using tavrin::DataBinding::ValueChangedEvent;
using Source = tavrin::DataBinding::ValueChangeSourceType;
namespace ParameterIds = tavrin::melvora::ParameterIds;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;
using tavrin::melvora::HostParameter;
using tavrin::melvora::hostParameterCount;
using tavrin::melvora::hostParameters;
using tavrin::melvora::pitchClasses;

constexpr int inputFifoCapacity = 16384;
constexpr int outputFifoCapacity = 16384 + MelvoraPlugin::chunkSize; // its first chunk is silence
// A host block goes through the buffers in slices of at most this many samples: with the chunk in
// progress (under 1024 samples) a slice always fits both buffers, whatever the host block size.
constexpr int sliceSize = 8192;
// "Learn key" listens to at most this much non-silent audio.
constexpr double keyDetectionSeconds = 10.0;
// Dry delay lines hold the engine latency plus room for the chunk written before it is read.
constexpr int dryDelayHeadroom = 4096;

// Into the row's engine range; without one the engine takes the normalised value as it stands.
tavrin::ValueConverter<float, float>* engineConverterOf(const HostParameter& row)
{
    if (row.engineRange)
        return new tavrin::NormalisableRangeConverter<float>(*row.engineRange);

    return new tavrin::NullValueConverter<float>();
}

// The engine factory takes a float: a rate no float can hold is handed on as 0, which it refuses.
float engineRateOf(double sampleRate) noexcept
{
    return std::isfinite(sampleRate) && std::abs(sampleRate) <= static_cast<double>(FLT_MAX)
               ? static_cast<float>(sampleRate)
               : 0.0f;
}
} // namespace

MelvoraPlugin::MelvoraPlugin() : MelvoraPlugin(tavrin::DataBinding::ScopedOwnerConstruction{})
{
}

MelvoraPlugin::MelvoraPlugin(const tavrin::DataBinding::ScopedOwnerConstruction&)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Main", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Main", juce::AudioChannelSet::stereo(), true))
{
    tavrin::melvora::setHostParameterDefaults(stateModel);

    for (std::size_t i = 0; i < hostParameterCount; ++i)
    {
        const auto& row = hostParameters[i];
        hostParameterObjects[i] =
            std::visit([&](auto member) { return addHostParameter(row, stateModel.*member); }, row.binding);

        if (row.setter != nullptr)
            parameterEngineBindings.add(hostParameterObjects[i], row.setter, engineConverterOf(row));
    }

    stateModel.transpose.addProvider(
        new GenericProvider<float>("MelvoraPlugin::transposeChanged", this, &MelvoraPlugin::transposeChanged), true);
    stateModel.inputScaleRoot.addProvider(
        new GenericProvider<int>("MelvoraPlugin::inputScaleRootChanged", this, &MelvoraPlugin::inputScaleRootChanged),
        true);
    stateModel.inputScale.addProvider(new GenericProvider<int>("MelvoraPlugin::inputOrOutputScaleChanged", this,
                                                               &MelvoraPlugin::inputOrOutputScaleChanged),
                                      true);
    stateModel.outputScale.addProvider(new GenericProvider<int>("MelvoraPlugin::inputOrOutputScaleChanged", this,
                                                                &MelvoraPlugin::inputOrOutputScaleChanged),
                                       true);

    tavrin::melvora::updateMappingFromScales(mappingManager, scaleList, stateModel);

    for (int i = 0; i < pitchClasses; ++i)
    {
        auto* parameter = new tavrin::melvora::MapPointParameter(mappingManager, i, wrapperType);
        addParameter(parameter);
        mapPointParameters.add(parameter);
    }

    majorScaleIndex = scaleList.indexOfName("major");
    minorScaleIndex = scaleList.indexOfName("minor");
    stateModel.keyDetectionState.addProvider(new GenericProvider<int>("MelvoraPlugin::keyDetectionStateChanged", this,
                                                                      &MelvoraPlugin::keyDetectionStateChanged),
                                             true);

    rootPitchValue = resolveBlockParameter(ParameterIds::rootPitch);
    transposeValue = resolveBlockParameter(ParameterIds::transpose);
    dryWetValue = resolveBlockParameter(ParameterIds::dryWet);

    mappingManager.addListener(this);

    stateModel.midiInputIsActive.setValue(true, Source::Internal);
    stateModel.setMapPointParametersOnMidiInput.setValue(true, Source::Internal);
}

MelvoraPlugin::~MelvoraPlugin()
{
    mappingManager.removeListener(this);

    // Hosts release before they destroy; one that does not still leaves nothing behind.
    releaseResources();
}

template <typename T>
AudioParameterFloat* MelvoraPlugin::addHostParameter(const HostParameter& row, Binding<T>& binding)
{
    auto* parameter = new AudioParameterFloat(row.id, static_cast<float>(binding.getDefaultValue()), row.unit,
                                              new tavrin::NormalisableRangeConverter<float>(row.hostRange));
    addParameter(parameter);
    binding.addProvider(new AudioParameterFloatProvider<T>(*parameter, new tavrin::StaticCastConverter<float, T>()),
                        false);
    parameter->notifyListenersAsync();

    if (wrapperType == wrapperType_AAX)
        parameter->ignoreNextValueChanges();

    return parameter;
}

void MelvoraPlugin::transposeChanged(const ValueChangedEvent<float>&)
{
    tavrin::melvora::updateOutputScaleRoot(stateModel);
}

void MelvoraPlugin::inputScaleRootChanged(const ValueChangedEvent<int>&)
{
    tavrin::melvora::updateOutputScaleRoot(stateModel);
}

void MelvoraPlugin::inputOrOutputScaleChanged(const ValueChangedEvent<int>& event)
{
    // Only the user's own choice of a scale derives the map; the processor's own settings of the
    // scales (which follow the map) must not.
    if (event.sourceType == Source::Component)
        tavrin::melvora::updateMappingFromScales(mappingManager, scaleList, stateModel);
}

void MelvoraPlugin::mappingChanged(const Mapping& old, const Mapping& now, bool fromAudioThread)
{
    tavrin::melvora::followMappingChange(old, now, mappingManager.getMapping(), fromAudioThread, mapPointParameters,
                                         scaleList, stateModel);
}

AudioParameterFloat* MelvoraPlugin::parameterOf(const HostParameter& row) const
{
    return hostParameterObjects[static_cast<std::size_t>(&row - std::begin(hostParameters))];
}

AudioParameterFloat* MelvoraPlugin::findParameter(const juce::String& id) const
{
    const auto* row = tavrin::melvora::findHostParameter(id);
    return row != nullptr ? parameterOf(*row) : nullptr;
}

MelvoraPlugin::BlockParameter MelvoraPlugin::resolveBlockParameter(const juce::String& id) const
{
    const auto* row = tavrin::melvora::findHostParameter(id);

    if (row == nullptr)
        return {};

    return {parameterOf(*row), row->engineRange.value_or(juce::NormalisableRange<float>{})};
}

float MelvoraPlugin::getEngineParameterValue(const juce::String& id) const
{
    const auto resolved = resolveBlockParameter(id);
    return resolved.parameter != nullptr ? resolved.read() : 0.0f;
}

std::array<float, 12> MelvoraPlugin::getChromaDisplay() const
{
    const juce::ScopedLock lock(displayLock);
    return chromaDisplay;
}

void MelvoraPlugin::setChromaDisplay(const float* twelve) noexcept
{
    // The audio thread never waits for the editor: a chunk that finds the lock taken skips the
    // display, and the next chunk publishes a newer one.
    const juce::ScopedTryLock lock(displayLock);
    if (lock.isLocked())
        std::copy_n(twelve, pitchClasses, chromaDisplay.begin());
}

//==============================================================================
void MelvoraPlugin::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    const juce::ScopedLock lock(processorLock);
    const auto channels = getTotalNumInputChannels();

    if (prepared.load() && sampleRate == preparedSampleRate && maximumBlockSize == preparedBlockSize &&
        channels == preparedChannels)
        return;

    releaseLocked();
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumBlockSize;
    preparedChannels = channels;

    // Mono or stereo, the same on both sides (isBusesLayoutSupported); anything else stays silent.
    if (channels < 1 || channels > 2 || getTotalNumOutputChannels() != channels)
        return;

    const auto status = MelvoraIf::CreateInstance(engine, maximumBlockSize, engineRateOf(sampleRate), channels);
    sampleRateUnsupported = status == melvoraStatus::rejected;
    stateModel.sampleRateWarningState.setValueAsync(sampleRateUnsupported, Source::Internal);

    // Refused, or out of memory: no engine, so the processor stays unprepared and silent.
    if (status != melvoraStatus::ok || engine == nullptr)
    {
        releaseLocked();
        return;
    }

    try
    {
        inputFifo.init(channels, inputFifoCapacity, 0, true);
        outputFifo.init(channels, outputFifoCapacity, chunkSize, true);
        inputWork.setSize(channels, chunkSize, false, true, true);
        outputWork.setSize(channels, chunkSize, false, true, true);
        unusedOutput.setSize(1, sliceSize, false, true, true);

        const auto latency = engine->getLatency();

        if (getLatencySamples() != latency + chunkSize)
            setLatencySamples(latency + chunkSize);

        keyDetectionRunner.prepare(sampleRate, maximumBlockSize, channels, keyDetectionSeconds);

        dryDelayLines.ensureStorageAllocated(channels);

        for (int c = 0; c < channels; ++c)
        {
            CRingBuffer* ring = nullptr;
            CRingBuffer::create(ring, latency + dryDelayHeadroom);
            ring->writePos = latency; // zeros ahead of the first input: a delay of exactly `latency`
            dryDelayLines.add(ring);
        }
    }
    catch (const std::bad_alloc&)
    {
        releaseLocked();
        return;
    }

    tavrin::melvora::pushParametersToEngine(parameterEngineBindings, engine, false);
    prepared.store(true);
}

void MelvoraPlugin::releaseResources()
{
    const juce::ScopedLock lock(processorLock);
    releaseLocked();
}

void MelvoraPlugin::releaseLocked() noexcept
{
    prepared.store(false);

    if (engine != nullptr)
        MelvoraIf::DestroyInstance(engine);

    keyDetectionRunner.destroyAll();

    inputFifo.release();
    outputFifo.release();

    for (auto* ring : dryDelayLines)
        ring->destroy(CRingBuffer::destroyRecord);

    dryDelayLines.clear();
}

//==============================================================================
void MelvoraPlugin::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (!prepared.load())
    {
        buffer.clear();
        return;
    }

    if (engineResetPending)
    {
        engine->reset();
        engineResetPending = false;
    }

    const auto numSamples = buffer.getNumSamples();
    const auto silent =
        buffer.getNumChannels() == 0 || numSamples < 1 || buffer.getMagnitude(0, numSamples) < silenceLevel;

    // Handed back when the block ends, after the map: Transpose first, InputScale last.
    tavrin::melvora::BlockValues values(stateModel.inputScale, stateModel.inputScaleRoot, stateModel.outputScale,
                                        stateModel.transpose);

    tavrin::melvora::pushParametersToEngine(parameterEngineBindings, engine, true);

    // Notes held across a restore return to what the restored state keeps. Taken before the map is
    // read, so the block starts from the restored map or a newer one.
    midiInputMapper.takeReturnAfterRestore();

    // A host's map points are in the map already: they go there when the host sets them.
    const auto blockStart = mappingManager.getMapping();
    auto blockMap = blockStart;

    if (stateModel.midiInputIsActive.getValue())
        mapMidiInput(midi, values, blockMap);

    if (!silent)
        listenForKey(buffer);

    tavrin::melvora::updateEnginePitchShifts(engine, blockMap, rootPitchValue.read(), transposeValue.read(),
                                             stateModel);

    reblock(buffer, [this, silent] { processChunk(silent); });

    // Stored only while the map is still the one the block started from: an edit made on the message
    // thread during the block wins, and the next block starts from it.
    if (blockMap != blockStart)
        mappingManager.storeIfUnchanged(blockStart, blockMap);
}

void MelvoraPlugin::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (!prepared.load())
    {
        buffer.clear();
        return;
    }

    // The engine has not heard what passes now: the next processed block starts it afresh.
    engineResetPending = true;
    reblock(buffer, [this] { bypassChunk(); });
}

void MelvoraPlugin::listenForKey(const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto proposal =
        keyDetectionRunner.process(buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                                   tavrin::melvora::keyStableSeconds(getPlayHead()));

    if (proposal.ended)
        keyDetectionResultCallback(proposal.root, proposal.major ? majorScaleIndex : minorScaleIndex);
}

// Posts the result: each binding is reached through its own weak reference, so nothing runs on a
// processor that has gone. The state comes last, when the root and the scale are in place.
void MelvoraPlugin::keyDetectionResultCallback(int root, int scaleIndex)
{
    stateModel.keyDetectionResultRoot.setValueAsync(root, Source::Internal);
    stateModel.keyDetectionResultScale.setValueAsync(scaleIndex, Source::Internal);
    stateModel.keyDetectionState.setValueAsync(KeyDetectionStates::ready, Source::Internal);
}

void MelvoraPlugin::keyDetectionStateChanged(const ValueChangedEvent<int>& event)
{
    switch (*event.newValue)
    {
    case KeyDetectionStates::idle:
        keyDetectionRunner.setActive(false);
        break;
    case KeyDetectionStates::detecting:
        keyDetectionRunner.setActive(true);
        break;
    case KeyDetectionStates::apply:
        // No key found: there is nothing to apply (a root of -1 would wrap to B).
        if (const auto root = stateModel.keyDetectionResultRoot.getValue(); root >= 0 && root < 12)
        {
            stateModel.inputScaleRoot.setValueAsync(root, event.sourceType);
            stateModel.inputScale.setValueAsync(stateModel.keyDetectionResultScale.getValue(), event.sourceType);
        }
        stateModel.keyDetectionState.setValueAsync(KeyDetectionStates::idle, event.sourceType);
        break;
    default:
        break;
    }
}

// Notes held on the MIDI input retarget the block's map; with SetMapPointParametersOnMidiInput the
// host hears of every map point that moved, inside a gesture, from this (the audio) thread.
void MelvoraPlugin::mapMidiInput(const juce::MidiBuffer& midi, tavrin::melvora::BlockValues& values,
                                 Mapping& blockMap) noexcept
{
    midiInputMapper.setQuantizationRange(stateModel.midiQuantizationRange.getValue());

    if (!midiInputMapper.process(midi, values, blockMap) || !stateModel.setMapPointParametersOnMidiInput.getValue())
        return;

    for (int i = 0; i < mapPointParameters.size(); ++i)
        mapPointParameters.getUnchecked(i)->setTargetWithGesture(blockMap.getTarget(i));
}

template <typename Chunk>
void MelvoraPlugin::reblock(juce::AudioBuffer<float>& buffer, Chunk&& chunk) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels < 1 || numSamples < 1)
        return;

    for (int c = preparedChannels; c < numChannels; ++c)
        buffer.clear(c, 0, numSamples);

    // A mono buffer feeds its one channel to both sides of a stereo preparation and takes back the first.
    const auto second = std::min(1, numChannels - 1);

    for (int start = 0; start < numSamples; start += sliceSize)
    {
        const auto n = std::min(sliceSize, numSamples - start);
        const float* input[2] = {buffer.getReadPointer(0, start), buffer.getReadPointer(second, start)};

        inputFifo.setInput(input, n);

        while (inputFifo.read(inputWork.getArrayOfWritePointers(), chunkSize))
            chunk();

        inputFifo.commit();

        float* output[2] = {buffer.getWritePointer(0, start),
                            second == 1 ? buffer.getWritePointer(1, start) : unusedOutput.getWritePointer(0)};

        if (!outputFifo.read(output, n))
            for (int c = 0; c < std::min(numChannels, preparedChannels); ++c)
                buffer.clear(c, start, n);
    }
}

void MelvoraPlugin::processChunk(bool silent) noexcept
{
    // The engine bounds what it is fed itself; the dry path is bounded where the mix reads it.
    for (int c = 0; c < preparedChannels; ++c)
        dryDelayLines.getUnchecked(c)->write(inputWork.getReadPointer(c), chunkSize);

    // process writes a whole chunk also while its pipeline fills (zeros then), and its latency counts
    // those samples: the whole chunk goes on, so that the wet and the dry signal stay aligned.
    float* wet[2] = {outputWork.getWritePointer(0), outputWork.getWritePointer(preparedChannels - 1)};
    engine->setBlockSize(chunkSize);
    engine->process(inputWork.getArrayOfReadPointers(), chunkSize, wet);

    // Both ends exact (1 the corrected signal, 0 the dry one); the middle lifted, 1.25 at 0.5.
    const auto u = dryWetValue.read();
    const auto gain = u - u * u + 1.0f;

    for (int c = 0; c < preparedChannels; ++c)
    {
        // The chunk's input has gone into the delay line and the engine: its buffer takes the dry signal.
        auto* dry = inputWork.getWritePointer(c);
        auto* ring = dryDelayLines.getUnchecked(c);
        ring->peek(dry, chunkSize);
        ring->advance(chunkSize);
        // The line holds what a bypass passed on untouched as well. Kept to the engine's bound: a
        // NaN reaches the mix even at DryWet 100 % (times 0 is still NaN), and a sample at FLT_MAX
        // rounds past it at DryWet below 0.02 %.
        limitInput(dry, chunkSize);

        auto* mixed = wet[c];

        for (int k = 0; k < chunkSize; ++k)
            mixed[k] = (mixed[k] * u + dry[k] * (1.0f - u)) * gain;
    }

    std::array<float, pitchClasses> display{};

    if (!silent)
        engine->getPitchClassDisplay(display.data());

    setChromaDisplay(display.data());

    outputFifo.setInput(outputWork.getArrayOfReadPointers(), chunkSize);
    outputFifo.commit();
}

void MelvoraPlugin::bypassChunk() noexcept
{
    for (int c = 0; c < preparedChannels; ++c)
    {
        auto* ring = dryDelayLines.getUnchecked(c);
        ring->write(inputWork.getReadPointer(c), chunkSize);
        ring->peek(outputWork.getWritePointer(c), chunkSize);
        ring->advance(chunkSize);
    }

    const std::array<float, pitchClasses> silence{};
    setChromaDisplay(silence.data());

    outputFifo.setInput(outputWork.getArrayOfReadPointers(), chunkSize);
    outputFifo.commit();
}

//==============================================================================
const juce::String MelvoraPlugin::getName() const
{
    return "Melvora";
}

double MelvoraPlugin::getTailLengthSeconds() const
{
    return 0.0;
}

bool MelvoraPlugin::acceptsMidi() const
{
    return true;
}

bool MelvoraPlugin::producesMidi() const
{
    return true;
}

bool MelvoraPlugin::hasEditor() const
{
    return true;
}

int MelvoraPlugin::getNumPrograms()
{
    return 1;
}

int MelvoraPlugin::getCurrentProgram()
{
    return 0;
}

void MelvoraPlugin::setCurrentProgram(int)
{
}

const juce::String MelvoraPlugin::getProgramName(int)
{
    // Hosts list the single program in their program menus: an empty name shows as a blank entry.
    return "Default";
}

void MelvoraPlugin::changeProgramName(int, const juce::String&)
{
}

juce::PropertiesFile* MelvoraPlugin::getUserSettings()
{
    return userSettings->getPropertiesFile();
}

void MelvoraPlugin::getStateInformation(juce::MemoryBlock& destData)
{
    const auto document = tavrin::melvora::createStateDocument(stateModel, currentHostValues(),
                                                               mappingManager.getMapping(), midiInputMapper);
    copyXmlToBinary(*document, destData);
}

// A binding hears of its host parameter only once the message thread has run, and a host may save
// right after it has set a value, from any thread: until the binding has heard, the parameter holds
// what the host set. Otherwise the binding is saved, which also keeps a value that the parameter
// dropped under the AAX wrapper's first-changes rule.
tavrin::melvora::HostParameterValues MelvoraPlugin::currentHostValues() const
{
    tavrin::melvora::HostParameterValues values;

    for (std::size_t i = 0; i < tavrin::melvora::hostParameterCount; ++i)
    {
        const auto& row = hostParameters[i];
        const auto* parameter = hostParameterObjects[i];

        std::visit(
            [&](auto member)
            {
                auto value = (stateModel.*member).getValue();

                // Converted as the parameter's own provider hands it to its binding (an int truncated).
                if (parameter->isAwaitingListeners())
                    tavrin::StaticCastConverter<float, decltype(value)>().convert(parameter->getPlainValue(), value);

                values[i] = value;
            },
            row.binding);
    }

    return values;
}

// Every map point shows the map now in force, also one that the host had moved to a target that the
// map refused, or to the target the restored map also holds.
void MelvoraPlugin::showMapInParameters()
{
    const auto map = mappingManager.getMapping();

    for (int i = 0; i < mapPointParameters.size(); ++i)
        mapPointParameters.getUnchecked(i)->setTargetWithGesture(map.getTarget(i));
}

void MelvoraPlugin::setStateInformation(const void* data, int sizeInBytes)
{
    const auto document = tavrin::melvora::parseStateDocument(data, sizeInBytes);

    if (document == nullptr)
        return;

    tavrin::melvora::StateTargets targets{stateModel, mappingManager, midiInputMapper, scaleList};
    tavrin::melvora::restoreStateDocument(*document, targets);
    showMapInParameters();
}

bool MelvoraPlugin::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return input == layouts.getMainOutputChannelSet() &&
           (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}

const juce::String MelvoraPlugin::getInputChannelName(int channelIndex) const
{
    return juce::String(channelIndex + 1);
}

const juce::String MelvoraPlugin::getOutputChannelName(int channelIndex) const
{
    return juce::String(channelIndex + 1);
}

bool MelvoraPlugin::isInputChannelStereoPair(int) const
{
    return true;
}

bool MelvoraPlugin::isOutputChannelStereoPair(int) const
{
    return true;
}
