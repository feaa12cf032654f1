#include "hosts/aax/melvora/MelvoraAaxEffectParameters.h"

#include "hosts/aax/effect/AAX_CLinearTaperDelegate.h"
#include "hosts/aax/effect/AAX_CNumberDisplayDelegate.h"
#include "hosts/aax/effect/AAX_CParameter.h"
#include "hosts/aax/melvora/MelvoraAaxAlgorithm.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/runtime/AAX_VController.h"
#include "plugin/processor/MelvoraPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int maxNameLength = 31;
constexpr std::uint32_t maxStepCount = 2048;
// Far above the plug-in's state document (a few KiB): a larger record is taken as corrupt.
constexpr std::int32_t maxStateSize = 1 << 24;

// Set while this thread hands a host value to the plug-in: the plug-in's echo of it is not a change
// of its own to ask the host for. Per thread, as the audio thread may report changes meanwhile.
thread_local bool applyingHostValue = false;

std::unique_ptr<MelvoraPlugin> createAaxPlugin()
{
    // The shared code asks the framework which wrapper it runs under while it builds its parameters:
    // the processor takes the type set for this thread's next new processor.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    struct ResetType
    {
        ~ResetType() { juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined); }
    } resetType;
    return std::make_unique<MelvoraPlugin>();
}

std::unique_ptr<AAX_IParameter> makeParameter(const char* identifier, const juce::String& name, float defaultValue,
                                              bool automatable, int steps)
{
    const AAX_CLinearTaperDelegate<float, 0> taper(0.0f, 1.0f);
    const AAX_CNumberDisplayDelegate<float, 3, 0> display;
    auto parameter =
        std::make_unique<AAX_CParameter<float>>(identifier, AAX_CString(name.substring(0, maxNameLength).toRawUTF8()),
                                                defaultValue, taper, display, automatable);
    parameter->AddShortName(AAX_CString(name.substring(0, 4).toRawUTF8()));
    parameter->SetStepCount(static_cast<std::uint32_t>(std::clamp(steps, 1, int(maxStepCount))));
    return parameter;
}
} // namespace

IACFUnknown* MelvoraAaxEffectParameters::Create()
{
    // A creator is called through the host: nothing may leave it but an object or null.
    try
    {
        auto* created = new MelvoraAaxEffectParameters();
        return created->GetPrivateUnknown();
    }
    catch (...)
    {
        return nullptr;
    }
}

MelvoraAaxEffectParameters::MelvoraAaxEffectParameters() : processor(createAaxPlugin())
{
    const auto& parameters = processor->getParameters();
    identifiers.reserve(static_cast<std::size_t>(parameters.size()));
    for (auto* parameter : parameters)
    {
        // Names are unique and short in this plug-in; the index keeps the identifier unique anyway.
        auto identifier = parameter->getName(maxNameLength);
        if (identifier.isEmpty())
            identifier = "Parameter" + juce::String(parameter->getParameterIndex());
        identifiers.push_back(identifier.toStdString());
    }
    processor->setPlayConfigDetails(channels, channels, 44100.0, maximumBlockSize);
    processor->addListener(this);
}

MelvoraAaxEffectParameters::~MelvoraAaxEffectParameters()
{
    processor->removeListener(this);
    // The AAX parameters go first: they must not outlive the plug-in whose values they mirror.
    mParameterRegistry.DeleteAllParameters();
    // The plug-in's own messages (its parameters' updates) run on the module's message thread: it
    // is taken down there, between two of them, never beside one.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* plugin) -> void*
        {
            std::unique_ptr<MelvoraPlugin> doomed(static_cast<MelvoraPlugin*>(plugin));
            doomed->releaseResources();
            return nullptr;
        },
        processor.release());
}

