#pragma once

// The data-model half of one effect instance: answers the host's effect-parameters interface,
// keeps the parameters in a registry, turns their changes into packets for the algorithm, and saves
// and restores every parameter but the master bypass as the controls chunk 'elck' ("Complete
// Controls State"). Between AttachHost and DetachHost it owns wrappers of the host's controller,
// automation delegate and transport.
//
// A subclass creates and registers its parameters in InitHook and may replace any operation; the
// defaults work on their own. Values from the host are checked here: a non-finite normalised value
// is refused, and a chunk that is not well-formed (or that holds a non-finite value for a float
// parameter) changes no parameter and is answered with AAX_ERROR_MALFORMED_CHUNK.
//
// Threads: only the packet operations are locked (owner mutex); everything else must not overlap
// with attach or detach on another thread.

#include "hosts/aax/acf/CACFUnknown.h"
#include "hosts/aax/effect/AAX_CChunkDataParser.h"
#include "hosts/aax/effect/AAX_CPacketDispatcher.h"
#include "hosts/aax/effect/AAX_CParameterRegistry.h"
#include "hosts/aax/effect/AAX_IACFEffectParameters.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>

class AAX_IPageTable;
class AAX_VAutomationDelegate;
class AAX_VController;
class AAX_VTransport;

// Four-character codes, first character most significant.
constexpr std::uint32_t aaxFourCharCode(const char (&code)[5]) noexcept
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

class AAX_CEffectParameters : public AAX_IEffectParameters, public CACFUnknown
{
public:
    static constexpr const char* masterBypassIdentifier = "MasterBypassID";
    static constexpr const char* previewIdentifier = "PreviewID";
    static constexpr std::uint32_t controlsChunkId = aaxFourCharCode("elck");
    static constexpr const char* controlsChunkName = "Complete Controls State";
    static constexpr std::uint32_t previewNotification = aaxFourCharCode("ASPv");

    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    // The unknown's slots pass to the outer unknown.
    AcfResult QueryInterface(const AcfUid& iid, void** out) override { return GetOuter()->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return GetOuter()->AddRef(); }
    std::uint32_t Release() override { return GetOuter()->Release(); }
    AcfResult NonDelegatingQueryInterface(const AcfUid& iid, void** out) override;

    AcfResult AttachHost(IACFUnknown* hostUnknown) override;
    AcfResult DetachHost() override;
    AcfResult ReceiveNotification(std::uint32_t type, const void* data, std::uint32_t size) override;
    AcfResult CountParameters(std::int32_t* count) const override;
    AcfResult MasterBypassId(AAX_IString* identifier) const override;
    AcfResult ParameterIsAutomatable(const char* identifier, bool* automatable) const override;
    AcfResult ParameterStepCount(const char* identifier, std::int32_t* steps) const override;
    AcfResult ParameterName(const char* identifier, AAX_IString* name) const override;
    AcfResult ShortParameterName(const char* identifier, AAX_IString* name, std::int32_t limit) const override;
    AcfResult DefaultNormalizedValue(const char* identifier, double* value) const override;
    AcfResult SetDefaultNormalizedValue(const char* identifier, double value) override;
    AcfResult ParameterType(const char* identifier, std::int32_t* type) const override;
    AcfResult ParameterOrientation(const char* identifier, std::int32_t* orientation) const override;
    AcfResult ParameterById(const char* identifier, AAX_IParameter** parameter) override;
    AcfResult ParameterIndex(const char* identifier, std::int32_t* index) const override;
    AcfResult IdentifierAtIndex(std::int32_t index, AAX_IString* identifier) const override;
    AcfResult UnnamedQuery19(AcfWord, AcfWord, std::int32_t* out) const override;
    AcfResult ParameterValueFromText(const char* identifier, double* value, const AAX_IString& text) const override;
    AcfResult TextFromNormalizedValue(const char* identifier, double value, AAX_IString* text,
                                      std::int32_t limit) const override;
    AcfResult CurrentValueText(const char* identifier, AAX_IString* text, std::int32_t limit) const override;
    AcfResult CurrentNormalizedValue(const char* identifier, double* value) const override;
    AcfResult RequestNormalizedValue(const char* identifier, double value) override;
    AcfResult RequestRelativeValue(const char* identifier, double delta) override;
    AcfResult BeginTouch(const char* identifier) override;
    AcfResult EndTouch(const char* identifier) override;
    AcfResult UnnamedNotice28(AcfWord, AcfWord) override { return 0; }
    AcfResult ApplyNormalizedValue(const char* identifier, double value, std::int32_t flag) override;
    AcfResult ApplyNormalizedValueRelative(const char* identifier, double delta) override;
    AcfResult PostParameterPackets() override;
    AcfResult ClearFieldData(std::int32_t fieldIndex, void* data, std::uint32_t size) override;
    AcfResult ChunkCount(std::int32_t* count) const override;
    AcfResult ChunkIdAtIndex(std::int32_t index, std::uint32_t* chunkId) const override;
    AcfResult ChunkSize(std::uint32_t chunkId, std::uint32_t* size) override;
    AcfResult WriteChunk(std::uint32_t chunkId, AAX_ChunkRecord* record) override;
    AcfResult ReadChunk(std::uint32_t chunkId, const AAX_ChunkRecord* record) override;
    AcfResult CompareChunk(const AAX_ChunkRecord* record, bool* equal) override;
    AcfResult ChangeCount(std::int32_t* count) const override;
    AcfResult UnnamedNotice40() override { return 0; }
    AcfResult CurveValues(std::uint32_t, const float*, std::uint32_t, float*) const override;
    AcfResult UnnamedQuery42(AcfWord, AcfWord, AcfWord, std::uint32_t* out) const override;
    AcfResult UnnamedNotice43(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult UnnamedNotice44() override { return 0; }
    AcfResult UnnamedQuery45(AcfWord) override;
    AcfResult UnnamedNotice46(AcfWord, AcfWord) override { return 0; }
    AcfResult UnnamedNotice47(AcfWord, AcfWord) override { return 0; }
    AcfResult CurveIdPair(std::uint32_t, std::uint32_t*, std::uint32_t*) const override;
    AcfResult CurveRange(std::uint32_t, float*, float*, float*, float*) const override;
    AcfResult FillPageTable(std::uint32_t first, std::uint32_t second, AcfWord unused, IACFUnknown* pageTable) override;

    virtual AcfResult PageTableHook(std::uint32_t first, std::uint32_t second, AAX_IPageTable* pageTable);
    virtual AcfResult InitHook();

    AAX_VController* Controller() const noexcept { return mController.get(); }
    AAX_VTransport* Transport() const noexcept { return mTransport.get(); }

protected:
    AAX_CParameterRegistry mParameterRegistry;
    AAX_CPacketDispatcher mPacketDispatcher;

private:
    AAX_IParameter* included(std::int32_t index, const char* missingAssertion, std::int32_t assertionLine) const;
    void FillControlsChunk();

    std::atomic<std::int32_t> mChangeCount{0}; // written by the host's commits, read on any thread
    std::int32_t mCachedChunkSize = 0;
    AAX_CChunkDataParser mChunkParser;
    std::int32_t mNumChunkedParameters = 0;
    std::set<std::string> mExcludedIdentifiers;
    std::unique_ptr<AAX_VController> mController;
    std::unique_ptr<AAX_VTransport> mTransport;
    std::unique_ptr<AAX_VAutomationDelegate> mAutomation;
};
