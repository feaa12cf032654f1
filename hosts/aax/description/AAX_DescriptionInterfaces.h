#pragma once

// What the effect's description sees of the host during registration: a collection of effects,
// each effect's descriptor with its components, and property maps. The wrappers (AAX_V...) forward
// to the host; operations without a name are not called by this system and only keep the order.
// Operations answer result codes (0 success); creating ones answer null when the host cannot.

#include "hosts/aax/acf/HostInterfaces.h"
#include "hosts/aax/results/AAX_Results.h"

#include <cstdint>

using AAX_EProperty = std::int32_t;
using AAX_CPropertyValue = std::int32_t;

// The property identifiers that the binding itself reads or tests.
namespace aax_property
{
inline constexpr AAX_EProperty nativeProcessPresent = 13;
inline constexpr AAX_EProperty nativeProcessPresentAlternative = 14;
inline constexpr AAX_EProperty tiProcessPresent = 15;
inline constexpr AAX_EProperty AAX_eProperty_NativeProcessProc = 36;
inline constexpr AAX_EProperty nativeInitialisationProc = 37;
inline constexpr AAX_EProperty nativeBackgroundProc = 38;
inline constexpr AAX_EProperty AAX_eProperty_TIDLLFileName = 39;
inline constexpr AAX_EProperty AAX_eProperty_TIProcessProc = 40;
inline constexpr AAX_EProperty tiInitialisationName = 41;
inline constexpr AAX_EProperty tiBackgroundName = 42;
inline constexpr AAX_EProperty inputLayout = 51;
inline constexpr AAX_EProperty outputLayout = 52;
inline constexpr AAX_EProperty nativeAudioBufferLength = 54;
} // namespace aax_property

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* outValue) const = 0;
    virtual bool GetPointerProperty(AAX_EProperty id, const void** outPointer) const = 0;
    virtual AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) = 0;
    virtual AAX_Result AddPointerProperty(AAX_EProperty id, const char* text) = 0;
    virtual AAX_Result AddPointerProperty(AAX_EProperty id, const void* pointer) = 0;
    virtual AAX_Result RemoveProperty(AAX_EProperty id) = 0;
    virtual AAX_Result Slot7(AcfWord, AcfWord, AcfWord) = 0;
    virtual bool Slot8(AcfWord, AcfWord, AcfWord) = 0;
    // The host object that stands for this map when it is handed to the host (no reference added).
    virtual IACFUnknown* HostObject() const = 0;
};

// The named operations and slots 7, 8, 10 and 13 declare the fields of the component's context, in
// the host's order of IHostComponentDescriptor1 (audio in, audio out, buffer length, sample rate,
// private data, data-in port, MIDI node, meters); HostProcessing.h says what each field holds.
class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result Slot1() = 0;
    virtual AAX_Result AddAudioIn(AcfWord field) = 0;
    virtual AAX_Result AddAudioOut(AcfWord field) = 0;
    virtual AAX_Result AddAudioBufferLength(AcfWord field) = 0;
    virtual AAX_Result Slot5(AcfWord) = 0;
    virtual AAX_Result Slot6(AcfWord) = 0;
    virtual AAX_Result Slot7(AcfWord) = 0;
    virtual AAX_Result Slot8(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result AddDataInPort(AcfWord field, AcfWord packetSize, AcfWord options) = 0;
    virtual AAX_Result Slot10(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot11(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot12(AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot13(AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot14(AcfWord, AcfWord, AcfWord, AcfWord) = 0;
    virtual AAX_Result Slot15(AcfWord, AcfWord) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_IPropertyMap* DuplicatePropertyMap(AAX_IPropertyMap* source) = 0;
    virtual AAX_Result AddNativeProcessProc(AcfProcedure process, AAX_IPropertyMap* properties,
                                            AcfProcedure initialisation, AcfProcedure background,
                                            std::uint32_t* outProcedureId) = 0;
    virtual AAX_Result AddTIProcessProc(const char* libraryFile, const char* processName, AAX_IPropertyMap* properties,
                                        const char* initialisationName, const char* backgroundName,
                                        std::uint32_t* outProcedureId) = 0;
    // Writes the registered procedures' identifiers followed by a 0 entry into outProcedureIds
    // (when not null; capacity counts the entries it has room for).
    virtual AAX_Result AddProcessProcs(AAX_IPropertyMap* properties, std::uint32_t* outProcedureIds,
                                       std::int32_t capacity) = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(std::uint32_t categoryBits) = 0;
    virtual AAX_Result Slot5(AcfWord, AcfWord) = 0;
    virtual AAX_Result AddCreator(AcfCreatorFunction creator, std::int32_t kind) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
    virtual AAX_Result Slot9(AcfWord, AcfWord) = 0;
    virtual AAX_Result AddMeterDescription(std::uint32_t meterId, const char* name, AAX_IPropertyMap* properties) = 0;
    virtual AAX_Result Slot11(AcfWord, AcfWord, AcfWord, AcfWord) = 0;
};

// Creator kinds recorded with AddCreator.
inline constexpr std::int32_t aaxCreatorEffectParameters = 0;
inline constexpr std::int32_t aaxCreatorEffectGUI = 1;

class AAX_IFeatureInfo
{
public:
    virtual ~AAX_IFeatureInfo() = default;
    virtual AAX_Result SupportLevel(std::int32_t* outLevel) const = 0;
    // A new map of the feature's properties that the caller owns, or null.
    virtual const AAX_IPropertyMap* AcquireProperties() = 0;
    virtual const AcfUid& FeatureID() const = 0;
};

class AAX_IDescriptionHost
{
public:
    virtual ~AAX_IDescriptionHost() = default;
    // A new feature info that the caller owns, or null when the host has none for the identifier.
    virtual const AAX_IFeatureInfo* AcquireFeatureProperties(const AcfUid& featureId) const = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
    virtual AAX_IDescriptionHost* DescriptionHost() = 0;
    virtual const AAX_IDescriptionHost* DescriptionHost() const = 0;
    virtual IACFUnknown* HostDefinition() const = 0;
};
