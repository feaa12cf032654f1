/*
 * Keeps what a module's description calls handed over as plain data for tests to read. A
 * collection lists each added effect by id, together with a held reference to its effect
 * descriptor. An effect descriptor holds references to its component descriptors and keeps names,
 * a category, creators by kind, properties and meter descriptions. A component descriptor passes
 * each field-adding call to Record with its FieldRecord kind, and keeps process-procedure records.
 * Slots that no test watches ignore their arguments and answer 0.
 */
#pragma once

// The host's side of a description: property maps, component and effect descriptors, and the
// collection that registration fills. Each records what the module told it, for tests to read
// after registration. Used on one thread.

#include "tests/support/aax-host/HostObject.h"
#include "tests/support/aax-host/HostOptions.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace aax_test_host
{

// The version given at construction is the only input. Find reads one property and Properties
// exposes the whole map, which std::map keeps sorted by id.
class TestPropertyMap final : public HostObject<IHostPropertyMap3>
{
public:
    explicit TestPropertyMap(int version);

    AcfResult GetProperty(std::int32_t propertyId, AcfPropertyValue* outValue) override;
    AcfResult AddProperty(std::int32_t propertyId, AcfPropertyValue value) override;
    AcfResult RemoveProperty(std::int32_t propertyId) override;
    // Both slots accept their three words, store nothing and answer success.
    AcfResult Slot6(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot7(AcfWord, AcfWord, AcfWord) override { return 0; }

    std::optional<AcfPropertyValue> Find(std::int32_t propertyId) const;
    const std::map<std::int32_t, AcfPropertyValue>& Properties() const { return mProperties; }

    // The test host's map behind any host object that the module handed over, or null.
    static TestPropertyMap* From(IACFUnknown* object);

private:
    // Holds one value per id, because std::map keys are unique.
    std::map<std::int32_t, AcfPropertyValue> mProperties;
};

// Describes one field-adding call: Kind says which Add method was called, and field is the value
// that the call passed.
struct FieldRecord
{
    enum class Kind
    {
        AudioIn,
        AudioOut,
        BufferLength,
        SampleRate,
        PrivateData,
        DataInPort,
        MidiNode,
        Meters
    };
    Kind kind;
    std::uint32_t field;
    AcfWord size = 0; // private data and packet sizes; meter count
};

// One type covers both kinds of registration: the three native entry points default to null, next
// to the TI library and process names.
struct ProcessProcRecord
{
    std::uint32_t id;
    AcfProcedure process = nullptr;
    AcfProcedure initialisation = nullptr;
    AcfProcedure background = nullptr;
    std::string tiLibrary, tiProcess;
    std::map<std::int32_t, AcfPropertyValue> properties; // the map's content when registered
};

// Each Add method that records a field forwards to Record. It keeps only the arguments that a test
// reads: the size for private data and data-in ports, the third argument as the count for meters,
// and nothing beyond the field for MIDI nodes.
class TestComponentDescriptor final : public HostObject<IHostComponentDescriptor3>
{
public:
    explicit TestComponentDescriptor(int version);

    AcfResult Slot3() override { return 0; }
    AcfResult Slot4(AcfWord, AcfWord) override { return 0; }
    AcfResult AddAudioIn(AcfWord field) override { return Record(FieldRecord::Kind::AudioIn, field); }
    AcfResult AddAudioOut(AcfWord field) override { return Record(FieldRecord::Kind::AudioOut, field); }
    AcfResult AddAudioBufferLength(AcfWord field) override { return Record(FieldRecord::Kind::BufferLength, field); }
    AcfResult Slot8(AcfWord) override { return 0; }
    AcfResult Slot9(AcfWord) override { return 0; }
    AcfResult AddSampleRate(AcfWord field) override { return Record(FieldRecord::Kind::SampleRate, field); }
    // The third argument is dropped; only the field and size reach the record.
    AcfResult AddPrivateData(AcfWord field, AcfWord size, AcfWord) override
    {
        return Record(FieldRecord::Kind::PrivateData, field, size);
    }
    AcfResult AddDataInPort(AcfWord field, AcfWord size, AcfWord) override
    {
        return Record(FieldRecord::Kind::DataInPort, field, size);
    }
    AcfResult AddMidiNode(AcfWord field, AcfWord, AcfWord) override
    {
        return Record(FieldRecord::Kind::MidiNode, field);
    }
    AcfResult Slot14(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot15(AcfWord, AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult AddNativeProcessProc(AcfProcedure process, IACFUnknown* propertyMap, AcfProcedure initialisation,
                                   AcfProcedure background, std::uint32_t* outProcedureId) override;
    AcfResult AddTIProcessProc(const char* libraryFile, const char* processName, IACFUnknown* propertyMap,
                               const char* initialisationName, const char* backgroundName,
                               std::uint32_t* outProcedureId) override;
    // The middle argument is dropped; meterCount is stored in FieldRecord::size.
    AcfResult AddMeters(AcfWord field, AcfWord, AcfWord meterCount) override
    {
        return Record(FieldRecord::Kind::Meters, field, meterCount);
    }
    AcfResult Slot19(AcfWord, AcfWord) override { return 0; }
    // capacity gives the number of entries the caller provided in outProcedureIds.
    AcfResult AddProcessProcs(IACFUnknown* propertyMap, std::uint32_t* outProcedureIds, std::int32_t capacity) override;

    const std::vector<FieldRecord>& Fields() const { return mFields; }
    const std::vector<ProcessProcRecord>& ProcessProcs() const { return mProcs; }

private:
    // Kinds that carry no size leave it at the default of 0.
    AcfResult Record(FieldRecord::Kind kind, AcfWord field, AcfWord size = 0);

    std::vector<FieldRecord> mFields;
    std::vector<ProcessProcRecord> mProcs;
};

// Component descriptors are held through HostRef, so the effect descriptor owns one reference to
// each and releases it when it is destroyed.
class TestEffectDescriptor final : public HostObject<IHostEffectDescriptor2>
{
public:
    explicit TestEffectDescriptor(int version);

    AcfResult AddComponent(IACFUnknown* componentDescriptor) override;
    AcfResult AddName(const char* name) override;
    AcfResult AddCategory(std::uint32_t categoryBits) override;
    AcfResult Slot6(AcfWord, AcfWord) override { return 0; }
    AcfResult AddCreator(AcfCreatorFunction creator, std::int32_t kind) override;
    AcfResult SetProperties(IACFUnknown* propertyMap) override;
    AcfResult Slot9(AcfWord, AcfWord) override { return 0; }
    AcfResult AddMeterDescription(std::uint32_t meterId, const char* name, IACFUnknown* propertyMap) override;
    AcfResult Slot11(AcfWord, AcfWord, AcfWord, AcfWord) override { return 0; }

    const std::vector<std::string>& Names() const { return mNames; }
    std::uint32_t Category() const { return mCategory; }
    // Looks up mCreators, which holds at most one creator for each kind.
    AcfCreatorFunction Creator(std::int32_t kind) const;
    const std::vector<HostRef<TestComponentDescriptor>>& Components() const { return mComponents; }
    const std::map<std::int32_t, AcfPropertyValue>& Properties() const { return mProperties; }
    const std::vector<std::pair<std::uint32_t, std::string>>& Meters() const { return mMeters; }

private:
    std::vector<std::string> mNames;
    std::uint32_t mCategory = 0;
    // Keyed by the kind passed to AddCreator.
    std::map<std::int32_t, AcfCreatorFunction> mCreators;
    std::vector<HostRef<TestComponentDescriptor>> mComponents;
    std::map<std::int32_t, AcfPropertyValue> mProperties;
    // Each meter is a pair of its id and its name.
    std::vector<std::pair<std::uint32_t, std::string>> mMeters;
};

// Adds no members and calls no Answer. Its QueryInterface therefore answers only iidUnknown, and
// refuses every other identifier with acfNoInterface.
class TestPluginDefinition final : public HostObject<IHostPluginDefinition>
{
};

class TestCollection final : public HostObject<IHostCollection>
{
public:
    // The flag takes the place of HostOptions::pluginDefinition for this collection.
    explicit TestCollection(bool answersPluginDefinition);

    AcfResult Slot3(AcfWord) override { return 0; }
    AcfResult Slot4(AcfWord) override { return 0; }
    AcfResult Slot5(AcfWord) override { return 0; }
    AcfResult Slot6(AcfWord) override { return 0; }
    AcfResult AddEffect(const char* effectId, IACFUnknown* effectDescriptor) override;
    AcfResult SetManufacturerName(const char* name) override;
    AcfResult AddPackageName(const char* name) override;
    AcfResult SetPackageVersion(std::uint32_t version) override;
    AcfResult SetProperties(IACFUnknown* propertyMap) override;

    // One entry for each added effect: the id string and an owned reference to its descriptor.
    struct Effect
    {
        std::string id;
        HostRef<TestEffectDescriptor> descriptor;
    };
    const std::vector<Effect>& Effects() const { return mEffects; }
    const std::string& Manufacturer() const { return mManufacturer; }
    const std::vector<std::string>& Packages() const { return mPackages; }
    std::uint32_t Version() const { return mVersion; }
    // Get adds no reference. The pointer stays valid only while the collection holds mDefinition,
    // and a caller that keeps it must AddRef it. An empty mDefinition gives null.
    IACFUnknown* PluginDefinition() const { return mDefinition.Get(); }

private:
    // Owned through HostRef, so the definition is released with the collection.
    HostRef<TestPluginDefinition> mDefinition;
    std::vector<Effect> mEffects;
    std::string mManufacturer;
    std::vector<std::string> mPackages;
    std::uint32_t mVersion = 0;
    std::map<std::int32_t, AcfPropertyValue> mProperties;
};

} // namespace aax_test_host