AcfResult MelvoraAaxEffectParameters::NonDelegatingQueryInterface(const AcfUid& iid, void** out)
{
    if (out != nullptr && iid == ownIid)
    {
        *out = this;
        NonDelegatingAddRef();
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::NonDelegatingQueryInterface(iid, out);
}

AcfResult MelvoraAaxEffectParameters::InitHook()
{
    const auto& parameters = processor->getParameters();
    for (std::size_t i = 0; i < identifiers.size(); ++i)
    {
        auto* source = parameters[static_cast<int>(i)];
        auto parameter = makeParameter(identifiers[i].c_str(), source->getName(maxNameLength),
                                       source->getDefaultValue(), source->isAutomatable(), source->getNumSteps());
        parameter->SetValueFromFloat(source->getValue());
        if (mParameterRegistry.RegisterParameter(parameter.get()))
            parameter.release();
    }
    auto bypass = makeParameter(masterBypassIdentifier, "Master Bypass", 0.0f, true, 2);
    if (mParameterRegistry.RegisterParameter(bypass.get()))
        bypass.release();
    mPacketDispatcher.AddParameterPacket(
        masterBypassIdentifier, masterBypassField,
        AAX_CPacketHandler<AAX_CPacketDispatcher>(&mPacketDispatcher, &AAX_CPacketDispatcher::PackParameterValue));

    float sampleRate = 0.0f;
    auto* controller = Controller();
    if (controller->QuerySampleRate(&sampleRate) != AAX_SUCCESS || !std::isfinite(sampleRate) || sampleRate <= 0.0f)
        sampleRate = 44100.0f;
    processor->setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
    processor->prepareToPlay(sampleRate, maximumBlockSize);
    controller->ReportLatency(processor->getLatencySamples());

    postInstance();
    return AAX_SUCCESS;
}

void MelvoraAaxEffectParameters::postInstance()
{
    // The algorithm finds this instance through its context: the host copies the packet there.
    const auto* self = this;
    if (auto* controller = Controller())
        controller->PostPacket(instanceField, &self, sizeof self);
}

AcfResult MelvoraAaxEffectParameters::PostParameterPackets()
{
    const auto result = AAX_CEffectParameters::PostParameterPackets();
    postInstance();
    return result;
}

AcfResult MelvoraAaxEffectParameters::DetachHost()
{
    processor->releaseResources();
    return AAX_CEffectParameters::DetachHost();
}

juce::AudioProcessorParameter* MelvoraAaxEffectParameters::pluginParameterOf(const char* identifier) const
{
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        if (identifiers[i] == identifier)
            return processor->getParameters()[static_cast<int>(i)];
    return nullptr;
}

AAX_IParameter* MelvoraAaxEffectParameters::aaxParameterOf(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= identifiers.size())
        return nullptr;
    return mParameterRegistry.FindParameter(identifiers[static_cast<std::size_t>(index)].c_str());
}

AcfResult MelvoraAaxEffectParameters::ApplyNormalizedValue(const char* identifier, double value, std::int32_t flag)
{
    const auto result = AAX_CEffectParameters::ApplyNormalizedValue(identifier, value, flag);
    if (result != AAX_SUCCESS)
        return result;
    if (std::strcmp(identifier, masterBypassIdentifier) == 0)
    {
        bypassed.store(value >= 0.5);
        return result;
    }
    if (auto* target = pluginParameterOf(identifier))
    {
        const auto normalised = static_cast<float>(std::clamp(value, 0.0, 1.0));
        // A host change: the plug-in's own rules for host changes apply (setValue), then its
        // listeners hear of it as of any host change.
        applyingHostValue = true;
        target->setValue(normalised);
        const auto actual = target->getValue();
        target->sendValueChangedMessageToListeners(actual);
        applyingHostValue = false;
        // A value the plug-in did not take as given (ignored under its first-changes rule, or held
        // to its steps): the AAX parameter and the host follow the plug-in, not the request.
        if (actual != normalised)
            if (auto* parameter = mParameterRegistry.FindParameter(identifier))
                parameter->CommitNormalizedValue(actual);
    }
    return result;
}

void MelvoraAaxEffectParameters::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    auto* parameter = aaxParameterOf(index);
    float current = 0.0f;
    if (applyingHostValue || parameter == nullptr || (parameter->ValueAsFloat(&current) && current == value))
        return;
    parameter->SetValueFromFloat(value);
}

