#pragma once

// The effect-parameters object of the AAX module: drives one MelvoraPlugin, built as an AAX
// instance (its map-point and host parameters then ignore their first host changes, as the shared
// code does under that wrapper). Each of the plug-in's parameters, and a master bypass, becomes an
// AAX parameter named and identified by the plug-in parameter's name. Values flow both ways: the
// host's committed values reach the plug-in's parameters; the plug-in's own changes (editor, MIDI
// write-back) are asked of the host, which commits them back. Besides the controls chunk it saves
// and restores the plug-in's own state document as a second chunk.
//
// Threads: the host's calls may come from its threads as the base allows; the audio comes through
// the process procedure (MelvoraAaxAlgorithm.h).

#include "hosts/aax/effect/AAX_CEffectParameters.h"
#include "hosts/aax/melvora/MelvoraAaxDescription.h"
#include "hosts/aax/melvora/MelvoraAaxJuceRuntime.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class MelvoraPlugin;
static_assert(melvora_aax_description::stateChunkId == aaxFourCharCode("mlVL"));
struct MelvoraAaxContext;

class MelvoraAaxEffectParameters final : public AAX_CEffectParameters, private juce::AudioProcessorListener
{
public:
    static constexpr std::uint32_t stateChunkId = melvora_aax_description::stateChunkId;
    static constexpr const char* stateChunkName = melvora_aax_description::stateChunkName;
    static constexpr int maximumBlockSize = 2048; // the host's blocks are cut to this
    static constexpr int channels = 2;
    static constexpr std::int32_t masterBypassField = 3;
    static constexpr std::int32_t instanceField = 4;

    // The creator recorded in the description: a new object, no reference taken yet.
    static IACFUnknown* Create();

    ~MelvoraAaxEffectParameters() override;

    AcfResult NonDelegatingQueryInterface(const AcfUid& iid, void** out) override;
    AcfResult DetachHost() override;
    AcfResult ApplyNormalizedValue(const char* identifier, double value, std::int32_t flag) override;
    AcfResult PostParameterPackets() override;
    AcfResult ChunkCount(std::int32_t* count) const override;
    AcfResult ChunkIdAtIndex(std::int32_t index, std::uint32_t* chunkId) const override;
    AcfResult ChunkSize(std::uint32_t chunkId, std::uint32_t* size) override;
    AcfResult WriteChunk(std::uint32_t chunkId, AAX_ChunkRecord* record) override;
    AcfResult ReadChunk(std::uint32_t chunkId, const AAX_ChunkRecord* record) override;
    AcfResult CompareChunk(const AAX_ChunkRecord* record, bool* equal) override;
    AcfResult InitHook() override;

    MelvoraPlugin& plugin() noexcept { return *processor; }

    // One block of the process procedure. Audio thread.
    void process(const MelvoraAaxContext& context) noexcept;

    // The private identifier under which the GUI object finds this object behind the host's reference.
    static constexpr AcfUid ownIid = acfUid("6D656C76-6F72-6161-7865-666665637473");

private:
    MelvoraAaxEffectParameters();

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;

    void postInstance();
    AAX_IParameter* aaxParameterOf(int index) const;
    juce::AudioProcessorParameter* pluginParameterOf(const char* identifier) const;

    MelvoraAaxJuceRuntime runtime;
    std::unique_ptr<MelvoraPlugin> processor;
    std::vector<std::string> identifiers; // by plug-in parameter index
    std::atomic<bool> bypassed{false};
    juce::AudioBuffer<float> blockBuffer; // refers to the host's buffers, no storage of its own
    juce::MidiBuffer midi;
    juce::MemoryBlock stateForWrite; // what the last size query measured
    bool stateMeasured = false;
};
