/*
 * Test implementations of the description objects that a module fills: property maps, component
 * descriptors, effect descriptors and a collection. Each constructor answers the interface
 * identifiers up to the version it is given, so a query for a later version finds nothing. The
 * setters record what the module describes for tests to read back, and most of them return 0.
 * Property maps handed in are copied into maps of values, while components and effects are reached
 * through acfQuery and a downcast and kept in the order they were added.
 */
#include "tests/support/aax-host/DescriptionObjects.h"

#include "hosts/aax/acf/HostIdentifiers.h"

namespace aax_test_host
{

namespace
{
// A null text is kept as an empty string.
std::string textOf(const char* text)
{
    return text == nullptr ? std::string() : std::string(text);
}

// An object that is not a TestPropertyMap gives no properties. Otherwise the properties are
// returned by value, so later changes to the map are not seen.
std::map<std::int32_t, AcfPropertyValue> propertiesOf(IACFUnknown* object)
{
    const TestPropertyMap* map = TestPropertyMap::From(object);
    return map == nullptr ? std::map<std::int32_t, AcfPropertyValue>{} : map->Properties();
}

// Property identifiers of a native process procedure (process, initialisation, background).
constexpr std::int32_t nativeProcess = 36, nativeInitialisation = 37, nativeBackground = 38;
} // namespace

TestPropertyMap::TestPropertyMap(int version)
{
    // Version 1 answers only propertyMap1; version 3 answers all three.
    Answer(aax_host_id::propertyMap1);
    if (version >= 2)
        Answer(aax_host_id::propertyMap2);
    if (version >= 3)
        Answer(aax_host_id::propertyMap3);
}

AcfResult TestPropertyMap::GetProperty(std::int32_t propertyId, AcfPropertyValue* outValue)
{
    const auto found = mProperties.find(propertyId);
    // Not found returns 0 and found returns 1, the reverse of the 0-for-success codes that the
    // other methods return.
    if (found == mProperties.end())
        return 0;
    // A null outValue still reports whether the id is present.
    if (outValue != nullptr)
        *outValue = found->second;
    return 1;
}

AcfResult TestPropertyMap::AddProperty(std::int32_t propertyId, AcfPropertyValue value)
{
    // A repeated id replaces the earlier value.
    mProperties[propertyId] = value;
    return 0;
}

AcfResult TestPropertyMap::RemoveProperty(std::int32_t propertyId)
{
    // Returns 0 when an entry was removed and 1 when the id was absent.
    return mProperties.erase(propertyId) == 1 ? 0 : 1;
}

std::optional<AcfPropertyValue> TestPropertyMap::Find(std::int32_t propertyId) const
{
    const auto found = mProperties.find(propertyId);
    return found == mProperties.end() ? std::nullopt : std::optional(found->second);
}

TestPropertyMap* TestPropertyMap::From(IACFUnknown* object)
{
    IHostPropertyMap1* map = acfQuery<IHostPropertyMap1>(object, aax_host_id::propertyMap1);
    if (map == nullptr)
        return nullptr;
    // Null when the object answers the interface but is some other implementation.
    auto* testMap = dynamic_cast<TestPropertyMap*>(map);
    map->Release(); // the caller's own reference keeps it
    return testMap;
}

TestComponentDescriptor::TestComponentDescriptor(int version)
{
    Answer(aax_host_id::componentDescriptor1);
    if (version >= 2)
        Answer(aax_host_id::componentDescriptor2);
    if (version >= 3)
        Answer(aax_host_id::componentDescriptor3);
}

AcfResult TestComponentDescriptor::Record(FieldRecord::Kind kind, AcfWord field, AcfWord size)
{
    mFields.push_back({kind, static_cast<std::uint32_t>(field), size});
    return 0;
}

AcfResult TestComponentDescriptor::AddNativeProcessProc(AcfProcedure process, IACFUnknown* propertyMap,
                                                        AcfProcedure initialisation, AcfProcedure background,
                                                        std::uint32_t* outProcedureId)
{
    // Ids start at 1 and count native and TI procedures together: a native procedure added first
    // gets 1, and a TI procedure added next gets 2.
    const auto id = static_cast<std::uint32_t>(mProcs.size() + 1);
    mProcs.push_back({id, process, initialisation, background, {}, {}, propertiesOf(propertyMap)});
    if (outProcedureId != nullptr)
        *outProcedureId = id;
    return 0;
}

AcfResult TestComponentDescriptor::AddTIProcessProc(const char* libraryFile, const char* processName,
                                                    IACFUnknown* propertyMap, const char*, const char*,
                                                    std::uint32_t* outProcedureId)
{
    const auto id = static_cast<std::uint32_t>(mProcs.size() + 1);
    // Carries no native pointers, so AlgorithmInstance passes over this record.
    mProcs.push_back(
        {id, nullptr, nullptr, nullptr, textOf(libraryFile), textOf(processName), propertiesOf(propertyMap)});
    if (outProcedureId != nullptr)
        *outProcedureId = id;
    return 0;
}

AcfResult TestComponentDescriptor::AddProcessProcs(IACFUnknown* propertyMap, std::uint32_t* outProcedureIds,
                                                   std::int32_t capacity)
{
    const TestPropertyMap* map = TestPropertyMap::From(propertyMap);
    // The map must be a TestPropertyMap that holds a process pointer; otherwise the call returns
    // -20004.
    if (map == nullptr || !map->Find(nativeProcess))
        return -20004;
    // Two slots are needed, one for the id and one for the 0 that ends the list; capacity is
    // ignored when no array is given.
    if (outProcedureIds != nullptr && capacity < 2)
        return -20046;
    // Absent ids give a null procedure.
    const auto pointer = [&](std::int32_t id) { return reinterpret_cast<AcfProcedure>(map->Find(id).value_or(0)); };
    std::uint32_t id = 0;
    // The same map is passed on, so the record holds a copy of its properties too.
    AddNativeProcessProc(pointer(nativeProcess), propertyMap, pointer(nativeInitialisation), pointer(nativeBackground),
                         &id);
    if (outProcedureIds != nullptr)
    {
        outProcedureIds[0] = id;
        outProcedureIds[1] = 0;
    }
    return 0;
}

TestEffectDescriptor::TestEffectDescriptor(int version)
{
    Answer(aax_host_id::effectDescriptor1);
    if (version >= 2)
        Answer(aax_host_id::effectDescriptor2);
}

AcfResult TestEffectDescriptor::AddComponent(IACFUnknown* componentDescriptor)
{
    auto* component = acfQuery<IHostComponentDescriptor1>(componentDescriptor, aax_host_id::componentDescriptor1);
    if (component == nullptr)
        return -20015;
    mComponents.emplace_back(dynamic_cast<TestComponentDescriptor*>(component)); // keeps the query's reference
    return 0;
}

AcfResult TestEffectDescriptor::AddName(const char* name)
{
    mNames.push_back(textOf(name));
    return 0;
}

AcfResult TestEffectDescriptor::AddCategory(std::uint32_t categoryBits)
{
    // Bits accumulate: 0x1 and then 0x4 leave 0x5.
    mCategory |= categoryBits;
    return 0;
}

AcfResult TestEffectDescriptor::AddCreator(AcfCreatorFunction creator, std::int32_t kind)
{
    // One creator per kind; a later call replaces it.
    mCreators[kind] = creator;
    return 0;
}

AcfResult TestEffectDescriptor::SetProperties(IACFUnknown* propertyMap)
{
    // Replaces any earlier properties rather than merging with them.
    mProperties = propertiesOf(propertyMap);
    return 0;
}

AcfResult TestEffectDescriptor::AddMeterDescription(std::uint32_t meterId, const char* name, IACFUnknown*)
{
    // Kept in call order; a repeated meter id is kept twice.
    mMeters.emplace_back(meterId, textOf(name));
    return 0;
}

AcfCreatorFunction TestEffectDescriptor::Creator(std::int32_t kind) const
{
    const auto found = mCreators.find(kind);
    // Null for a kind with no creator.
    return found == mCreators.end() ? nullptr : found->second;
}

TestCollection::TestCollection(bool answersPluginDefinition)
{
    Answer(aax_host_id::hostCollection);
    if (answersPluginDefinition)
    {
        // Made only when asked for. The plugin-definition id is then answered by this separate
        // object, not by the collection itself.
        mDefinition = MakeHostObject<TestPluginDefinition>();
        AnswerWith(aax_host_id::pluginDefinition, mDefinition.Get());
    }
}

AcfResult TestCollection::AddEffect(const char* effectId, IACFUnknown* effectDescriptor)
{
    auto* descriptor = acfQuery<IHostEffectDescriptor1>(effectDescriptor, aax_host_id::effectDescriptor1);
    // An effect must answer effectDescriptor1.
    if (descriptor == nullptr)
        return -20004;
    // Effects are kept in call order; a repeated effect id is not merged.
    mEffects.push_back(
        {textOf(effectId), HostRef<TestEffectDescriptor>(dynamic_cast<TestEffectDescriptor*>(descriptor))});
    return 0;
}

AcfResult TestCollection::SetManufacturerName(const char* name)
{
    mManufacturer = textOf(name);
    return 0;
}

AcfResult TestCollection::AddPackageName(const char* name)
{
    mPackages.push_back(textOf(name));
    return 0;
}

AcfResult TestCollection::SetPackageVersion(std::uint32_t version)
{
    mVersion = version;
    return 0;
}

AcfResult TestCollection::SetProperties(IACFUnknown* propertyMap)
{
    mProperties = propertiesOf(propertyMap);
    return 0;
}

} // namespace aax_test_host