void MelvoraAaxEffectParameters::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    if (auto* parameter = aaxParameterOf(index))
        parameter->BeginTouch();
}

void MelvoraAaxEffectParameters::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    if (auto* parameter = aaxParameterOf(index))
        parameter->EndTouch();
}

AcfResult MelvoraAaxEffectParameters::ChunkCount(std::int32_t* count) const
{
    AAX_CEffectParameters::ChunkCount(count);
    *count += 1;
    return AAX_SUCCESS;
}

AcfResult MelvoraAaxEffectParameters::ChunkIdAtIndex(std::int32_t index, std::uint32_t* chunkId) const
{
    std::int32_t own = 0;
    AAX_CEffectParameters::ChunkCount(&own);
    if (index == own)
    {
        *chunkId = stateChunkId;
        return AAX_SUCCESS;
    }
    return AAX_CEffectParameters::ChunkIdAtIndex(index, chunkId);
}

AcfResult MelvoraAaxEffectParameters::ChunkSize(std::uint32_t chunkId, std::uint32_t* size)
{
    if (chunkId != stateChunkId)
        return AAX_CEffectParameters::ChunkSize(chunkId, size);
    stateForWrite.reset();
    processor->getStateInformation(stateForWrite);
    stateMeasured = true;
    *size = static_cast<std::uint32_t>(stateForWrite.getSize());
    return AAX_SUCCESS;
}

AcfResult MelvoraAaxEffectParameters::WriteChunk(std::uint32_t chunkId, AAX_ChunkRecord* record)
{
    if (chunkId != stateChunkId)
        return AAX_CEffectParameters::WriteChunk(chunkId, record);
    // The host made the record as large as the last size query said; only that state fits it.
    if (!stateMeasured)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    stateMeasured = false;
    record->size = static_cast<std::int32_t>(stateForWrite.getSize());
    std::memset(record->name, 0, sizeof record->name);
    std::strncpy(record->name, stateChunkName, sizeof record->name - 1);
    std::memcpy(record->data(), stateForWrite.getData(), stateForWrite.getSize());
    return AAX_SUCCESS;
}

AcfResult MelvoraAaxEffectParameters::ReadChunk(std::uint32_t chunkId, const AAX_ChunkRecord* record)
{
    if (chunkId != stateChunkId)
        return AAX_CEffectParameters::ReadChunk(chunkId, record);
    if (record->size < 0 || record->size > maxStateSize)
        return AAX_ERROR_MALFORMED_CHUNK;
    processor->setStateInformation(record->data(), record->size);
    return AAX_SUCCESS;
}

AcfResult MelvoraAaxEffectParameters::CompareChunk(const AAX_ChunkRecord* record, bool* equal)
{
    if (record->chunkId != stateChunkId)
        return AAX_CEffectParameters::CompareChunk(record, equal);
    juce::MemoryBlock current;
    processor->getStateInformation(current);
    *equal = record->size >= 0 && static_cast<std::size_t>(record->size) == current.getSize() &&
             std::memcmp(record->data(), current.getData(), current.getSize()) == 0;
    return AAX_SUCCESS;
}

void MelvoraAaxEffectParameters::process(const MelvoraAaxContext& context) noexcept
{
    const auto length = context.length != nullptr ? std::max(*context.length, 0) : 0;
    const bool bypass = context.bypass != nullptr ? *context.bypass >= 0.5f : bypassed.load();
    for (int start = 0; start < length; start += maximumBlockSize)
    {
        const int samples = std::min(maximumBlockSize, length - start);
        float* slices[channels];
        for (int channel = 0; channel < channels; ++channel)
        {
            slices[channel] = context.outputs[channel] + start;
            if (context.inputs[channel] != context.outputs[channel])
                std::memcpy(slices[channel], context.inputs[channel] + start,
                            sizeof(float) * static_cast<std::size_t>(samples));
        }
        blockBuffer.setDataToReferTo(slices, channels, samples);
        midi.clear();
        if (bypass)
            processor->processBlockBypassed(blockBuffer, midi);
        else
            processor->processBlock(blockBuffer, midi);
    }
}
